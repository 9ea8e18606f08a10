// SPDX-License-Identifier: GPL-3.0-or-later
// How the track level meter hands its levels on: live to the views that ask, and to the tree
// slowly and by visible steps, so that playing tracks do not wake the whole tree.
#include "engine/TrackLevelMeter.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
struct WakeCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++wakeUps; }
    int wakeUps = 0;
};

void tickTimes (ChoreTimer& chores, int n)
{
    for (int i = 0; i < n; ++i)
        chores.tick();
}
} // namespace

TEST (TrackLevelMeter, WritesTheTreeOnceEveryPublishTicksOfItsChoreTimer)
{
    ChoreTimer chores;
    auto track = ModelDefaults::createTrack ({}, {});
    TrackLevelMeter meter (track, chores);
    EXPECT_TRUE (chores.isTicking());

    const float left[] = { 0.25f, -0.5f };
    const float right[] = { 0.125f, 0.0f };
    const float* channels[] = { left, right };
    meter.process (channels, 2, 2);

    tickTimes (chores, TrackLevelMeter::publishTicks - 1);
    EXPECT_EQ ((double) track[ModelIds::levelL], 0.0) << "not before its tick";
    chores.tick();
    EXPECT_EQ ((double) track[ModelIds::levelL], 0.5);
    EXPECT_NEAR ((double) track[ModelIds::levelR], 0.125 * 0.99992, 1.0e-7);

    // Nothing new from the audio thread: the tree keeps what others wrote.
    track.setProperty (ModelIds::levelL, 0.75, nullptr);
    tickTimes (chores, TrackLevelMeter::publishTicks);
    EXPECT_EQ ((double) track[ModelIds::levelL], 0.75);
}

TEST (TrackLevelMeter, WritesOnlyVisibleStepsAndTheFallToSilence)
{
    const double step = TrackLevelMeter::treeStep;
    const struct
    {
        const char* what;
        double inTree;
        float level;
        double expected;
    } rows[] = {
        { "a new level", 0.0, 0.5f, 0.5 },
        { "less than a step up", 0.5, (float) (0.5 + 0.5 * step), 0.5 },
        { "less than a step down", 0.5, (float) (0.5 - 0.5 * step), 0.5 },
        { "a step up", 0.5, 0.5f + 0.01f, (double) (0.5f + 0.01f) },
        { "a step down", 0.5, 0.25f, 0.25 },
        { "from a level to silence", 0.5, 0.0f, 0.0 },
        { "less than a step above silence to silence", 0.5 * step, 0.0f, 0.0 },
        { "less than a step above silence", 0.0, (float) (0.5 * step), 0.0 },
    };

    for (const auto& row : rows)
    {
        ChoreTimer chores;
        auto track = ModelDefaults::createTrack ({}, {});
        TrackLevelMeter meter (track, chores);
        track.setProperty (ModelIds::levelL, row.inTree, nullptr);
        WakeCounter counter;
        track.addListener (&counter);

        meter.setLevelL (row.level);
        meter.publish();
        EXPECT_EQ ((double) track[ModelIds::levelL], row.expected) << row.what;
        EXPECT_EQ (counter.wakeUps, row.expected != row.inTree ? 1 : 0) << row.what;
        track.removeListener (&counter);
    }
}

TEST (TrackLevelMeter, OffersItsLiveLevelsUnderItsTrackWhileItLives)
{
    ChoreTimer chores;
    auto track = ModelDefaults::createTrack ({}, {});
    EXPECT_EQ (LiveLevels::find (track), nullptr);

    auto first = std::make_unique<TrackLevelMeter> (track, chores);
    {
        // A track built anew for the same node (undo of a deletion) while its old self lives.
        TrackLevelMeter second (track, chores);
        EXPECT_EQ (LiveLevels::find (track), &second);
        second.setLevelR (0.3f);
        EXPECT_EQ (LiveLevels::find (track)->getLevelR(), 0.3f);
        EXPECT_EQ (LiveLevels::find (ModelDefaults::createTrack ({}, {})), nullptr) << "another node";
    }
    EXPECT_EQ (LiveLevels::find (track), first.get());
    first.reset();
    EXPECT_EQ (LiveLevels::find (track), nullptr);
    EXPECT_FALSE (chores.isTicking());
}

// Eleven tracks each playing a plucked note every 400 ms (a decaying sine, as a synth's note
// fades), in 10 ms blocks with a chore tick after each block, as a device at 480 samples would
// run them. Before the meters wrote the tree only by slow, visible steps, every TRACK wrote
// both levels at every tick: 2,200 root wake-ups a second.
TEST (TrackLevelMeter, ElevenPlayingTracksWakeTheRootAFewHundredTimesASecondAtMost)
{
    constexpr int numTracks = 11;
    constexpr double rate = 48000.0;
    constexpr int blockSamples = 480;
    constexpr int seconds = 5;

    ChoreTimer chores;
    auto root = ModelDefaults::createRoot();
    auto tracks = root.getChildWithName (ModelIds::TRACK_LIST);
    std::vector<std::unique_ptr<TrackLevelMeter>> meters;
    for (int i = 0; i < numTracks; ++i)
    {
        auto track = ModelDefaults::createTrack ({}, {});
        tracks.appendChild (track, nullptr);
        meters.push_back (std::make_unique<TrackLevelMeter> (track, chores));
    }

    WakeCounter counter;
    root.addListener (&counter);
    std::vector<float> block ((size_t) blockSamples);
    for (int b = 0; b < (int) (seconds * rate) / blockSamples; ++b)
    {
        for (int i = 0; i < numTracks; ++i)
        {
            const double freq = 220.0 * (1.0 + i / 11.0);
            for (int n = 0; n < blockSamples; ++n)
            {
                const auto s = (long) b * blockSamples + n + i * 1776;
                const double t = (double) (s % 19200) / rate;
                block[(size_t) n] = (float) (0.6 * std::exp (-t / 0.15) * std::sin (juce::MathConstants<double>::twoPi * freq * t));
            }
            const float* channels[] = { block.data(), block.data() };
            meters[(size_t) i]->process (channels, 2, blockSamples);
        }
        chores.tick();
    }
    root.removeListener (&counter);

    const double perSecond = counter.wakeUps / (double) seconds;
    std::printf ("root wake-ups from eleven playing meters: %.0f a second\n", perSecond);
    RecordProperty ("rootWakeUpsPerSecond", juce::roundToInt (perSecond));
    EXPECT_GT (perSecond, 0.0);
    EXPECT_LE (perSecond, numTracks * 2 * 1000.0 / (ChoreTimer::periodMs * TrackLevelMeter::publishTicks));
}
