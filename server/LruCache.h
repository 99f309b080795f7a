#pragma once
// A cache of at most `capacity` entries that lets the least recently used go first. Values are
// handed out by copy (shared pointers, in practice), so a statement evicted while a cursor still
// runs it lives on in that cursor.
#include <QHash>
#include <list>
#include <utility>

namespace server {

template <class Key, class Value>
class LruCache {
public:
    explicit LruCache(qsizetype capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // The entry, now the most recently used; nullptr when absent.
    const Value* find(const Key& key)
    {
        const auto it = index_.constFind(key);
        if (it == index_.constEnd())
            return nullptr;
        order_.splice(order_.begin(), order_, *it);
        return &(*it)->second;
    }

    void insert(const Key& key, Value value)
    {
        if (const auto it = index_.constFind(key); it != index_.constEnd()) {
            (*it)->second = std::move(value);
            order_.splice(order_.begin(), order_, *it);
            return;
        }
        while (index_.size() >= capacity_) {
            index_.remove(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(key, std::move(value));
        index_.insert(key, order_.begin());
    }

    // Removes the entry and hands it over; a default Value when absent.
    Value take(const Key& key)
    {
        const auto it = index_.constFind(key);
        if (it == index_.constEnd())
            return Value();
        Value value = std::move((*it)->second);
        order_.erase(*it);
        index_.erase(it);
        return value;
    }

    void clear()
    {
        index_.clear();
        order_.clear();
    }
    qsizetype size() const { return index_.size(); }
    qsizetype capacity() const { return capacity_; }

private:
    using Entries = std::list<std::pair<Key, Value>>;
    qsizetype capacity_;
    Entries order_;                                    // most recently used first
    QHash<Key, typename Entries::iterator> index_;
};

} // namespace server
