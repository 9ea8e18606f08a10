// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>

// Peak meter of a track's output with a per-sample decay; publishes TRACK levelL and levelR
// every 10 ms for the editor's meters.
class TrackLevelMeter : public juce::Timer
{
public:
    explicit TrackLevelMeter (juce::ValueTree trackTree);
    ~TrackLevelMeter() override;

    // Audio thread, at the end of each block: channel 0 feeds the left level, channel 1 the
    // right one; a missing channel counts as silence.
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Message thread, every 10 ms: writes the levels that changed into the tree.
    void timerCallback() override;

    float getLevelL() const noexcept { return levelL.load(); }
    float getLevelR() const noexcept { return levelR.load(); }
    void setLevelL (float level) noexcept;
    void setLevelR (float level) noexcept;

private:
    static float decay (const float* samples, int numSamples, float level) noexcept;

    juce::ValueTree tree;
    // Written by the audio thread, read and published by the message thread's timer.
    std::atomic<float> levelL { 0.0f };
    std::atomic<bool> levelLDirty { false };
    std::atomic<float> levelR { 0.0f };
    std::atomic<bool> levelRDirty { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackLevelMeter)
};
