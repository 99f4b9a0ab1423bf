#pragma once
// Name-to-value mapping that keeps insertion order, like a table row keeps its columns.
// A data row maps column headers to cells; a record maps field names to label values.
#include "core/datasource/value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace orvanta {

// Small maps (a shop's table has a few dozen columns, a label a dozen fields) are searched in
// order: a table of 100,000 rows is as many maps, and a hash index in each took several times the
// memory of the values and most of the time of binding the table. The keys, and past LINEAR_KEYS
// keys their index, are one list that copies share until one of them adds or removes a key: the
// rows of a table and the records made from them each hold only their values.
class ValueMap {
public:
    using Entry = std::pair<QString, Value>;

    // An entry as iteration gives it: the key and the value, both in the map.
    struct EntryRef {
        const QString& first;
        const Value& second;

        operator Entry() const { return { first, second }; }
    };

    class const_iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = EntryRef;

        const_iterator() = default;
        const_iterator(const ValueMap* map, size_t at)
            : map_(map)
            , at_(at)
        {
        }
        EntryRef operator*() const { return { map_->keys_->names[at_], map_->values_[at_] }; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const ValueMap* map_ = nullptr;
        size_t at_ = 0;
    };

    ValueMap() = default;
    // The keys of `shape` (shared with it) and these values, one a key in its order: a table's row
    // becomes a data row without its cells being copied.
    ValueMap(const ValueMap& shape, std::vector<Value>&& values)
        : keys_(shape.keys_)
        , values_(std::move(values))
    {
        Q_ASSERT(values_.size() == shape.values_.size());
    }

    bool contains(const QString& key) const { return index_of(key) >= 0; }
    qsizetype size() const { return qsizetype(values_.size()); }
    bool empty() const { return values_.empty(); }

    // The place of key in the order, or -1 when there is none.
    qsizetype index_of(const QString& key) const
    {
        if (!keys_) return -1;
        if (!keys_->index.isEmpty()) {
            auto it = keys_->index.constFind(key);
            return it == keys_->index.constEnd() ? -1 : *it;
        }
        const std::vector<QString>& names = keys_->names;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == key) return qsizetype(i);
        return -1;
    }

    // The value under key, or nullptr when there is none.
    const Value* find(const QString& key) const
    {
        const qsizetype at = index_of(key);
        return at < 0 ? nullptr : &values_[size_t(at)];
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
            values_[size_t(at)] = value;
            return;
        }
        Keys& keys = own_keys();
        keys.names.push_back(key);
        values_.push_back(value);
        if (!keys.index.isEmpty())
            keys.index.insert(key, qsizetype(keys.names.size() - 1));
        else if (keys.names.size() > LINEAR_KEYS)
            keys.build_index();
    }

    // The value at a place the map has (see index_of).
    const Value& value_at(qsizetype at) const { return values_[size_t(at)]; }
    // Whether the two maps share one list of keys (copies of one map that added no key since).
    bool same_keys(const ValueMap& other) const { return keys_ == other.keys_; }

    // The value at a place the map has (see index_of), its key unchanged.
    void set_at(qsizetype at, Value value) { values_[size_t(at)] = std::move(value); }

    void remove(const QString& key)
    {
        const qsizetype at = index_of(key);
        if (at < 0) return;
        Keys& keys = own_keys();
        keys.names.erase(keys.names.begin() + at);
        values_.erase(values_.begin() + at);
        keys.index.clear();
        if (keys.names.size() > LINEAR_KEYS) keys.build_index();
    }

    QStringList keys() const
    {
        QStringList out;
        if (keys_)
            for (const QString& name : keys_->names)
                out << name;
        return out;
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, values_.size()); }

    bool operator==(const ValueMap& other) const
    {
        if (values_ != other.values_) return false;
        if (keys_ == other.keys_ || values_.empty()) return true;
        return keys_->names == other.keys_->names;
    }

private:
    static constexpr size_t LINEAR_KEYS = 32;

    struct Keys {
        std::vector<QString> names;
        QHash<QString, qsizetype> index;

        void build_index()
        {
            index.clear();
            index.reserve(qsizetype(names.size()));
            for (size_t i = 0; i < names.size(); ++i)
                index.insert(names[i], qsizetype(i));
        }
    };

    // The keys for a change, copied first while another map shares them.
    Keys& own_keys()
    {
        if (!keys_)
            keys_ = std::make_shared<Keys>();
        else if (keys_.use_count() > 1)
            keys_ = std::make_shared<Keys>(*keys_);
        return *keys_;
    }

    std::shared_ptr<Keys> keys_;
    std::vector<Value> values_;
};

// The values of one label: field name to value (plus the row number when made from a data row).
using Record = ValueMap;
// One row of the bound table: column header to raw cell (plus the row number).
using DataRow = ValueMap;

} // namespace orvanta
