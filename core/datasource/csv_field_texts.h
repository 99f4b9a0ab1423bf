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
// its strings. A block lives as long as one of its cells does, and at least as long as this.
class TextBlocks {
public:
    // Where a kept text lies in the shared blocks.
    struct Place {
        std::uint32_t block = 0;
        std::uint32_t offset = 0; // in UTF-16 units from the block's start
    };

    // Room for up to `units` units and the closing 0; good until the next call.
    char16_t* room(std::size_t units)
    {
        const std::size_t needed = units + 1;
        if (needed > LARGE_UNITS) {
            own_ = allocate(needed);
            return own_.data();
        }
        own_ = QStringPrivate();
        if (blocks_.empty() || BLOCK_UNITS - used_ < needed) {
            blocks_.push_back(allocate(BLOCK_UNITS));
            used_ = 0;
        }
        return blocks_.back().data() + used_;
    }

    // The `size` units at `text`, inside the last room, as a string of its own; `place` tells
    // where when the room was in a shared block.
    QString keep(const char16_t* text, std::size_t size, std::optional<Place>* place = nullptr)
    {
        const bool shared = !own_.d_ptr();
        QStringPrivate& holder = shared ? blocks_.back() : own_;
        char16_t* const start = const_cast<char16_t*>(text);
        start[size] = 0;
        holder.d_ptr()->ref();
        QString kept(QStringPrivate(holder.d_ptr(), start, qsizetype(size)));
        if (shared) {
            const std::size_t offset = std::size_t(start - holder.data());
            used_ = offset + size + 1;
            if (place) *place = Place { std::uint32_t(blocks_.size() - 1), std::uint32_t(offset) };
        }
        own_ = QStringPrivate();
        return kept;
    }

    const char16_t* units_at(Place place) const { return blocks_[place.block].data() + place.offset; }

    // The `size` units kept at `place`, as a string that shares them.
    QString text_at(Place place, std::size_t size)
    {
        QStringPrivate& block = blocks_[place.block];
        block.d_ptr()->ref();
        return QString(
            QStringPrivate(block.d_ptr(), const_cast<char16_t*>(units_at(place)), qsizetype(size)));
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

    std::vector<QStringPrivate> blocks_; // every shared block, the one being filled last
    std::size_t used_ = 0;
    QStringPrivate own_;
};

// The trimmed text of each field. Equal texts in one column share one string: a shop's table
// repeats its units, departments, suppliers, prices, dates and ingredient lists on row after row.
// Each column looks its texts up in a table that grows with the distinct texts it has seen.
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
        if (!texts.table) texts.resize(FIRST_SLOTS);
        const std::uint64_t hash = hash_units(text, length);
        const std::uint32_t tag = std::uint32_t(hash >> 32);
        std::size_t at = std::size_t(hash) & texts.mask;
        for (; texts.table[at].size != 0; at = (at + 1) & texts.mask) {
            const Slot& slot = texts.table[at];
            if (slot.tag == tag && slot.size == length
                && same_units(text, blocks_.units_at(slot.place), length)) {
                ++texts.shared;
                return blocks_.text_at(slot.place, length);
            }
        }
        // A column of codes that never repeat (barcodes, SKUs) is not looked up any more.
        if (++texts.made == TRIAL && texts.shared < TRIAL / 16) {
            texts = Column();
            texts.unshared = true;
            return blocks_.keep(text, length);
        }
        std::optional<TextBlocks::Place> place;
        QString kept = blocks_.keep(text, length, &place);
        if (place && texts.filled < (texts.mask + 1) / 2) {
            texts.table[at] = Slot { *place, std::uint32_t(length), tag };
            if (++texts.filled == (texts.mask + 1) / 2 && texts.mask + 1 < MOST_SLOTS) grow(texts);
        }
        return kept;
    }

private:
    static constexpr std::size_t FIRST_SLOTS = 1024;
    // A column's table holds at most half this many texts (256 KiB of slots).
    static constexpr std::size_t MOST_SLOTS = std::size_t(1) << 15;
    static constexpr std::size_t LONGEST = 64; // longer texts rarely repeat
    static constexpr std::size_t COLUMNS = 256;

    static constexpr std::size_t TRIAL = 1024; // texts made before a column is judged

    struct Slot {
        TextBlocks::Place place;
        std::uint32_t size = 0; // 0: a free slot (an empty text is never looked up)
        std::uint32_t tag = 0; // the high half of the text's hash
    };

    struct Column {
        std::unique_ptr<Slot[]> table;
        std::size_t mask = 0;
        std::size_t filled = 0;
        std::size_t made = 0;
        std::size_t shared = 0;
        bool unshared = false;

        void resize(std::size_t count)
        {
            table = std::make_unique<Slot[]>(count);
            mask = count - 1;
            filled = 0;
        }
    };

    // Twice the slots, kept at most half full so that a miss ends after a few probes.
    void grow(Column& texts) const
    {
        std::unique_ptr<Slot[]> old = std::move(texts.table);
        const std::size_t old_count = texts.mask + 1;
        texts.resize(old_count * 2);
        for (std::size_t i = 0; i < old_count; ++i) {
            const Slot& slot = old[i];
            if (slot.size == 0) continue;
            std::size_t at = std::size_t(hash_units(blocks_.units_at(slot.place), slot.size)) & texts.mask;
            while (texts.table[at].size != 0)
                at = (at + 1) & texts.mask;
            texts.table[at] = slot;
            ++texts.filled;
        }
    }

    CsvEncoding encoding_;
    TextBlocks blocks_;
    std::vector<Column> columns_;
};

} // namespace orvanta
