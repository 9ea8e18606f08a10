// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

// A list of at most `capacity` plain values in one array of its own: the audio thread adds,
// removes and reorders entries without ever allocating. An addition to a full list is refused
// and the caller decides what that means.
template <typename T, std::size_t capacity>
class FixedList
{
public:
    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    bool full() const noexcept { return count == capacity; }

    T& operator[] (std::size_t i) noexcept { return items[i]; }
    const T& operator[] (std::size_t i) const noexcept { return items[i]; }
    T& front() noexcept { return items[0]; }
    const T& front() const noexcept { return items[0]; }
    T* begin() noexcept { return items.data(); }
    T* end() noexcept { return items.data() + count; }
    const T* begin() const noexcept { return items.data(); }
    const T* end() const noexcept { return items.data() + count; }

    // False, and nothing changes, when the list is full.
    bool push_back (const T& value) noexcept
    {
        if (count == capacity)
            return false;
        items[count++] = value;
        return true;
    }

    void clear() noexcept { count = 0; }

    // Keeps the order of the entries that stay; the predicate sees every entry once.
    template <typename Predicate>
    void eraseIf (Predicate&& shouldErase)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (! shouldErase (items[i]))
                items[kept++] = items[i];
        count = kept;
    }

    void eraseAt (std::size_t index) noexcept
    {
        for (std::size_t i = index; i + 1 < count; ++i)
            items[i] = items[i + 1];
        --count;
    }

private:
    std::array<T, capacity> items {};
    std::size_t count = 0;
};
