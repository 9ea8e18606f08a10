// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <type_traits>

// An atomic value that a juce::CachedValue can hold: the message thread keeps it in step
// with the tree, and the audio thread reads it with a plain atomic load, without locks.
template <typename T>
class AtomicWrapper
{
    static_assert (std::is_same_v<T, int> || std::is_same_v<T, bool> || std::is_same_v<T, float>
                       || std::is_same_v<T, double> || std::is_enum_v<T>,
                   "AtomicWrapper holds int, bool, float, double or an enum");
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread must never block on this value");

public:
    AtomicWrapper() noexcept = default;

    template <typename Other,
              typename = std::enable_if_t<! std::is_same_v<std::decay_t<Other>, AtomicWrapper>
                                          && std::is_convertible_v<const Other&, T>>>
    AtomicWrapper (const Other& newValue) noexcept
    {
        value.store (static_cast<T> (newValue));
    }

    AtomicWrapper (const AtomicWrapper& other) noexcept { value.store (other.value.load()); }

    AtomicWrapper& operator= (const AtomicWrapper& other) noexcept
    {
        value.store (other.value.load());
        return *this;
    }

    operator T() const noexcept { return value.load(); }
    operator juce::var() const { return juce::VariantConverter<AtomicWrapper>::toVar (*this); }

    friend bool operator== (const AtomicWrapper& a, const AtomicWrapper& b) noexcept { return a.value.load() == b.value.load(); }
    friend bool operator!= (const AtomicWrapper& a, const AtomicWrapper& b) noexcept { return ! (a == b); }
    friend bool operator== (const AtomicWrapper& a, T b) noexcept { return a.value.load() == b; }
    friend bool operator!= (const AtomicWrapper& a, T b) noexcept { return a.value.load() != b; }
    friend bool operator== (T a, const AtomicWrapper& b) noexcept { return a == b.value.load(); }
    friend bool operator!= (T a, const AtomicWrapper& b) noexcept { return a != b.value.load(); }

private:
    std::atomic<T> value { T() };
};

// Lets juce::CachedValue<AtomicWrapper<T>> read and write its property: the tree holds a
// plain int, bool or double; a float is kept as a double in the tree, an enum as its own
// converter says.
namespace juce
{
template <typename T>
struct VariantConverter<AtomicWrapper<T>>
{
    static AtomicWrapper<T> fromVar (const juce::var& v)
    {
        if constexpr (std::is_same_v<T, float>)
            return static_cast<float> (static_cast<double> (v));
        else if constexpr (std::is_enum_v<T>)
            return juce::VariantConverter<T>::fromVar (v);
        else
            return static_cast<T> (v);
    }

    static juce::var toVar (const AtomicWrapper<T>& w)
    {
        if constexpr (std::is_same_v<T, float>)
            return static_cast<double> (static_cast<float> (w));
        else if constexpr (std::is_enum_v<T>)
            return juce::VariantConverter<T>::toVar (static_cast<T> (w));
        else
            return static_cast<T> (w);
    }
};
} // namespace juce
