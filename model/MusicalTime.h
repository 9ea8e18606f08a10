// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"
#include "model/ElementModels.h"

#include <juce_data_structures/juce_data_structures.h>

// Musical positions are ticks (double), 960 per quarter note. These functions keep no state
// and only load atomics, so both the audio thread and the message thread call them.
namespace MusicalTime
{
constexpr double ticksPerQuarterNote = 960.0;

// The playhead's lock-free mirrors of PLAYHEAD bpm and sampleRate and of its TIME_SIG,
// which every conversion reads (each value once per call). The playhead owns the values
// and hands out one Tempo that refers to them; it must outlive the Tempo.
struct Tempo
{
    const juce::CachedValue<AtomicWrapper<int>>& bpm;
    const juce::CachedValue<AtomicWrapper<double>>& sampleRate;
    const TimeSig& timeSig;
};

// The values every conversion and the playhead's position count use, each read once and
// brought into the range the engine can count in, whatever a file holds: a tempo above
// maxBpm counts as maxBpm, one below 1 as 0 (time stands still); a denominator other than
// 1, 2, 4, 8 or 16 as 4; a sample rate is counted in whole samples per second, and one
// outside [minSampleRate, maxSampleRate] (0 before the device is prepared) as 0, so that
// conversions give 0 rather than infinity or NaN.
constexpr int maxBpm = 300;
// Positions beyond any real song (about two years at the fastest tempo): a file's loop
// markers, event times and counts are kept within it, so that sums and products of them stay
// exact in double and in 64-bit integers.
constexpr double maxTicks = 1.0e12;
// The most repeats a scene's follow action waits for (the editor's range).
constexpr int maxFollowRepeat = 64;
constexpr double minSampleRate = 1000.0;
constexpr double maxSampleRate = 1000000.0;

struct Rate
{
    int bpm = 0;
    int denominator = 4;
    double sampleRate = 0.0;
};
Rate rateOf (const Tempo& tempo) noexcept;

double samplesToSeconds (double samples, const Tempo& tempo);
double secondsToSamples (double seconds, const Tempo& tempo);
double secondsToTicks (double seconds, const Tempo& tempo);
double samplesToTicks (double samples, const Tempo& tempo);
double ticksToSeconds (double ticks, const Tempo& tempo);
double ticksToSamples (double ticks, const Tempo& tempo);

// The largest power of two not above n; 0 for n below 1.
int previousPowerOfTwo (int n);

// Grid index: 0 none, 1 eight bars, 2 four bars, 3 two bars, 4 bar, 5 beat, 6 whole,
// 7 half, 8 quarter, 9 eighth, 10 sixteenth, 11 thirty-second note.
// Every index and time signature gives a positive length: an index outside 0-11, or a
// denominator other than 1, 2, 4, 8 or 16 for the bar and beat grids, gives 1.0; a
// numerator, denominator or tuplet divisor below 1 (missing in a file) counts as its
// default (4, 4 and 2).
double gridLengthTicks (int index, const TimeSig& timeSig);

// The grid indexes that the engine and the controller's blinks use by name.
constexpr int barGrid = 4, beatGrid = 5, quarterNoteGrid = 8;
// The strength that moves a position all the way onto its grid point.
constexpr int fullStrength = 100;

// Move x down, up or to the nearest grid point, by strength percent of the way. Index 0 and
// positions already on the grid stay where they are; a tie goes down. At full strength the
// result is exactly a multiple of the grid length whenever that multiple is a double.
double quantiseDown (int index, double x, const TimeSig& timeSig, int strength);
double quantiseUp (int index, double x, const TimeSig& timeSig, int strength);
double quantiseNearest (int index, double x, const TimeSig& timeSig, int strength);

double quantiseDownToBeat (double x, const TimeSig& timeSig);
double quantiseDownToBar (double x, const TimeSig& timeSig);
double quantiseUpToBeat (double x, const TimeSig& timeSig);
double quantiseUpToBar (double x, const TimeSig& timeSig);
} // namespace MusicalTime
