// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"
#include "model/LiveLevels.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

// Peak meter of a track's output with a per-sample decay. The views that draw the levels read
// them live (LiveLevels); TRACK levelL and levelR follow at a slow rate, and only by visible
// steps, because every write wakes each listener of the track, the track list and the root.
class TrackLevelMeter : public LiveLevels::Source
{
public:
    TrackLevelMeter (juce::ValueTree trackTree, ChoreTimer& chores);

    // Audio thread, at the end of each block: channel 0 feeds the left level, channel 1 the
    // right one; a missing channel counts as silence.
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Message thread, every publishTicks chore ticks: writes into the tree each level that has
    // moved by at least treeStep since the tree last heard it, or has fallen to silence.
    void publish();

    // The tree's copy serves readers that do not animate it (views that animate read live), so
    // 100 ms is enough; a step under 1/256 of full scale moves a ring's arc (about 156 pixels
    // at full scale) by less than a pixel, and a held note's ripple stays below it.
    static constexpr int publishTicks = 10;
    static constexpr double treeStep = 1.0 / 256.0;

    float getLevelL() const noexcept override { return levelL.load(); }
    float getLevelR() const noexcept override { return levelR.load(); }
    void setLevelL (float level) noexcept;
    void setLevelR (float level) noexcept;

private:
    static float decay (const float* samples, int numSamples, float level) noexcept;

    juce::ValueTree tree;
    // Written by the audio thread, read and published by the message thread's chore (and read
    // live by the views, through LiveLevels).
    std::atomic<float> levelL { 0.0f };
    std::atomic<bool> levelLDirty { false };
    std::atomic<float> levelR { 0.0f };
    std::atomic<bool> levelRDirty { false };
    // Message thread.
    LiveLevels::Registration live { tree, *this };
    ChoreTimer::Chore publication;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackLevelMeter)
};
