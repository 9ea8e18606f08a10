// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/AudioPropertyWrapper.h"


#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
const juce::Identifier ticksId ("ticks");
const juce::Identifier otherId ("other");

// Records the values of one property that a listener hears, and can act on each.
struct Heard : juce::ValueTree::Listener
{
    explicit Heard (juce::Identifier p) : property (p) {}

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& changed) override
    {
        if (changed != property)
            return;

        values.push_back (tree[changed]);

        if (onChange)
            onChange();
    }

    juce::Identifier property;
    std::vector<juce::var> values;
    std::function<void()> onChange;
};

template <typename T>
class AudioPropertyWrapperTyped : public ::testing::Test
{
};

using MirroredTypes = ::testing::Types<bool, double>;
TYPED_TEST_SUITE (AudioPropertyWrapperTyped, MirroredTypes);

template <typename T>
T nonZero()
{
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else
        return 42.5;
}

template <typename T>
bool hasItsType (const juce::var& v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v.isBool();
    else
        return v.isDouble();
}
} // namespace

TYPED_TEST (AudioPropertyWrapperTyped, MissingPropertyStartsAtZeroAndIsWrittenOnFirstFlush)
{
    using T = TypeParam;
    juce::ValueTree node ("NODE");
    AudioPropertyWrapper<T> wrapper (node, ticksId, nullptr);

    EXPECT_EQ (wrapper.get(), T());

    wrapper.set (nonZero<T>());
    EXPECT_EQ (wrapper.get(), nonZero<T>());
    EXPECT_FALSE (node.hasProperty (ticksId)); // the tree waits for the message thread

    AudioPropertyWrapperFlusher::flushNow();
    ASSERT_TRUE (node.hasProperty (ticksId));
    EXPECT_TRUE (hasItsType<T> (node[ticksId]));
    EXPECT_EQ (static_cast<T> (node[ticksId]), nonZero<T>());
}

TEST (AudioPropertyWrapper, StartsFromTheTreeAndLastValueWins)
{
    juce::ValueTree node ("NODE");
    node.setProperty (ticksId, 10.0, nullptr);
    AudioPropertyWrapper<double> wrapper (node, ticksId, nullptr);
    EXPECT_EQ (wrapper.get(), 10.0);

    Heard heard (ticksId);
    node.addListener (&heard);

    wrapper.set (1.0);
    wrapper.set (2.0);
    AudioPropertyWrapperFlusher::flushNow();
    AudioPropertyWrapperFlusher::flushNow(); // nothing new: no second write

    ASSERT_EQ (heard.values.size(), 1u);
    EXPECT_EQ ((double) heard.values[0], 2.0);
    node.removeListener (&heard);
}

TEST (AudioPropertyWrapper, OwnerDoesNotHearTheWrappersWritesButOthersDo)
{
    juce::ValueTree node ("NODE");
    Heard owner (ticksId);
    Heard other (ticksId);

    juce::ValueTree ownerHandle (node);
    ownerHandle.addListener (&owner);
    AudioPropertyWrapper<double> wrapper (node, ticksId, &owner);
    node.addListener (&other);

    wrapper.set (5.0);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE (owner.values.empty());
    ASSERT_EQ (other.values.size(), 1u);
    EXPECT_EQ ((double) node[ticksId], 5.0);

    // Writes by anyone else reach the owner as usual.
    node.setProperty (ticksId, 6.0, nullptr);
    EXPECT_EQ (owner.values.size(), 1u);

    node.removeListener (&other);
    ownerHandle.removeListener (&owner);
}

TEST (AudioPropertyWrapper, OthersWritesReachTheValueAtOnce)
{
    juce::ValueTree node ("NODE");
    AudioPropertyWrapper<double> wrapper (node, ticksId, nullptr);

    node.setProperty (ticksId, 3.0, nullptr);
    EXPECT_EQ (wrapper.get(), 3.0);

    // A tree change after set() but before the flush wins; the flush then writes that same
    // value back, which notifies nobody.
    Heard heard (ticksId);
    node.addListener (&heard);
    wrapper.set (8.0);
    node.setProperty (ticksId, 7.0, nullptr);
    EXPECT_EQ (wrapper.get(), 7.0);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ ((double) node[ticksId], 7.0);
    EXPECT_EQ (heard.values.size(), 1u);

    // refresh() takes the tree's value back over one that is set but not yet flushed.
    wrapper.set (9.0);
    wrapper.refresh();
    EXPECT_EQ (wrapper.get(), 7.0);
    node.removeListener (&heard);
}

TEST (AudioPropertyWrapper, FollowsOnlyItsOwnNodeAndProperty)
{
    // A CLIP and its loop both have startTicks: the clip's mirror must ignore the loop's.
    juce::ValueTree clip ("CLIP");
    juce::ValueTree loop ("LOOP");
    clip.appendChild (loop, nullptr);
    clip.setProperty (ticksId, 1.0, nullptr);

    AudioPropertyWrapper<double> wrapper (clip, ticksId, nullptr);
    loop.setProperty (ticksId, 50.0, nullptr);
    clip.setProperty (otherId, 60.0, nullptr);
    EXPECT_EQ (wrapper.get(), 1.0);
}

TEST (AudioPropertyWrapper, AProjectsChoreTimerFlushesWithoutBeingAsked)
{
    ChoreTimer chores;
    const AudioPropertyWrapperFlusher::Chore flush (chores);
    EXPECT_TRUE (chores.isTicking());
    juce::ValueTree node ("NODE");
    AudioPropertyWrapper<bool> wrapper (node, ticksId, nullptr);

    wrapper.set (true);
    chores.tick();
    EXPECT_TRUE ((bool) node[ticksId]);
}

// The audio thread may set a value while the message thread is writing the previous one.
// The write's own notification must not take the newer value back.
TEST (AudioPropertyWrapper, SetDuringTheFlushWriteIsNotLost)
{
    juce::ValueTree node ("NODE");
    Heard first (ticksId); // registered before the wrapper, so it hears the write first
    node.addListener (&first);
    AudioPropertyWrapper<double> wrapper (node, ticksId, nullptr);

    first.onChange = [&] {
        if (wrapper.get() == 1.0)
            wrapper.set (2.0);
    };

    wrapper.set (1.0);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ (wrapper.get(), 2.0);

    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ ((double) node[ticksId], 2.0);
    node.removeListener (&first);
}

TEST (AudioPropertyWrapper, ValuesSetOnAnotherThreadReachTheTree)
{
    juce::ValueTree node ("NODE");
    AudioPropertyWrapper<double> wrapper (node, ticksId, nullptr);
    Heard heard (ticksId);
    node.addListener (&heard);

    constexpr int lastValue = 200000;
    std::atomic<bool> done { false };

    std::thread audio ([&] {
        for (int i = 1; i <= lastValue; ++i)
            wrapper.set ((double) i);
        done = true;
    });

    while (! done)
        AudioPropertyWrapperFlusher::flushNow();

    audio.join();
    AudioPropertyWrapperFlusher::flushNow();

    EXPECT_EQ (wrapper.get(), (double) lastValue);
    EXPECT_EQ ((double) node[ticksId], (double) lastValue);

    // Values only ever move forward in the tree.
    for (size_t i = 1; i < heard.values.size(); ++i)
        EXPECT_LT ((double) heard.values[i - 1], (double) heard.values[i]);
    node.removeListener (&heard);
}

// A listener that hears a flushed write may delete any wrapper, the writing one included,
// and may create new ones.
TEST (AudioPropertyWrapper, WrappersMayComeAndGoDuringAFlush)
{
    juce::ValueTree a ("A"), b ("B"), c ("C"), d ("D");
    auto wrapperA = std::make_unique<AudioPropertyWrapper<double>> (a, ticksId, nullptr);
    auto wrapperB = std::make_unique<AudioPropertyWrapper<double>> (b, ticksId, nullptr);
    auto wrapperC = std::make_unique<AudioPropertyWrapper<double>> (c, ticksId, nullptr);
    std::unique_ptr<AudioPropertyWrapper<double>> wrapperD;

    Heard onA (ticksId);
    onA.onChange = [&] {
        wrapperB.reset();
        wrapperA.reset();
        wrapperD = std::make_unique<AudioPropertyWrapper<double>> (d, ticksId, nullptr);
    };
    Heard afterA (ticksId); // called after the writing wrapper is gone
    juce::ValueTree onAHandle (a), afterAHandle (a); // handles are called in registration order
    onAHandle.addListener (&onA);
    afterAHandle.addListener (&afterA);

    wrapperA->set (1.0);
    wrapperB->set (2.0);
    wrapperC->set (3.0);
    AudioPropertyWrapperFlusher::flushNow();

    EXPECT_EQ (wrapperA, nullptr);
    EXPECT_EQ ((double) a[ticksId], 1.0);
    ASSERT_EQ (afterA.values.size(), 1u);
    EXPECT_EQ ((double) c[ticksId], 3.0);
    ASSERT_NE (wrapperD, nullptr);

    // The remaining wrappers keep working after the gaps are closed.
    wrapperC->set (4.0);
    wrapperD->set (5.0);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ ((double) c[ticksId], 4.0);
    EXPECT_EQ ((double) d[ticksId], 5.0);

    wrapperC.reset();
    wrapperD.reset();

    // With every wrapper gone, a new one is flushed again.
    juce::ValueTree e ("E");
    AudioPropertyWrapper<double> wrapperE (e, ticksId, nullptr);
    wrapperE.set (6.0);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ ((double) e[ticksId], 6.0);

    onAHandle.removeListener (&onA);
    afterAHandle.removeListener (&afterA);
}
