#pragma once
// Row numbers typed as a list of numbers and ranges ("2-15, 20"). The numbers are those of the
// source sheet or file, so they are kept as merged intervals: "1-99999999999" costs two numbers,
// not a set of a hundred billion.
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvanta {

// Numbers beyond this are held as this: no sheet has that many rows, and counts of whole ranges
// then still fit in 64 bits.
inline constexpr std::int64_t MAX_ROW_NUMBER = 999'999'999'999'999'999;

// The item of a list that is neither a number nor a range; what() and item() give the item as typed.
class RangeError : public std::invalid_argument {
public:
    explicit RangeError(const QString& item)
        : std::invalid_argument(item.toStdString())
        , item_(item)
    {
    }
    const QString& item() const { return item_; }

private:
    QString item_;
};

// A set of non-negative whole numbers as sorted, disjoint, non-adjacent closed intervals.
class RowRanges {
public:
    using Interval = std::pair<std::int64_t, std::int64_t>; // first, last (both included)

    void add(std::int64_t first, std::int64_t last);
    bool contains(std::int64_t number) const;
    // How many distinct numbers the set holds.
    std::int64_t count() const;
    bool empty() const { return intervals_.empty(); }
    const std::vector<Interval>& intervals() const { return intervals_; }

private:
    std::vector<Interval> intervals_;
};

// Reads "2-15, 20": items apart at commas and white space, a range's two ends in either order with
// optional blanks around its dash, leading zeros allowed. Throws RangeError naming the first item
// it cannot read; nothing read before it is kept. A blank text gives the empty set.
RowRanges parse_ranges(const QString& text);

} // namespace orvanta
