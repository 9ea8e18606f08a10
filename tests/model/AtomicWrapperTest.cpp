// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/AtomicWrapper.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier property ("value");

// Counts every property-change notification on the node, so the test can show that assigning an
// equal value writes nothing.
struct ChangeCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};

// Gives each wrapped type a sample value that differs from T() and a check that the tree holds it
// as that type's own kind of var.
template <typename T>
struct Traits;

template <>
struct Traits<int>
{
    static int sample() { return 7; }
    static bool storedAsItsType (const juce::var& v) { return v.isInt(); }
};

template <>
struct Traits<bool>
{
    static bool sample() { return true; }
    static bool storedAsItsType (const juce::var& v) { return v.isBool(); }
};

// The tree keeps a float as a double.
template <>
struct Traits<float>
{
    // 0.1f is not exact in binary, so comparing it after the trip through a double also shows the
    // float comes back unchanged.
    static float sample() { return 0.1f; }
    static bool storedAsItsType (const juce::var& v) { return v.isDouble(); }
};

template <>
struct Traits<double>
{
    static double sample() { return 2.5; }
    static bool storedAsItsType (const juce::var& v) { return v.isDouble(); }
};

template <typename T>
class AtomicWrapperInCachedValue : public ::testing::Test
{
};

using WrappedTypes = ::testing::Types<int, bool, float, double>;
// Each test in this suite runs once for int, bool, float and double.
TYPED_TEST_SUITE (AtomicWrapperInCachedValue, WrappedTypes);
} // namespace

TYPED_TEST (AtomicWrapperInCachedValue, ReadsWritesAndFollowsTheTree)
{
    using T = TypeParam;
    const auto sample = Traits<T>::sample();

    juce::ValueTree node ("NODE");
    juce::CachedValue<AtomicWrapper<T>> cached;
    // No undo manager, so writes through the cached value go straight to the node without an undo
    // step.
    cached.referTo (node, property, nullptr);

    // Missing property: the default, T().
    EXPECT_EQ (static_cast<T> (cached.get()), T());

    cached = sample;
    ASSERT_TRUE (node.hasProperty (property));
    // The property must keep T's kind (int, bool or double), not a string or another number type.
    EXPECT_TRUE (Traits<T>::storedAsItsType (node[property]));
    EXPECT_EQ (static_cast<T> (juce::VariantConverter<AtomicWrapper<T>>::fromVar (node[property])), sample);

    // Assigning the cached value again writes nothing.
    ChangeCounter counter;
    node.addListener (&counter);
    cached = sample;
    EXPECT_EQ (counter.changes, 0);

    // Someone else's write reaches the atomic.
    node.setProperty (property, juce::VariantConverter<AtomicWrapper<T>>::toVar (T()), nullptr);
    // A write made directly on the node must be seen through the cached value, without a new
    // assignment to it.
    EXPECT_EQ (static_cast<T> (cached.get()), T());
    node.setProperty (property, juce::VariantConverter<AtomicWrapper<T>>::toVar (sample), nullptr);
    EXPECT_EQ (static_cast<T> (cached.get()), sample);
    node.removeListener (&counter);
}

TEST (AtomicWrapper, ValueSemantics)
{
    AtomicWrapper<int> a;
    EXPECT_EQ (static_cast<int> (a), 0);

    AtomicWrapper<int> b (5);
    AtomicWrapper<int> c (b);
    EXPECT_EQ (c, 5);
    EXPECT_TRUE (b == c);

    a = c;
    EXPECT_EQ (static_cast<int> (a), 5);
    c = 6;
    EXPECT_NE (a, c);
    EXPECT_EQ (static_cast<int> (a), 5); // a copy, not an alias

    // Construction from a value convertible to T.
    AtomicWrapper<double> d (3);
    EXPECT_EQ (static_cast<double> (d), 3.0);

    // Converting to var keeps the int kind, which is what lets the wrapper be stored as a tree
    // property.
    const juce::var v = b;
    EXPECT_TRUE (v.isInt());
    EXPECT_EQ ((int) v, 5);

    // A tree value of another numeric type is converted like juce::var converts it.
    EXPECT_EQ (static_cast<int> (juce::VariantConverter<AtomicWrapper<int>>::fromVar (juce::var (2.75))), 2);
    // An int var read as float gives the same number: 120 becomes 120.0f.
    EXPECT_EQ (static_cast<float> (juce::VariantConverter<AtomicWrapper<float>>::fromVar (juce::var (120))), 120.0f);
}
