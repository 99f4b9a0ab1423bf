#pragma once
// The texts of a CSV file's fields as the table keeps them: decoded, trimmed, written into shared
// blocks, and equal texts of a column made one.
#include "core/datasource/csv_encodings.h"
#include "core/model/unicode_text.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace orvanta {

inline bool is_space(char16_t unit)
{
    // Printable ASCII, the bulk of any table, is never white space.
    if (unit > 0x20 && unit < 0x7F) return false;
    return is_unicode_space(unit);
}

inline bool same_units(const char16_t* a, const char16_t* b, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    for (; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

inline std::uint64_t hash_units(const char16_t* units, std::size_t size)
{
    std::uint64_t hash = std::uint64_t(size) * 0x9E3779B97F4A7C15ULL;
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, units + i, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 29;
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, units + i, (size - i) * sizeof(char16_t));
    hash = (hash ^ rest) * 0x94D049BB133111EBULL;
    return hash ^ (hash >> 31);
}

// Cell texts are written one after another into shared blocks of UTF-16, each cell a QString that
// points into its block and holds a reference on it: one allocation for a thousand cells instead
// of one each, and a table that frees in a few calls. Each text is followed by a 0, as Qt keeps
// its strings. A block lives as long as one of its cells does.
class TextBlocks {
public:
    // Room for up to `units` units and the closing 0; good until the next call.
    char16_t* room(std::size_t units)
    {
        const std::size_t needed = units + 1;
        if (needed > LARGE_UNITS) {
            own_ = allocate(needed);
            return own_.data();
        }
        own_ = QStringPrivate();
        if (!block_.d_ptr() || BLOCK_UNITS - used_ < needed) {
            block_ = allocate(BLOCK_UNITS);
            used_ = 0;
        }
        return block_.data() + used_;
    }

    // The `size` units at `text`, inside the last room, as a string of its own.
    QString keep(const char16_t* text, std::size_t size)
    {
        QStringPrivate& holder = own_.d_ptr() ? own_ : block_;
        char16_t* const start = const_cast<char16_t*>(text);
        start[size] = 0;
        holder.d_ptr()->ref();
        QString kept(QStringPrivate(holder.d_ptr(), start, qsizetype(size)));
        if (&holder == &block_) used_ = std::size_t(start + size + 1 - block_.data());
        own_ = QStringPrivate();
        return kept;
    }

private:
    static constexpr std::size_t BLOCK_UNITS = (std::size_t(64) << 10) / sizeof(char16_t) - 32;
    // A longer text gets a block of its own, so a block never ends mostly empty.
    static constexpr std::size_t LARGE_UNITS = BLOCK_UNITS / 8;

    static QStringPrivate allocate(std::size_t units)
    {
        QStringPrivate block(QTypedArrayData<char16_t>::allocate(qsizetype(units)));
        Q_CHECK_PTR(block.data());
        return block;
    }

    QStringPrivate block_;
    std::size_t used_ = 0;
    QStringPrivate own_;
};

// The trimmed text of each field. Equal texts in one column share one string: a shop's table
// repeats its units, departments, suppliers and dates on row after row. The last text seen at each
// slot is kept.
class FieldTexts {
public:
    explicit FieldTexts(CsvEncoding encoding)
        : encoding_(encoding)
    {
    }

    // None when the bytes are no text in the encoding.
    std::optional<QString> text(std::size_t column, const unsigned char* bytes, std::size_t size)
    {
        if (size == 0) return QString();
        char16_t* const units = blocks_.room(size);
        const std::size_t count = decode_csv_bytes(encoding_, bytes, size, units);
        if (count == CSV_NOT_TEXT) return std::nullopt;
        std::size_t begin = 0;
        std::size_t end = count;
        while (begin < end && is_space(units[begin]))
            ++begin;
        while (end > begin && is_space(units[end - 1]))
            --end;
        const char16_t* const text = units + begin;
        const std::size_t length = end - begin;
        if (length == 0) return QString();
        if (length > LONGEST || column >= COLUMNS) return blocks_.keep(text, length);
        if (columns_.size() <= column) columns_.resize(column + 1);
        Column& texts = columns_[column];
        if (texts.unshared) return blocks_.keep(text, length);
        const std::uint64_t hash = hash_units(text, length);
        if (!texts.table) texts.table = std::make_unique<Slot[]>(SLOTS);
        Slot& slot = texts.table[hash & (SLOTS - 1)];
        if (slot.hash == hash && std::size_t(slot.text.size()) == length
            && same_units(text, reinterpret_cast<const char16_t*>(slot.text.constData()), length)) {
            ++texts.shared;
            return slot.text;
        }
        // A column of codes that never repeat (barcodes, SKUs) is not looked up any more.
        if (++texts.made == TRIAL && texts.shared < TRIAL / 16) {
            texts.unshared = true;
            texts.table.reset();
            return blocks_.keep(text, length);
        }
        slot.hash = hash;
        slot.text = blocks_.keep(text, length);
        return slot.text;
    }

private:
    static constexpr std::size_t SLOTS = 1024;
    static constexpr std::size_t LONGEST = 64; // longer texts rarely repeat
    static constexpr std::size_t COLUMNS = 256;

    static constexpr std::size_t TRIAL = 1024; // texts made before a column is judged

    struct Slot {
        std::uint64_t hash = 0;
        QString text;
    };

    struct Column {
        std::unique_ptr<Slot[]> table;
        std::size_t made = 0;
        std::size_t shared = 0;
        bool unshared = false;
    };

    CsvEncoding encoding_;
    TextBlocks blocks_;
    std::vector<Column> columns_;
};

} // namespace orvanta
