/*
 * Stores texts and date-times in the cell's eight payload bytes and manages what they own there. A
 * text holds one counted reference on its character block, with an offset and a length beside it;
 * set_text takes that reference, copy_from adds one, shared_text adds one for the string it hands
 * out, and release_slow gives one back. The kind says which payload member is live, so it decides
 * how a cell is copied, compared and released.
 */
#include "core/datasource/value.h"

#include <QStringView>
#include <limits>
#include <stdexcept>
#include <variant>

namespace orvanta {

namespace {

using Characters = QTypedArrayData<char16_t>;

// The base that freeSpaceAtBegin counts from, so this address plus offset_ is the text's first
// character.
char16_t* characters_start(QArrayData* owner)
{
    return Characters::dataStart(owner, alignof(Characters::AlignmentDummy));
}

} // namespace

void Value::throw_wrong_kind()
{
    throw std::bad_variant_access();
}

void Value::set_text(Kind kind, QString&& text)
{
    kind_ = std::uint32_t(kind);
    const qsizetype size = text.size();
    if (size == 0) {
        payload_.characters = nullptr;
        empty_not_null_ = !text.isNull();
        return;
    }
    // size_ has 32 bits, so a longer text would be cut silently without this check.
    if (std::uint64_t(size) > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("text too long");
    QStringPrivate& given = text.data_ptr();
    // Characters with no owner (literals, raw data) or too far inside a huge string get a copy of
    // their own, so the owner and an offset always find them.
    if (!given.d_ptr() || std::uint64_t(given.freeSpaceAtBegin()) > MAX_OFFSET)
        text = QString(text.constData(), size);
    // The string's reference on its characters passes to the cell: the moved string is never
    // destroyed, so no count is touched.
    union Taken {
        Taken() { }
        ~Taken() { }
        QStringPrivate string;
    } taken;
    new (&taken.string) QStringPrivate(std::move(text.data_ptr()));
    payload_.characters = taken.string.d_ptr();
    // Read from taken, since the move has left text without its characters. Characters starting 3
    // units into their block store 3 here.
    offset_ = std::uint32_t(taken.string.freeSpaceAtBegin());
    size_ = std::uint32_t(size);
}

QString Value::shared_text() const
{
    QArrayData* const owner = payload_.characters;
    if (!owner) return empty_not_null_ ? QString::fromRawData(reinterpret_cast<const QChar*>(u""), 0) : QString();
    // The QStringPrivate built below adopts a reference without counting it, so the count must be
    // raised first.
    owner->ref();
    return QString(QStringPrivate(static_cast<Characters*>(owner), characters_start(owner) + offset_, qsizetype(size_)));
}

// Expects a cell that owns nothing yet: whatever the payload held is overwritten, not released.
void Value::copy_from(const Value& other)
{
    if (Kind(other.kind_) == Kind::DateTime) {
        new (payload_.date_time) QDateTime(other.date_time());
        kind_ = other.kind_;
        return;
    }
    std::memcpy(static_cast<void*>(this), &other, sizeof(Value));
    if (holds_text() && payload_.characters) payload_.characters->ref();
}

void Value::release_slow() noexcept
{
    if (Kind(kind_) == Kind::DateTime) {
        std::launder(reinterpret_cast<QDateTime*>(payload_.date_time))->~QDateTime();
    } else if (QArrayData* const owner = payload_.characters; owner && !owner->deref()) {
        Characters::deallocate(owner);
    }
    kind_ = std::uint32_t(Kind::None);
}

// Kinds must match, so integer 1 differs from float 1.0, and a text from an error cell with the
// same characters. A null and an empty text are equal, as both have size 0.
bool Value::operator==(const Value& other) const
{
    if (kind_ != other.kind_) return false;
    switch (Kind(kind_)) {
    case Kind::None:
        return true;
    case Kind::Text:
    case Kind::Error: {
        if (size_ != other.size_) return false;
        if (size_ == 0) return true;
        const char16_t* const mine = characters_start(payload_.characters) + offset_;
        const char16_t* const theirs = characters_start(other.payload_.characters) + other.offset_;
        return mine == theirs || std::memcmp(mine, theirs, size_t(size_) * sizeof(char16_t)) == 0;
    }
    case Kind::Integer:
        return payload_.integer == other.payload_.integer;
    case Kind::Float:
    case Kind::Duration:
        return payload_.number == other.payload_.number;
    case Kind::Boolean:
        return payload_.boolean == other.payload_.boolean;
    case Kind::Date:
        return payload_.julian_day == other.payload_.julian_day;
    case Kind::DateTime:
        return date_time() == other.date_time();
    case Kind::Time:
        return payload_.msecs == other.payload_.msecs;
    }
    return false;
}

} // namespace orvanta
