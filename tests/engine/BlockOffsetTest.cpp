// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BlockOffset.h"

#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A PLAYHEAD with the mirrors that the playhead binds, and the Tempo over them.
struct Transport
{
    Transport (int newBpm, double newSampleRate, int numerator, int denominator)
    {
        playhead.setProperty (ModelIds::bpm, newBpm, nullptr);
        playhead.setProperty (ModelIds::sampleRate, newSampleRate, nullptr);
        timeSigNode.setProperty (ModelIds::numerator, numerator, nullptr);
        timeSigNode.setProperty (ModelIds::denominator, denominator, nullptr);
        bpm.referTo (playhead, ModelIds::bpm, nullptr);
        sampleRate.referTo (playhead, ModelIds::sampleRate, nullptr);
    }

    juce::ValueTree playhead { ModelDefaults::createPlayhead() };
    juce::ValueTree timeSigNode { playhead.getChildWithName (ModelIds::TIME_SIG) };
    juce::CachedValue<AtomicWrapper<int>> bpm;
    juce::CachedValue<AtomicWrapper<double>> sampleRate;
    TimeSig timeSig { timeSigNode };
    MusicalTime::Tempo tempo { bpm, sampleRate, timeSig };
};
} // namespace

TEST (BlockOffset, CountsSamplesFromTheBlocksFirstTick)
{
    // 120 bpm at 48 kHz in 4/4: one tick is 25 samples. 100 bpm at 44.1 kHz: 27.5625 samples.
    // 120 bpm in 6/8 counts eighths: one tick is 50 samples.
    const struct
    {
        const char* what;
        int bpm;
        double sampleRate;
        int numerator, denominator;
        double blockStart, tick;
        int numSamples;
        int expected;
    } rows[] = {
        { "the block's first tick", 120, 48000.0, 4, 4, 1000.0, 1000.0, 512, 0 },
        { "one tick in", 120, 48000.0, 4, 4, 1000.0, 1001.0, 512, 25 },
        { "twenty ticks in", 120, 48000.0, 4, 4, 1000.0, 1020.0, 512, 500 },
        { "0.6 samples round up", 120, 48000.0, 4, 4, 1000.0, 1000.024, 512, 1 },
        { "0.4 samples round down", 120, 48000.0, 4, 4, 1000.0, 1000.016, 512, 0 },
        { "the block's last sample", 120, 48000.0, 4, 4, 1000.0, 1020.44, 512, 511 },
        { "within half a sample of the block end stays in the block", 120, 48000.0, 4, 4, 1000.0, 1020.46, 512, 511 },
        { "a fractional block start", 120, 48000.0, 4, 4, 12345.678, 12348.678, 512, 75 },
        { "eighth-note beats", 120, 48000.0, 6, 8, 1000.0, 1001.0, 512, 50 },
        // From tick 0 this would be fmod(27838.125, 512) = 190: wrong once the tempo was
        // different earlier in the song.
        { "another tempo, far into the song", 100, 44100.0, 4, 4, 1000.0, 1010.0, 512, 276 },
        { "a tick before the block start", 120, 48000.0, 4, 4, 1000.0, 999.0, 512, 0 },
        { "a tick beyond the block end", 120, 48000.0, 4, 4, 1000.0, 1100.0, 512, 511 },
        { "an empty block", 120, 48000.0, 4, 4, 1000.0, 1010.0, 0, 0 },
        { "no sample rate yet", 120, 0.0, 4, 4, 1000.0, 1010.0, 512, 0 },
        { "a tempo of 0 from a file", 0, 48000.0, 4, 4, 1000.0, 1010.0, 512, 0 },
        { "a damaged tick", 120, 48000.0, 4, 4, 1000.0, std::numeric_limits<double>::quiet_NaN(), 512, 0 },
    };

    for (const auto& row : rows)
    {
        Transport transport (row.bpm, row.sampleRate, row.numerator, row.denominator);
        EXPECT_EQ (blockOffset (row.tick, row.blockStart, row.numSamples, transport.tempo), row.expected) << row.what;
    }
}

TEST (BlockOffset, EveryTickOfTheWindowLandsInsideTheBlockInOrder)
{
    // The playhead moves its window on by the block's length in ticks; every event it
    // renders in that window must land on a sample of this block, never later than an event
    // at a later tick.
    const struct
    {
        int bpm;
        double sampleRate;
        int numSamples;
        double blockStart;
    } rows[] = {
        { 120, 48000.0, 512, 0.0 },
        { 100, 44100.0, 441, 98765.4321 },
        { 173, 96000.0, 64, 3.0e7 },
    };

    for (const auto& row : rows)
    {
        Transport transport (row.bpm, row.sampleRate, 4, 4);
        const auto windowEnd = row.blockStart + MusicalTime::samplesToTicks (row.numSamples, transport.tempo);
        const auto step = (windowEnd - row.blockStart) / 997.0;
        int previous = 0;

        for (auto tick = row.blockStart; tick < windowEnd; tick += step)
        {
            const auto offset = blockOffset (tick, row.blockStart, row.numSamples, transport.tempo);
            ASSERT_GE (offset, previous) << "bpm " << row.bpm << " tick " << tick;
            ASSERT_LT (offset, row.numSamples) << "bpm " << row.bpm << " tick " << tick;
            previous = offset;
        }
    }
}
