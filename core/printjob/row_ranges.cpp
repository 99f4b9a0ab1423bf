#include "core/printjob/row_ranges.h"

#include "core/model/unicode_text.h"

#include <QRegularExpression>
#include <algorithm>

namespace orvanta {

namespace {

// Decimal digits only (ASCII: a row number typed in the field); leading zeros are dropped and a
// number too large for the row-number range is held as the largest one.
std::int64_t read_number(QStringView digits)
{
    std::int64_t value = 0;
    for (QChar c : digits) {
        const int digit = c.unicode() - '0';
        if (value > (MAX_ROW_NUMBER - digit) / 10) return MAX_ROW_NUMBER;
        value = value * 10 + digit;
    }
    return value;
}

// Blanks around a dash join the dash to its numbers, so "2 - 15" stays one item.
QString glue_dashes(const QString& text)
{
    static const QRegularExpression around_dash(QStringLiteral("\\s*-\\s*"));
    QString glued = text;
    return glued.replace(around_dash, QStringLiteral("-"));
}

} // namespace

void RowRanges::add(std::int64_t first, std::int64_t last)
{
    if (first > last) std::swap(first, last);
    // Intervals that overlap or touch [first, last] merge with it.
    auto it = std::lower_bound(intervals_.begin(), intervals_.end(), first,
        [](const Interval& interval, std::int64_t value) { return interval.second < value - 1; });
    auto end = it;
    while (end != intervals_.end() && end->first <= last + 1) {
        first = std::min(first, end->first);
        last = std::max(last, end->second);
        ++end;
    }
    it = intervals_.erase(it, end);
    intervals_.insert(it, { first, last });
}

bool RowRanges::contains(std::int64_t number) const
{
    auto it = std::lower_bound(intervals_.begin(), intervals_.end(), number,
        [](const Interval& interval, std::int64_t value) { return interval.second < value; });
    return it != intervals_.end() && it->first <= number;
}

std::int64_t RowRanges::count() const
{
    std::int64_t total = 0;
    for (const auto& [first, last] : intervals_)
        total += last - first + 1;
    return total;
}

RowRanges parse_ranges(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression range(QStringLiteral("^([0-9]+)-([0-9]+)$"));
    RowRanges wanted;
    const QStringList items = glue_dashes(trim_unicode(text)).split(separators, Qt::SkipEmptyParts);
    for (const QString& item : items) {
        if (number.match(item).hasMatch()) {
            const std::int64_t n = read_number(item);
            wanted.add(n, n);
            continue;
        }
        const QRegularExpressionMatch m = range.match(item);
        if (!m.hasMatch()) throw RangeError(item);
        wanted.add(read_number(m.capturedView(1)), read_number(m.capturedView(2)));
    }
    return wanted;
}

} // namespace orvanta
