#pragma once

// The object map behind `Json`: keys keep their insertion order, so records
// are written in declaration order, and lookups do not depend on that order.
// The JSON library's own ordered map scans every key on each lookup and on
// each insertion, so parsing an object of n keys costs n² comparisons: a
// peer sending 100,000 keys froze the app for seconds. Past a few keys this
// map also keeps a sorted index from key to position (a tree, not a hash, so
// crafted keys cannot make it slow).
//
// A member's key is const, so a member cannot be moved without a copy that
// may throw, and a vector growing on its own then copies every member, each
// nested object and array with it. This map makes room itself: it copies
// the keys (most live inside the string) and moves the values.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace pennafor {

template <class Key, class T, class IgnoredLess = std::less<Key>,
    class Allocator = std::allocator<std::pair<const Key, T>>>
class JsonObjectMap : private std::vector<std::pair<const Key, T>, Allocator> {
    using Container = std::vector<std::pair<const Key, T>, Allocator>;

public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = typename Container::value_type;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using allocator_type = Allocator;
    using reference = typename Container::reference;
    using const_reference = typename Container::const_reference;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using key_compare = std::equal_to<>;

    /// Below this many keys a scan is as fast as the index and needs no memory.
    static constexpr size_type kIndexThreshold = 32;

    JsonObjectMap() = default;
    explicit JsonObjectMap(const Allocator& allocator)
        : Container(allocator)
    { }
    template <class It>
    JsonObjectMap(It first, It last, const Allocator& allocator = Allocator())
        : Container(allocator)
    {
        insert(first, last);
    }
    JsonObjectMap(std::initializer_list<value_type> init, const Allocator& allocator = Allocator())
        : JsonObjectMap(init.begin(), init.end(), allocator)
    { }

    using Container::begin;
    using Container::capacity; // the JSON library tells ordered maps by it
    using Container::cbegin;
    using Container::cend;
    using Container::empty;
    using Container::end;
    using Container::get_allocator;
    using Container::max_size;
    using Container::rbegin;
    using Container::rend;
    using Container::size;

    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value)
    {
        if (const auto it = find(key); it != end())
            return { it, false };
        if (size() == capacity()) {
            // The key or the value may live in a member moved below: they are taken first.
            Key ownKey(std::forward<K>(key));
            T ownValue(std::move(value));
            try {
                moveMembers(std::max<size_type>(1, 2 * capacity()), size(), 0);
            } catch (...) {
                value = std::move(ownValue);
                throw;
            }
            Container::emplace_back(std::move(ownKey), std::move(ownValue));
        } else {
            Container::emplace_back(std::forward<K>(key), std::move(value));
        }
        try {
            added();
        } catch (...) {
            Container::pop_back();
            throw;
        }
        return { std::prev(end()), true };
    }

    template <class K>
    T& operator[](K&& key)
    {
        return emplace(std::forward<K>(key), T {}).first->second;
    }

    template <class K>
    const T& operator[](const K& key) const
    {
        return at(key);
    }

    template <class K>
    T& at(const K& key)
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("key not found");
        return it->second;
    }

    template <class K>
    const T& at(const K& key) const
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("key not found");
        return it->second;
    }

    template <class K>
    iterator find(const K& key)
    {
        return begin() + difference_type(position(key));
    }

    template <class K>
    const_iterator find(const K& key) const
    {
        return begin() + difference_type(position(key));
    }

    template <class K>
    size_type count(const K& key) const
    {
        return position(key) == size() ? 0 : 1;
    }

    template <class K>
    size_type erase(const K& key)
    {
        const auto it = find(key);
        if (it == end())
            return 0;
        erase(it);
        return 1;
    }

    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }

    iterator erase(iterator first, iterator last)
    {
        if (first == last)
            return first;
        const auto offset = size_type(std::distance(begin(), first));
        moveMembers(capacity(), offset, size_type(std::distance(first, last)));
        reindex();
        return begin() + difference_type(offset);
    }

    void clear() noexcept
    {
        Container::clear();
        m_index.clear();
    }

    std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }

    std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, T(value.second)); }

    template <class It,
        class = std::enable_if_t<
            std::is_convertible_v<typename std::iterator_traits<It>::iterator_category, std::input_iterator_tag>>>
    void insert(It first, It last)
    {
        for (; first != last; ++first)
            insert(*first);
    }

    friend bool operator==(const JsonObjectMap& a, const JsonObjectMap& b)
    {
        return static_cast<const Container&>(a) == static_cast<const Container&>(b);
    }

    friend auto operator<=>(const JsonObjectMap& a, const JsonObjectMap& b)
    {
        return static_cast<const Container&>(a) <=> static_cast<const Container&>(b);
    }

private:
    /// Moves the members into storage with room for `room`, leaving out the
    /// `gap` members from position `gapAt` on. If a key's copy throws, the
    /// values moved so far go back, so the map is as it was.
    void moveMembers(size_type room, size_type gapAt, size_type gap)
    {
        static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>,
            "values are moved to the new storage and back, which must not fail halfway");
        const auto from = [gapAt, gap](size_type i) { return i < gapAt ? i : i + gap; };
        Container moved(get_allocator());
        moved.reserve(room);
        try {
            for (size_type i = 0; i + gap < size(); ++i) {
                auto& member = Container::operator[](from(i));
                moved.emplace_back(member.first, std::move(member.second));
            }
        } catch (...) {
            for (size_type i = 0; i < moved.size(); ++i)
                Container::operator[](from(i)).second = std::move(moved[i].second);
            throw;
        }
        Container::swap(moved);
    }

    /// The position of `key`, or size() when it is not there.
    template <class K>
    size_type position(const K& key) const
    {
        if (!m_index.empty()) {
            const auto it = m_index.find(key);
            return it == m_index.end() ? size() : it->second;
        }
        const auto it = std::find_if(begin(), end(), [&key](const value_type& entry) { return entry.first == key; });
        return size_type(std::distance(begin(), it));
    }

    /// Keeps the index after one key was appended.
    void added()
    {
        if (!m_index.empty())
            m_index.emplace(Container::back().first, size() - 1);
        else if (size() > kIndexThreshold)
            reindex();
    }

    /// Without an index lookups scan, which is always right: if building
    /// it fails, the map stays correct, only slower.
    void reindex()
    {
        m_index.clear();
        if (size() <= kIndexThreshold)
            return;
        decltype(m_index) index;
        for (size_type i = 0; i < size(); ++i)
            index.emplace(Container::operator[](i).first, i);
        m_index.swap(index);
    }

    /// Key to position, for maps above the threshold only (empty otherwise).
    std::map<Key, size_type, std::less<>> m_index;
};

} // namespace pennafor
