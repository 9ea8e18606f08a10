// SPDX-License-Identifier: GPL-3.0-or-later
// Hanging note-offs and the track level meter's decay.
#include "engine/HangingNotes.h"
#include "engine/Playhead.h"
#include "engine/TrackLevelMeter.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A lone Playhead that HangingNotes reads timing from, at 120 bpm and 48 kHz by default; the bpm
// is written into the tree before prepareToPlay.
struct PlayheadOnly
{
    explicit PlayheadOnly (int bpm = 120, double rate = 48000.0)
    {
        tree.setProperty (ModelIds::bpm, bpm, nullptr);
        playhead.prepareToPlay (rate, 512);
    }

    // Declared before playhead so that it is initialised first: members initialise in declaration
    // order, and the playhead is built from this tree.
    juce::ValueTree tree = ModelDefaults::createPlayhead();
    Playhead playhead { tree, nullptr, nullptr };
};

// Each event becomes its sample position followed by its raw bytes, in buffer order, so a whole
// buffer can be compared with == against a literal list.
std::vector<std::vector<int>> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<std::vector<int>> result;
    for (const auto metadata : midi)
    {
        std::vector<int> event { metadata.samplePosition };
        event.insert (event.end(), metadata.data, metadata.data + metadata.numBytes);
        result.push_back (event);
    }
    return result;
}
} // namespace

TEST (HangingNotes, KeepsOneNoteOffPerUnreleasedNoteOn)
{
    using M = juce::MidiMessage;
    struct Case
    {
        const char* label;
        std::vector<M> played;
        std::vector<std::vector<int>> flushed; // position, then the bytes
    };

    // A note-off's status byte is 0x80 plus the channel minus one, so channel 2 gives 0x81 and
    // channel 16 gives 0x8f; each flushed note-off has velocity 0 and sits at position 0 for a
    // flush at tick 0.0. Two note-ons of one key need two releases, a note-off on another channel
    // releases nothing, and flushing keeps the order of the note-ons.
    const Case cases[] = {
        { "nothing", {}, {} },
        { "one held note", { M::noteOn (2, 60, (juce::uint8) 100) }, { { 0, 0x81, 60, 0 } } },
        { "released", { M::noteOn (2, 60, (juce::uint8) 100), M::noteOff (2, 60, (juce::uint8) 64) }, {} },
        { "released by velocity 0", { M::noteOn (2, 60, (juce::uint8) 100), M::noteOn (2, 60, (juce::uint8) 0) }, {} },
        { "same note twice, released once",
          { M::noteOn (1, 60, (juce::uint8) 100), M::noteOn (1, 60, (juce::uint8) 80), M::noteOff (1, 60) },
          { { 0, 0x80, 60, 0 } } },
        { "note-off of another channel", { M::noteOn (1, 60, (juce::uint8) 100), M::noteOff (2, 60) }, { { 0, 0x80, 60, 0 } } },
        { "note-off never played", { M::noteOff (5, 61) }, {} },
        { "order kept",
          { M::noteOn (16, 10, (juce::uint8) 1), M::noteOn (1, 127, (juce::uint8) 1), M::noteOn (9, 64, (juce::uint8) 1) },
          { { 0, 0x8f, 10, 0 }, { 0, 0x80, 127, 0 }, { 0, 0x88, 64, 0 } } },
    };

    // One clock serves every case, while each case gets a fresh HangingNotes.
    PlayheadOnly clock;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        HangingNotes notes (clock.playhead);
        for (const auto& m : c.played)
        {
            // juce::MidiMessage::isNoteOn() is false for velocity 0 by default, so such a message
            // reaches noteOff and acts as a release.
            if (m.isNoteOn())
                notes.noteOn (m);
            else
                notes.noteOff (m);
        }

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        notes.flush (buffer, midi, 0.0);
        EXPECT_EQ (eventsOf (midi), c.flushed);

        // A second flush into a cleared buffer must add nothing.
        midi.clear();
        notes.flush (buffer, midi, 0.0);
        EXPECT_TRUE (midi.isEmpty()) << "a flush empties the list";
    }
}

// The record has its room from construction: however many note-ons come, it never grows on the
// audio thread (and a key's note-off is owed at most once per key and channel by its callers).
TEST (HangingNotes, TheRecordNeverGrowsAfterConstruction)
{
    // Without a counting allocator, the zero checked below would prove nothing.
    if (! AllocationGuard::countsAllocations())
        GTEST_SKIP() << "this build cannot see the allocator";

    PlayheadOnly clock;
    HangingNotes notes (clock.playhead);
    HangingNotes owed (clock.playhead);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The MidiBuffer gets its room before counting starts, so only allocations made by
    // HangingNotes are measured.
    midi.ensureSize (1 << 16);

    AllocationGuard::begin();
    // Channel 1 + (i / 128) % 16 and key i % 128: the first 2048 note-ons hit every key of every
    // channel once, and the remaining 952 repeat keys of channels 1 to 8, which must not add
    // note-offs.
    for (int i = 0; i < 3000; ++i)
        notes.noteOn (juce::MidiMessage::noteOn (1 + (i / 128) % 16, i % 128, (juce::uint8) 100));
    // takeOver and the flush both fall inside the counted span, so neither may allocate.
    owed.takeOver (notes);
    owed.flush (buffer, midi, 0.0);
    const auto counts = AllocationGuard::end();

    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (midi.getNumEvents(), 16 * 128) << "one note-off for every key of every channel";
}

TEST (HangingNotes, FlushLandsAtTheTicksDistanceFromTheBlockStart)
{
    PlayheadOnly clock; // 120 bpm, 4/4, 48000 Hz: 25 samples per tick
    HangingNotes notes (clock.playhead);
    notes.noteOn (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // An event already in the buffer at sample 100 must stay there, ahead of the flushed note-off.
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 100);
    // 20 ticks after a block that starts at tick 1000: 500 samples in. Taken from the
    // absolute tick it would have been 1020 * 25 mod 512 = 412.
    notes.flush (buffer, midi, 1020.0, 1000.0);

    // 20 ticks at 25 samples per tick put the note-off at sample 500, still inside the 512-sample
    // block.
    EXPECT_EQ (eventsOf (midi), (std::vector<std::vector<int>> { { 100, 0x90, 70, 100 }, { 500, 0x80, 60, 0 } }));
}

TEST (TrackLevelMeter, FullScaleDecaysToZeroAfterAboutEightySixThousandSamples)
{
    ChoreTimer chores;
    TrackLevelMeter meter (ModelDefaults::createTrack ({}, {}), chores);
    const std::vector<float> silence (1000, 0.0f);
    // A single sample of -1; the meter takes its magnitude, 1.
    const float fullScale[] = { -1.0f };

    const float* left[] = { fullScale };
    // The arguments are the channel pointers, the channel count and the sample count; with only
    // one channel given, the right level stays 0.
    meter.process (left, 1, 1);
    EXPECT_EQ (meter.getLevelL(), 1.0f);
    EXPECT_EQ (meter.getLevelR(), 0.0f) << "a missing channel is silence";

    const float* quiet[] = { silence.data(), silence.data() };
    // The level decays by 0.99992 per sample, so 86,000 samples leave 0.99992^86000, about
    // 0.00103, just above the 0.001 floor; the floor is crossed after about 86,340 samples, inside
    // the next block.
    for (int i = 0; i < 86; ++i)
        meter.process (quiet, 2, 1000);
    EXPECT_GT (meter.getLevelL(), 0.001f) << "still above the floor after 86,000 samples";
    EXPECT_LT (meter.getLevelL(), 0.00105f);

    meter.process (quiet, 2, 1000);
    EXPECT_EQ (meter.getLevelL(), 0.0f) << "at or below the floor the level drops to 0";
}

TEST (TrackLevelMeter, FollowsThePerSampleRuleWhateverTheBlockLengthAndAlignment)
{
    // The meter skips and scans in wide steps; over blocks of any length, starting anywhere in
    // memory, it must end where the per-sample rule does.
    const auto rule = [] (const float* samples, int numSamples, float level) {
        // The reference rule: a louder sample sets the level; otherwise the level decays by
        // 0.99992 while it is above 0.001 and drops to 0 once it is at or below that.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto magnitude = std::abs (samples[i]);
            level = magnitude > level ? magnitude : (level > 0.001f ? level * 0.99992f : 0.0f);
        }
        return level;
    };

    // A fixed seed makes the noise and the clicks the same on every run.
    juce::Random random (9);
    std::vector<float> signal (2600);
    const auto shapes = 4;
    for (int shape = 0; shape < shapes; ++shape)
    {
        // Noise, a decaying tone, sparse clicks and silence with a late peak.
        for (size_t i = 0; i < signal.size(); ++i)
        {
            const auto t = (float) i;
            // In shape 3 the one peak, at sample 2400, falls inside the last block, which covers
            // samples 2286 to 2585.
            signal[i] = shape == 0 ? random.nextFloat() * 2.0f - 1.0f
                      : shape == 1 ? std::sin (t * 0.05f) * std::exp (-t / 900.0f)
                      : shape == 2 ? (random.nextInt (97) == 0 ? -random.nextFloat() : 0.0f)
                                   : (i == 2400 ? -0.75f : 0.0f);
        }

        ChoreTimer chores;
        TrackLevelMeter meter (ModelDefaults::createTrack ({}, {}), chores);
        float expected = 0.0f;
        size_t position = 0;
        // The lengths sit on both sides of 32, 64 and 256, and their running sums (1, 8, 39, ...)
        // start most blocks at odd offsets; they add up to 2586, so every block fits in the 2600
        // samples.
        for (int length : { 1, 7, 31, 32, 33, 63, 64, 65, 100, 255, 256, 257, 1024, 3, 95, 300 })
        {
            if (position + (size_t) length > signal.size())
                break;

            const float* channels[] = { signal.data() + position, signal.data() + position };
            meter.process (channels, 2, length);
            expected = rule (signal.data() + position, length, expected);
            position += (size_t) length;

            // The tolerance is relative to the expected level, so an expected 0 needs an exact 0.
            ASSERT_NEAR (meter.getLevelL(), expected, expected * 1.0e-4f) << "shape " << shape << ", block of " << length;
            // Both channels read the same samples, so the two levels must agree exactly.
            ASSERT_EQ (meter.getLevelL(), meter.getLevelR());
        }
    }
}

TEST (TrackLevelMeter, ARestingMeterWakesOnTheFirstNonSilentSampleWherePeaksAre)
{
    // A resting meter skips silent blocks; a single sample anywhere must still be caught.
    const struct
    {
        int position;
        float sample;
    } rows[] = { { 0, 0.5f }, { 255, -0.25f }, { 511, 1.0e-6f } };

    for (const auto& row : rows)
    {
        ChoreTimer chores;
    TrackLevelMeter meter (ModelDefaults::createTrack ({}, {}), chores);
        std::vector<float> block (512, 0.0f);
        const float* channels[] = { block.data(), block.data() };

        // A block of silence leaves the fresh meter resting at 0.
        meter.process (channels, 2, 512);
        EXPECT_EQ (meter.getLevelL(), 0.0f);

        block[(size_t) row.position] = row.sample;
        meter.process (channels, 2, 512);

        // These are the samples after the peak within the same block, each decaying the level
        // once: from position 255 there are 256 of them, leaving 0.25 * 0.99992^256, about 0.2449.
        const auto samplesAfter = 511 - row.position;
        // 1.0e-6 is below the 0.001 floor, yet as the block's last sample it still becomes the
        // level, because it exceeds a level of 0 and no later sample decays it.
        const auto expected = std::abs (row.sample) > 0.001f ? std::abs (row.sample) * std::pow (0.99992f, (float) samplesAfter)
                                                             : (row.position == 511 ? std::abs (row.sample) : 0.0f);
        EXPECT_NEAR (meter.getLevelL(), expected, 1.0e-4f) << "sample at " << row.position;
        EXPECT_EQ (meter.getLevelL(), meter.getLevelR());
    }
}

