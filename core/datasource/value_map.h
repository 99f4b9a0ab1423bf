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

class ValueMap {
public:
    using Entry = std::pair<QString, Value>;

    bool contains(const QString& key) const { return index_.contains(key); }
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool empty() const { return entries_.empty(); }

    // The value under key, or nullptr when there is none.
    const Value* find(const QString& key) const
    {
        auto it = index_.constFind(key);
        return it == index_.constEnd() ? nullptr : &entries_[size_t(*it)].second;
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
        auto it = index_.constFind(key);
        if (it != index_.constEnd()) {
            entries_[size_t(*it)].second = value;
            return;
        }
        index_.insert(key, qsizetype(entries_.size()));
        entries_.emplace_back(key, value);
    }

    void remove(const QString& key)
    {
        auto it = index_.constFind(key);
        if (it == index_.constEnd()) return;
        entries_.erase(entries_.begin() + *it);
        index_.clear();
        for (size_t i = 0; i < entries_.size(); ++i) index_.insert(entries_[i].first, qsizetype(i));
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
    std::vector<Entry> entries_;
    QHash<QString, qsizetype> index_;
};

// The values of one label: field name to value (plus the row number when made from a data row).
using Record = ValueMap;
// One row of the bound table: column header to raw cell (plus the row number).
using DataRow = ValueMap;

} // namespace orvanta
