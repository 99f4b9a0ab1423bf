#pragma once
// One value of a table cell or of a label record. Workbook readers may yield kinds beyond the
// plain ones (a time of day, a duration, an error cell); they pass through the data rows unchanged.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>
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

class Value {
public:
    enum class Kind { None, Text, Integer, Float, Boolean, Date, DateTime, Time, Duration, Error };

    Value() = default;
    Value(const QString& text) : data_(text) { }
    Value(QString&& text) : data_(std::move(text)) { }
    Value(const char* text) : data_(QString::fromUtf8(text)) { }
    Value(int number) : data_(std::int64_t(number)) { }
    Value(std::int64_t number) : data_(number) { }
    Value(double number) : data_(number) { }
    Value(bool flag) : data_(flag) { }
    Value(const QDate& date) : data_(date) { }
    // A calendar date with a time of day and no time zone: the wall-clock date and time are kept as
    // given (held in UTC so no clock change moves them), never shifted by the zone's offset.
    Value(const QDateTime& date_time) : data_(QDateTime(date_time.date(), date_time.time(), Qt::UTC)) { }
    Value(const QTime& time) : data_(time) { }
    Value(const Duration& duration) : data_(duration) { }
    Value(const CellError& error) : data_(error) { }

    static Value date_time(const QDate& date, const QTime& time)
    {
        return Value(QDateTime(date, time, Qt::UTC));
    }

    Kind kind() const { return Kind(data_.index()); }
    bool is_none() const { return kind() == Kind::None; }
    bool is_text() const { return kind() == Kind::Text; }
    bool is_integer() const { return kind() == Kind::Integer; }
    bool is_float() const { return kind() == Kind::Float; }
    bool is_bool() const { return kind() == Kind::Boolean; }
    bool is_date() const { return kind() == Kind::Date; }
    bool is_date_time() const { return kind() == Kind::DateTime; }

    const QString& text() const { return std::get<QString>(data_); }
    std::int64_t integer() const { return std::get<std::int64_t>(data_); }
    double number() const { return std::get<double>(data_); }
    bool boolean() const { return std::get<bool>(data_); }
    const QDate& date() const { return std::get<QDate>(data_); }
    const QDateTime& date_time() const { return std::get<QDateTime>(data_); }
    const QTime& time() const { return std::get<QTime>(data_); }
    const Duration& duration() const { return std::get<Duration>(data_); }
    const CellError& error() const { return std::get<CellError>(data_); }

    bool operator==(const Value& other) const { return data_ == other.data_; }

private:
    std::variant<std::monostate, QString, std::int64_t, double, bool, QDate, QDateTime, QTime, Duration,
        CellError>
        data_;
};

// A table as the readers return it: rows of cells from column A on.
using TableRow = std::vector<Value>;
using Table = std::vector<TableRow>;

} // namespace orvanta
