#pragma once
// Name-to-value mapping that keeps insertion order, like a table row keeps its columns.
// A data row maps column headers to cells; a record maps field names to label values.
#include "core/datasource/value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace orvanta {

// Small maps (a shop's table has a few dozen columns, a label a dozen fields) are searched in
// order: a table of 100,000 rows is as many maps, and a hash index in each took several times the
// memory of the values and most of the time of binding the table. A map past LINEAR_KEYS keys
// keeps an index; maps copied from one another share it until one of them adds or removes a key.
class ValueMap {
public:
    using Entry = std::pair<QString, Value>;

    bool contains(const QString& key) const { return index_of(key) >= 0; }
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool empty() const { return entries_.empty(); }

    // The place of key in the order, or -1 when there is none.
    qsizetype index_of(const QString& key) const
    {
        if (!index_.isEmpty()) {
            auto it = index_.constFind(key);
            return it == index_.constEnd() ? -1 : *it;
        }
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return qsizetype(i);
        return -1;
    }

    // The value under key, or nullptr when there is none.
    const Value* find(const QString& key) const
    {
        const qsizetype at = index_of(key);
        return at < 0 ? nullptr : &entries_[size_t(at)].second;
    }

    // The value under key, or a none value when the key is missing.
    Value get(const QString& key) const
    {
        const Value* found = find(key);
        return found ? *found : Value();
    }

    // Replacing a value keeps the key in its place.
    void set(const QString& key, const Value& value)
    {
        const qsizetype at = index_of(key);
        if (at >= 0) {
            entries_[size_t(at)].second = value;
            return;
        }
        entries_.emplace_back(key, value);
        if (!index_.isEmpty())
            index_.insert(key, qsizetype(entries_.size() - 1));
        else if (entries_.size() > LINEAR_KEYS)
            build_index();
    }

    // The value at a place the map has (see index_of), its key unchanged.
    void set_at(qsizetype at, Value value) { entries_[size_t(at)].second = std::move(value); }

    void remove(const QString& key)
    {
        const qsizetype at = index_of(key);
        if (at < 0) return;
        entries_.erase(entries_.begin() + at);
        index_.clear();
        if (entries_.size() > LINEAR_KEYS) build_index();
    }

    QStringList keys() const
    {
        QStringList out;
        for (const auto& entry : entries_) out << entry.first;
        return out;
    }

    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    bool operator==(const ValueMap& other) const { return entries_ == other.entries_; }

private:
    static constexpr size_t LINEAR_KEYS = 32;

    void build_index()
    {
        index_.reserve(qsizetype(entries_.size()));
        for (size_t i = 0; i < entries_.size(); ++i)
            index_.insert(entries_[i].first, qsizetype(i));
    }

    std::vector<Entry> entries_;
    QHash<QString, qsizetype> index_;
};

// The values of one label: field name to value (plus the row number when made from a data row).
using Record = ValueMap;
// One row of the bound table: column header to raw cell (plus the row number).
using DataRow = ValueMap;

} // namespace orvanta
