// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackLevelMeter.h"

#include "model/ModelIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

TrackLevelMeter::TrackLevelMeter (juce::ValueTree trackTree, ChoreTimer& chores)
    : tree (std::move (trackTree)), publication (chores, [this] { publish(); })
{
    publication.start (publishTicks);
}

namespace
{
constexpr float decayPerSample = 0.99992f;
constexpr float floorLevel = 0.001f;
constexpr int chunkSamples = 32;

float decaySampleBySample (const float* samples, int numSamples, float level) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = std::abs (samples[i]);

        if (magnitude > level)
            level = magnitude;
        else if (level > floorLevel)
            level *= decayPerSample;
        else
            level = 0.0f;
    }

    return level;
}

float peakOf (const float* samples, int numSamples) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return juce::jmax (-range.getStart(), range.getEnd());
}

// The decay over a whole chunk in one factor.
const float decayPerChunk = std::pow (decayPerSample, (float) chunkSamples);
} // namespace

float TrackLevelMeter::decay (const float* samples, int numSamples, float level) noexcept
{
    // Most tracks are silent most of the time: a resting meter over a silent block stays at
    // rest, and the vectorised scan is far cheaper than the per-sample decay.
    if (level == 0.0f && numSamples > 0 && peakOf (samples, numSamples) == 0.0f)
        return 0.0f;

    // A sounding track passes its peak in few places: a chunk whose samples all stay below the
    // level it decays to changes nothing but the decay, which is then one multiply. Chunks with
    // a new peak, or that reach the floor, go sample by sample.
    int start = 0;
    for (; start + chunkSamples <= numSamples; start += chunkSamples)
    {
        const auto decayed = level * decayPerChunk;

        if (decayed > floorLevel && peakOf (samples + start, chunkSamples) <= decayed)
            level = decayed;
        else
            level = decaySampleBySample (samples + start, chunkSamples, level);
    }

    return decaySampleBySample (samples + start, numSamples - start, level);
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

void TrackLevelMeter::publish()
{
    // Copies: a listener of the first write may destroy this meter.
    auto target = tree;
    const auto write = [&target] (const juce::Identifier& id, double level) {
        const auto shown = (double) target[id];
        if (level == 0.0 ? shown != 0.0 : std::abs (level - shown) >= treeStep)
            target.setProperty (id, level, nullptr);
    };
    const bool writeL = levelLDirty.exchange (false), writeR = levelRDirty.exchange (false);
    const double left = levelL.load(), right = levelR.load();

    if (writeL)
        write (ModelIds::levelL, left);
    if (writeR)
        write (ModelIds::levelR, right);
}
