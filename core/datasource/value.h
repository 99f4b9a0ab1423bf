#pragma once
// One value of a table cell or of a label record. Workbook readers may yield kinds beyond the
// plain ones (a time of day, a duration, an error cell); they pass through the data rows unchanged.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace orvanta {

// A span of time as an office suite stores it ("[h]:mm:ss" cells).
struct Duration {
    double seconds = 0;
    bool operator==(const Duration&) const = default;
};

// An error cell such as "#N/A" or "#DIV/0!", kept as its text.
struct CellError {
    QString code;
    bool operator==(const CellError&) const = default;
};

// A cell takes 16 bytes whatever it holds: a shop's table has millions of them, and a cell as wide
// as a QString plus its kind (32 bytes) made the table several times the size of its file. A text
// keeps a reference on the characters of the QString it was made from (or on the shared block the
// table readers write cell texts into) and gives out QStrings that share them; so text() returns a
// string, not a reference to one.
class Value {
public:
    enum class Kind { None, Text, Integer, Float, Boolean, Date, DateTime, Time, Duration, Error };

    Value() noexcept { }
    Value(const QString& text) { set_text(Kind::Text, QString(text)); }
    Value(QString&& text) { set_text(Kind::Text, std::move(text)); }
    Value(const char* text) { set_text(Kind::Text, QString::fromUtf8(text)); }
    Value(int number) noexcept : Value(std::int64_t(number)) { }
    Value(std::int64_t number) noexcept : kind_(std::uint32_t(Kind::Integer)) { payload_.integer = number; }
    Value(double number) noexcept : kind_(std::uint32_t(Kind::Float)) { payload_.number = number; }
    Value(bool flag) noexcept : kind_(std::uint32_t(Kind::Boolean)) { payload_.boolean = flag; }
    Value(const QDate& date) noexcept : kind_(std::uint32_t(Kind::Date)) { payload_.julian_day = date.toJulianDay(); }
    // A calendar date with a time of day and no time zone: the wall-clock date and time are kept as
    // given (held in UTC so no clock change moves them), never shifted by the zone's offset.
    Value(const QDateTime& date_time)
        : kind_(std::uint32_t(Kind::DateTime))
    {
        new (payload_.date_time) QDateTime(date_time.date(), date_time.time(), Qt::UTC);
    }
    Value(const QTime& time) noexcept : kind_(std::uint32_t(Kind::Time))
    {
        payload_.msecs = time.isValid() ? time.msecsSinceStartOfDay() : -1;
    }
    Value(const Duration& duration) noexcept : kind_(std::uint32_t(Kind::Duration)) { payload_.number = duration.seconds; }
    Value(const CellError& error) { set_text(Kind::Error, QString(error.code)); }

    Value(const Value& other) { copy_from(other); }
    Value(Value&& other) noexcept
    {
        std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
        other.kind_ = std::uint32_t(Kind::None);
    }
    Value& operator=(const Value& other)
    {
        if (this != &other) {
            Value copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other) {
            release();
            std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
            other.kind_ = std::uint32_t(Kind::None);
        }
        return *this;
    }
    ~Value() { release(); }

    // The same value as Value(QDateTime(date, time, Qt::UTC)), made in one step: workbooks hold
    // date-times by the hundred thousand.
    static Value date_time(const QDate& date, const QTime& time)
    {
        Value value;
        value.kind_ = std::uint32_t(Kind::DateTime);
        new (value.payload_.date_time) QDateTime(date, time, Qt::UTC);
        return value;
    }

    Kind kind() const { return Kind(kind_); }
    bool is_none() const { return kind() == Kind::None; }
    bool is_text() const { return kind() == Kind::Text; }
    bool is_integer() const { return kind() == Kind::Integer; }
    bool is_float() const { return kind() == Kind::Float; }
    bool is_bool() const { return kind() == Kind::Boolean; }
    bool is_date() const { return kind() == Kind::Date; }
    bool is_date_time() const { return kind() == Kind::DateTime; }

    // Each accessor throws std::bad_variant_access when the value is of another kind.
    QString text() const
    {
        expect(Kind::Text);
        return shared_text();
    }
    std::int64_t integer() const
    {
        expect(Kind::Integer);
        return payload_.integer;
    }
    double number() const
    {
        expect(Kind::Float);
        return payload_.number;
    }
    bool boolean() const
    {
        expect(Kind::Boolean);
        return payload_.boolean;
    }
    QDate date() const
    {
        expect(Kind::Date);
        return QDate::fromJulianDay(payload_.julian_day);
    }
    const QDateTime& date_time() const
    {
        expect(Kind::DateTime);
        return *std::launder(reinterpret_cast<const QDateTime*>(payload_.date_time));
    }
    QTime time() const
    {
        expect(Kind::Time);
        return payload_.msecs < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(payload_.msecs);
    }
    Duration duration() const
    {
        expect(Kind::Duration);
        return Duration { payload_.number };
    }
    CellError error() const
    {
        expect(Kind::Error);
        return CellError { shared_text() };
    }

    bool operator==(const Value& other) const;

private:
    union Payload {
        QArrayData* characters; // Text, Error: the owner of the characters, or none
        std::int64_t integer;
        double number; // Float, Duration
        bool boolean;
        qint64 julian_day;
        int msecs; // -1 for a time that is not valid
        alignas(QDateTime) unsigned char date_time[sizeof(QDateTime)];
    };
    static_assert(sizeof(QDateTime) == 8, "a date and time is kept in the cell's eight bytes");

    // Where a text's characters start inside their owner, in UTF-16 units.
    static constexpr std::uint32_t MAX_OFFSET = (std::uint32_t(1) << 24) - 1;

    void set_text(Kind kind, QString&& text);
    QString shared_text() const;
    void copy_from(const Value& other);
    void release_slow() noexcept;
    void expect(Kind kind) const
    {
        if (Kind(kind_) != kind) throw_wrong_kind();
    }
    [[noreturn]] static void throw_wrong_kind();

    bool holds_text() const { return Kind(kind_) == Kind::Text || Kind(kind_) == Kind::Error; }
    void release() noexcept
    {
        if (holds_text() || Kind(kind_) == Kind::DateTime) release_slow();
    }

    Payload payload_ { .integer = 0 };
    std::uint32_t size_ = 0; // a text's length in UTF-16 units
    std::uint32_t offset_ : 24 = 0;
    std::uint32_t kind_ : 7 = 0;
    std::uint32_t empty_not_null_ : 1 = 0; // an empty text that is not the null QString
};

static_assert(sizeof(Value) == 16);

// A table as the readers return it: rows of cells from column A on.
using TableRow = std::vector<Value>;
using Table = std::vector<TableRow>;

} // namespace orvanta
