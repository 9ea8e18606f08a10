// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackLevelMeter.h"

#include "model/ModelIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

TrackLevelMeter::TrackLevelMeter (juce::ValueTree trackTree)
    : tree (std::move (trackTree))
{
    startTimer (10);
}

TrackLevelMeter::~TrackLevelMeter()
{
    stopTimer();
}

float TrackLevelMeter::decay (const float* samples, int numSamples, float level) noexcept
{
    // Most tracks are silent most of the time: a resting meter over a silent block stays at
    // rest, and the vectorised scan is far cheaper than the per-sample decay.
    if (level == 0.0f && numSamples > 0)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
        if (range.getStart() == 0.0f && range.getEnd() == 0.0f)
            return 0.0f;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = std::abs (samples[i]);

        if (magnitude > level)
            level = magnitude;
        else if (level > 0.001f)
            level *= 0.99992f;
        else
            level = 0.0f;
    }

    return level;
}

void TrackLevelMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    static constexpr float silence[1] = { 0.0f };

    // A missing channel decays the level as silence would, sample by sample.
    const auto levelOf = [&] (int channel, float level) {
        if (channel < numChannels)
            return decay (channels[channel], numSamples, level);

        if (level == 0.0f)
            return 0.0f;

        for (int i = 0; i < numSamples; ++i)
            level = decay (silence, 1, level);
        return level;
    };

    setLevelL (levelOf (0, levelL.load()));
    setLevelR (levelOf (1, levelR.load()));
}

void TrackLevelMeter::setLevelL (float level) noexcept
{
    levelL.store (level);
    levelLDirty.store (true);
}

void TrackLevelMeter::setLevelR (float level) noexcept
{
    levelR.store (level);
    levelRDirty.store (true);
}

void TrackLevelMeter::timerCallback()
{
    if (levelLDirty.exchange (false))
        tree.setPropertyExcludingListener (this, ModelIds::levelL, (double) levelL.load(), nullptr);

    if (levelRDirty.exchange (false))
        tree.setPropertyExcludingListener (this, ModelIds::levelR, (double) levelR.load(), nullptr);
}
