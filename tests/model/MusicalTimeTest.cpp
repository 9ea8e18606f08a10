// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MusicalTime.h"

#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// A PLAYHEAD with the mirrors that the playhead binds, and the Tempo over them.
struct Transport
{
    // Tempo is built before this body binds the mirrors to the playhead, so the conversion tests
    // expect the tempo to see these bindings anyway and to follow the tree's later changes.
    Transport()
    {
        bpm.referTo (playhead, ModelIds::bpm, nullptr);
        sampleRate.referTo (playhead, ModelIds::sampleRate, nullptr);
    }

    // Writes bpm and sample rate on the playhead and the meter on its TIME_SIG child; conversions
    // then pick the values up through the mirrors and the TimeSig, with no call on the Tempo.
    void set (int newBpm, double newSampleRate, int numerator, int denominator)
    {
        playhead.setProperty (ModelIds::bpm, newBpm, nullptr);
        playhead.setProperty (ModelIds::sampleRate, newSampleRate, nullptr);
        timeSigNode.setProperty (ModelIds::numerator, numerator, nullptr);
        timeSigNode.setProperty (ModelIds::denominator, denominator, nullptr);
    }

    // Declaration order is initialisation order: the playhead must exist before its TIME_SIG child
    // is looked up, and bpm, sampleRate and timeSig before the Tempo that takes them.
    juce::ValueTree playhead { ModelDefaults::createPlayhead() };
    // A ValueTree handle shares its node, so writes through timeSigNode change the TIME_SIG inside
    // the playhead.
    juce::ValueTree timeSigNode { playhead.getChildWithName (ModelIds::TIME_SIG) };
    juce::CachedValue<AtomicWrapper<int>> bpm;
    juce::CachedValue<AtomicWrapper<double>> sampleRate;
    TimeSig timeSig { timeSigNode };
    MusicalTime::Tempo tempo { bpm, sampleRate, timeSig };
};

// Plain values for one TIME_SIG node: 4/4 with a divisor of 2 at every note level, which halves
// each level into the next.
struct Signature
{
    int numerator = 4, denominator = 4;
    // Per-level tuplet divisors: 2 is plain halving, 3 gives triplets and 7 septuplets in the grid
    // tests.
    int half = 2, quarter = 2, eighth = 2, sixteenth = 2, thirtySecond = 2;

    // Starts from a fresh default TIME_SIG and overwrites all seven properties, so nothing of the
    // default values survives into the node.
    juce::ValueTree node() const
    {
        auto t = ModelDefaults::createTimeSig();
        t.setProperty (ModelIds::numerator, numerator, nullptr);
        t.setProperty (ModelIds::denominator, denominator, nullptr);
        t.setProperty (ModelIds::halfNoteTup, half, nullptr);
        t.setProperty (ModelIds::quarterNoteTup, quarter, nullptr);
        t.setProperty (ModelIds::eighthNoteTup, eighth, nullptr);
        t.setProperty (ModelIds::sixteenthNoteTup, sixteenth, nullptr);
        t.setProperty (ModelIds::thirtySecondNoteTup, thirtySecond, nullptr);
        return t;
    }
};

Signature fourFour() { return {}; }
Signature sig (int n, int d) { Signature s; s.numerator = n; s.denominator = d; return s; }
} // namespace

// Grid index 0 is no grid, 1 to 4 are eight, four, two and one bars, 5 is the beat and 6 to 11 run
// whole to thirty-second. In 4/4 a quarter is 960 ticks, so a bar is 3840 and eight bars 30720. In
// 6/8 the beat is an eighth, 480, and the bar 6 × 480 = 2880; in 7/16 a bar is 7 × 240 = 1680.
TEST (MusicalTime, GridLengths)
{
    auto halfTriplet = fourFour();
    halfTriplet.half = 3;
    auto quarterTriplet = fourFour();
    quarterTriplet.quarter = 3;
    auto septuplet = fourFour();
    septuplet.eighth = 7;

    // One row: a label, the signature, the grid index and the exact tick length expected.
    const struct
    {
        const char* what;
        Signature signature;
        int index;
        double ticks;
    } rows[] = {
        { "4/4 none", fourFour(), 0, 1.0 },
        { "4/4 eight bars", fourFour(), 1, 30720.0 },
        { "4/4 four bars", fourFour(), 2, 15360.0 },
        { "4/4 two bars", fourFour(), 3, 7680.0 },
        { "4/4 bar", fourFour(), 4, 3840.0 },
        { "4/4 beat", fourFour(), 5, 960.0 },
        { "4/4 whole", fourFour(), 6, 3840.0 },
        { "4/4 half", fourFour(), 7, 1920.0 },
        { "4/4 quarter", fourFour(), 8, 960.0 },
        { "4/4 eighth", fourFour(), 9, 480.0 },
        { "4/4 sixteenth", fourFour(), 10, 240.0 },
        { "4/4 thirty-second", fourFour(), 11, 120.0 },
        { "6/8 beat", sig (6, 8), 5, 480.0 },
        { "6/8 bar", sig (6, 8), 4, 2880.0 },
        { "3/2 beat", sig (3, 2), 5, 1920.0 },
        { "3/2 bar", sig (3, 2), 4, 5760.0 },
        { "5/1 beat", sig (5, 1), 5, 3840.0 },
        { "7/16 bar", sig (7, 16), 4, 1680.0 },
        { "7/16 eight bars", sig (7, 16), 1, 13440.0 },
        // A divisor at one level shortens every finer level.
        { "half triplets: half", halfTriplet, 7, 1280.0 },
        { "half triplets: quarter", halfTriplet, 8, 640.0 },
        { "half triplets: eighth", halfTriplet, 9, 320.0 },
        { "half triplets: sixteenth", halfTriplet, 10, 160.0 },
        { "half triplets: thirty-second", halfTriplet, 11, 80.0 },
        { "quarter triplets: half", quarterTriplet, 7, 1920.0 },
        { "quarter triplets: quarter", quarterTriplet, 8, 640.0 },
        { "quarter triplets: thirty-second", quarterTriplet, 11, 80.0 },
        { "quarter triplets: beat of 4/4", quarterTriplet, 5, 640.0 },
        { "quarter triplets: bar of 4/4", quarterTriplet, 4, 2560.0 },
        // Integer chain, truncating: (960 / 2) * 4 / 7 = 274, (274 / 2) * 2 / 2 = 137, (137 / 2) * 2 / 2 = 68.
        { "eighth septuplets: eighth", septuplet, 9, 274.0 },
        { "eighth septuplets: sixteenth", septuplet, 10, 137.0 },
        { "eighth septuplets: thirty-second", septuplet, 11, 68.0 },
        // No caller produces these; they must stay finite and positive.
        { "index below range", fourFour(), -1, 1.0 },
        { "index above range", fourFour(), 12, 1.0 },
        { "3/3 beat", sig (3, 3), 5, 1.0 },
        { "3/3 bar", sig (3, 3), 4, 1.0 },
        { "3/3 half note", sig (3, 3), 7, 1920.0 },
    };

    // Each row gets its own TimeSig over a freshly built node, so no row's signature leaks into
    // the next; every expected length is a whole number, so exact equality is used.
    for (const auto& row : rows)
    {
        const TimeSig timeSig (row.signature.node());
        EXPECT_EQ (MusicalTime::gridLengthTicks (row.index, timeSig), row.ticks) << row.what;
    }
}

// A file may carry a zero or missing denominator, numerator or tuplet divisor: the audio
// thread must not divide by zero, and the defaults apply.
TEST (MusicalTime, DamagedTimeSignaturesFallBackToDefaults)
{
    // Every meter and tuplet property set to 0 on a bare TIME_SIG node.
    juce::ValueTree zeros (ModelIds::TIME_SIG);
    for (auto id : { ModelIds::numerator, ModelIds::denominator, ModelIds::halfNoteTup, ModelIds::quarterNoteTup,
                     ModelIds::eighthNoteTup, ModelIds::sixteenthNoteTup, ModelIds::thirtySecondNoteTup })
        zeros.setProperty (id, 0, nullptr);

    // Round-trips the node through its binary form, so the zeros arrive as they would from a saved
    // project.
    juce::MemoryOutputStream out;
    zeros.writeToStream (out);
    const auto fromFile = juce::ValueTree::readFromData (out.getData(), out.getDataSize());

    // A negative denominator and a negative divisor at the sixteenth level.
    auto negative = fourFour();
    negative.denominator = -4;
    negative.sixteenth = -3;

    // A half-note divisor of INT_MAX, checked on its own after the loop.
    auto huge = fourFour();
    huge.half = INT_MAX;

    const struct
    {
        const char* what;
        juce::ValueTree node;
    } signatures[] = {
        { "zeros read from a file", fromFile },
        { "no properties at all", juce::ValueTree (ModelIds::TIME_SIG) },
        { "negative values", negative.node() },
    };

    // The 4/4 lengths of GridLengths at indices 0 to 11, which every damaged signature here must
    // give.
    const double defaults[] = { 1.0, 30720.0, 15360.0, 7680.0, 3840.0, 960.0, 3840.0, 1920.0, 960.0, 480.0, 240.0, 120.0 };

    for (const auto& s : signatures)
    {
        const TimeSig timeSig (s.node);
        for (int index = 0; index < 12; ++index)
            EXPECT_EQ (MusicalTime::gridLengthTicks (index, timeSig), defaults[index]) << s.what << ", index " << index;

        // Only finiteness is required for the bar shorthand on a damaged signature.
        const auto q = MusicalTime::quantiseDownToBar (5000.0, timeSig);
        EXPECT_TRUE (std::isfinite (q)) << s.what;
    }

    // A divisor near the int range stays defined and positive at every level.
    const TimeSig hugeSig (huge.node());
    // Indices 7 to 11 are half to thirty-second, the levels at and below the huge half divisor;
    // each must stay above 0 and at most the ordinary half length.
    for (int index = 7; index < 12; ++index)
    {
        const auto length = MusicalTime::gridLengthTicks (index, hugeSig);
        EXPECT_GT (length, 0.0) << index;
        EXPECT_LE (length, 1920.0) << index;
    }
}

// In 4/4 index 8 is the quarter (960), 4 the bar (3840) and 2 four bars (15360). Strength is the
// percentage of the way moved from x to the grid line: up from 1000 at 50 gives 1000 + (1920 −
// 1000) × 0.5 = 1460, down gives 1000 − 40 × 0.5 = 980. A tie at 1440, midway between 960 and
// 1920, goes down.
TEST (MusicalTime, Quantise)
{
    const TimeSig timeSig (fourFour().node());
    using Fn = double (*) (int, double, const TimeSig&, int);

    const struct
    {
        const char* what;
        Fn fn;
        int index;
        double x;
        int strength;
        double expected;
    } rows[] = {
        { "down", MusicalTime::quantiseDown, 8, 1000.0, 100, 960.0 },
        { "up", MusicalTime::quantiseUp, 8, 1000.0, 100, 1920.0 },
        { "up at half strength", MusicalTime::quantiseUp, 8, 1000.0, 50, 1460.0 },
        { "down at half strength", MusicalTime::quantiseDown, 8, 1000.0, 50, 980.0 },
        { "down at zero strength", MusicalTime::quantiseDown, 8, 1000.0, 0, 1000.0 },
        { "nearest tie goes down", MusicalTime::quantiseNearest, 8, 1440.0, 100, 960.0 },
        { "nearest up", MusicalTime::quantiseNearest, 8, 1441.0, 100, 1920.0 },
        { "nearest down", MusicalTime::quantiseNearest, 8, 1000.0, 100, 960.0 },
        { "down negative", MusicalTime::quantiseDown, 8, -100.0, 100, -960.0 },
        { "up negative", MusicalTime::quantiseUp, 8, -100.0, 100, 0.0 },
        { "down to bar", MusicalTime::quantiseDown, 4, 5000.0, 100, 3840.0 },
        { "up to bar", MusicalTime::quantiseUp, 4, 5000.0, 100, 7680.0 },
        { "up on a bar line stays", MusicalTime::quantiseUp, 4, 7680.0, 100, 7680.0 },
        { "up to four bars", MusicalTime::quantiseUp, 2, 1.0, 100, 15360.0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.fn (row.index, row.x, timeSig, row.strength), row.expected) << row.what;

    // quantiseUp of -100 is a negative zero.
    EXPECT_TRUE (std::signbit (MusicalTime::quantiseUp (8, -100.0, timeSig, 100)));

    // The beat and bar shorthands, in 6/8.
    const TimeSig sixEight (sig (6, 8).node());
    // The 6/8 beat is 480 and its bar 2880: 1000 lies between 960 and 1440, and 3000 between 2880
    // and 5760.
    EXPECT_EQ (MusicalTime::quantiseDownToBeat (1000.0, sixEight), 960.0);
    EXPECT_EQ (MusicalTime::quantiseUpToBeat (1000.0, sixEight), 1440.0);
    EXPECT_EQ (MusicalTime::quantiseDownToBar (3000.0, sixEight), 2880.0);
    EXPECT_EQ (MusicalTime::quantiseUpToBar (3000.0, sixEight), 5760.0);
}

// Every whole multiple of a grid length, negative and zero included, is a fixed point of all three
// quantisers at any strength, and index 0 returns x unchanged; 3/4 puts bar and beat lengths off
// the 4/4 values.
TEST (MusicalTime, PositionsOnTheGridAndIndexZeroNeverMove)
{
    const TimeSig timeSig (sig (3, 4).node());
    using Fn = double (*) (int, double, const TimeSig&, int);
    const Fn fns[] = { MusicalTime::quantiseDown, MusicalTime::quantiseUp, MusicalTime::quantiseNearest };

    for (auto fn : fns)
    {
        for (int index = 1; index < 12; ++index)
        {
            // The grid comes from gridLengthTicks itself, so the check holds whatever lengths 3/4
            // gives.
            const auto grid = MusicalTime::gridLengthTicks (index, timeSig);
            for (double k : { -3.0, 0.0, 1.0, 7.0 })
                for (int strength : { 0, 50, 100 })
                    EXPECT_EQ (fn (index, k * grid, timeSig, strength), k * grid) << index << " " << k;
        }

        for (double x : { -1234.5, 0.0, 0.25, 1000.0, 99999.0 })
            for (int strength : { 0, 37, 100 })
                EXPECT_EQ (fn (0, x, timeSig, strength), x);
    }
}

// The largest power of two not above n, and 0 for every n up to 0; for INT_MAX that is 2^30, the
// largest power of two an int holds.
TEST (MusicalTime, PreviousPowerOfTwo)
{
    const struct
    {
        int n, expected;
    } rows[] = { { INT_MIN, 0 }, { -5, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 5, 4 }, { 64, 64 }, { 65, 64 },
                 { (1 << 30) - 1, 1 << 29 }, { 1 << 30, 1 << 30 }, { INT_MAX, 1 << 30 } };

    for (const auto& row : rows)
        EXPECT_EQ (MusicalTime::previousPowerOfTwo (row.n), row.expected) << row.n;
}

// The tempo counts beats of the denominator at 960 ticks per quarter. At 120 bpm in 4/4 that is 2
// × 960 = 1920 ticks a second, at 100 bpm 100 / 60 × 960 = 1600; in 6/8 at 120 it is 2 × 480 =
// 960, so a 2880-tick bar lasts 3 s. A 480-sample block at 48 kHz is 0.01 s, or 19.2 ticks. With a
// sample rate of 0 sample conversions give 0, while ticks to seconds does not need the rate and
// stays 2.
TEST (MusicalTime, Conversions)
{
    using Fn = double (*) (double, const MusicalTime::Tempo&);

    const struct
    {
        const char* what;
        int bpm;
        double sampleRate;
        int numerator, denominator;
        Fn fn;
        double argument;
        double expected;
    } rows[] = {
        { "one second of samples in ticks", 120, 44100.0, 4, 4, MusicalTime::samplesToTicks, 44100.0, 1920.0 },
        // bpm / 60 must not be an integer division: 100 / 60 is not 1.
        { "100 bpm, samples to ticks", 100, 44100.0, 4, 4, MusicalTime::samplesToTicks, 44100.0, 1600.0 },
        { "100 bpm, seconds to ticks", 100, 44100.0, 4, 4, MusicalTime::secondsToTicks, 1.0, 1600.0 },
        { "100 bpm, ticks to seconds", 100, 44100.0, 4, 4, MusicalTime::ticksToSeconds, 1600.0, 1.0 },
        { "100 bpm, ticks to samples", 100, 44100.0, 4, 4, MusicalTime::ticksToSamples, 1600.0, 44100.0 },
        // The tempo counts beats of the denominator: 4 / 8 is not 0.
        { "6/8, one second in ticks", 120, 48000.0, 6, 8, MusicalTime::secondsToTicks, 1.0, 960.0 },
        { "6/8 bar in seconds", 120, 48000.0, 6, 8, MusicalTime::ticksToSeconds, 2880.0, 3.0 },
        { "4/4 bar in seconds", 120, 48000.0, 4, 4, MusicalTime::ticksToSeconds, 3840.0, 2.0 },
        { "3/2, one second in ticks", 120, 48000.0, 3, 2, MusicalTime::secondsToTicks, 1.0, 3840.0 },
        { "block of 480 samples", 120, 48000.0, 4, 4, MusicalTime::samplesToTicks, 480.0, 19.2 },
        { "40 ticks in samples", 120, 48000.0, 4, 4, MusicalTime::ticksToSamples, 40.0, 1000.0 },
        { "samples to seconds", 120, 48000.0, 4, 4, MusicalTime::samplesToSeconds, 24000.0, 0.5 },
        { "seconds to samples", 120, 48000.0, 4, 4, MusicalTime::secondsToSamples, 0.5, 24000.0 },
        // Before the device is prepared the sample rate is 0: no infinity, no NaN.
        { "rate 0, samples to ticks", 120, 0.0, 4, 4, MusicalTime::samplesToTicks, 480.0, 0.0 },
        { "rate 0, samples to seconds", 120, 0.0, 4, 4, MusicalTime::samplesToSeconds, 480.0, 0.0 },
        { "rate 0, ticks to samples", 120, 0.0, 4, 4, MusicalTime::ticksToSamples, 960.0, 0.0 },
        { "rate 0, seconds to samples", 120, 0.0, 4, 4, MusicalTime::secondsToSamples, 1.0, 0.0 },
        { "rate 0, ticks to seconds", 120, 0.0, 4, 4, MusicalTime::ticksToSeconds, 3840.0, 2.0 },
        // A tempo of 0 from a damaged file.
        { "tempo 0, ticks to seconds", 0, 48000.0, 4, 4, MusicalTime::ticksToSeconds, 960.0, 0.0 },
        { "tempo 0, ticks to samples", 0, 48000.0, 4, 4, MusicalTime::ticksToSamples, 960.0, 0.0 },
        { "tempo 0, samples to ticks", 0, 48000.0, 4, 4, MusicalTime::samplesToTicks, 480.0, 0.0 },
        // A denominator of 0 counts as 4.
        { "denominator 0, seconds to ticks", 120, 48000.0, 4, 0, MusicalTime::secondsToTicks, 1.0, 1920.0 },
        { "denominator 0, ticks to seconds", 120, 48000.0, 4, 0, MusicalTime::ticksToSeconds, 1920.0, 1.0 },
    };

    // One transport serves every row; set rewrites all four values each time, so no row depends on
    // the one before.
    Transport transport;

    for (const auto& row : rows)
    {
        transport.set (row.bpm, row.sampleRate, row.numerator, row.denominator);
        const auto result = row.fn (row.argument, transport.tempo);
        // Finiteness is checked on its own so that an infinity or NaN is reported with the row's
        // label.
        EXPECT_TRUE (std::isfinite (result)) << row.what;
        EXPECT_NEAR (result, row.expected, 1e-9) << row.what;
    }
}

// Conversions read the current tree values: halving bpm halves ticks to 960, an eighth-note beat
// halves them again to 480, and doubling the sample rate halves ticks per sample to 240.
TEST (MusicalTime, ConversionsFollowTheTreeThroughTheMirrors)
{
    Transport transport;
    transport.set (120, 44100.0, 4, 4);
    EXPECT_DOUBLE_EQ (MusicalTime::samplesToTicks (44100.0, transport.tempo), 1920.0);

    transport.playhead.setProperty (ModelIds::bpm, 60, nullptr);
    EXPECT_DOUBLE_EQ (MusicalTime::samplesToTicks (44100.0, transport.tempo), 960.0);

    transport.timeSigNode.setProperty (ModelIds::denominator, 8, nullptr);
    EXPECT_DOUBLE_EQ (MusicalTime::samplesToTicks (44100.0, transport.tempo), 480.0);

    transport.playhead.setProperty (ModelIds::sampleRate, 88200.0, nullptr);
    EXPECT_DOUBLE_EQ (MusicalTime::samplesToTicks (44100.0, transport.tempo), 240.0);
}

// The audio thread reads while the message thread changes tempo and time signature: every
// read sees one of the values that were written, never a torn or intermediate one.
TEST (MusicalTime, ReadsOnAnotherThreadWhileTheTreeChanges)
{
    // Starts at 4/4 and 120 bpm, one of the two states the writer alternates between.
    Transport transport;
    transport.set (120, 48000.0, 4, 4);

    // Atomics so both threads share the stop flag and the miss count without a data race.
    std::atomic<bool> stop { false };
    std::atomic<int> unexpected { 0 };

    // The reader accepts a bar of 3840 (4/4) or 2880 (3/4) and 1920 or 1600 ticks a second (120 or
    // 100 bpm); the two checks are independent, so a mixed meter and tempo between the writer's
    // two writes still passes.
    std::thread audio ([&] {
        while (! stop)
        {
            const auto bar = MusicalTime::gridLengthTicks (4, transport.timeSig);
            const auto ticks = MusicalTime::samplesToTicks (48000.0, transport.tempo);
            if (bar != 3840.0 && bar != 2880.0)
                ++unexpected;
            if (ticks != 1920.0 && ticks != 1600.0)
                ++unexpected;
        }
    });

    // 2000 alternations on the calling thread, each writing numerator and bpm separately.
    for (int i = 0; i < 2000; ++i)
    {
        transport.timeSigNode.setProperty (ModelIds::numerator, i % 2 == 0 ? 3 : 4, nullptr);
        transport.playhead.setProperty (ModelIds::bpm, i % 2 == 0 ? 100 : 120, nullptr);
    }

    // The reader must be joined before the count is read.
    stop = true;
    audio.join();
    EXPECT_EQ (unexpected.load(), 0);
}
