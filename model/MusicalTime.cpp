// SPDX-License-Identifier: GPL-3.0-or-later
#include "MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace MusicalTime
{
namespace
{
int load (const juce::CachedValue<AtomicWrapper<int>>& value) noexcept
{
    return static_cast<int> (value.get());
}

int orDefault (int value, int fallback) noexcept
{
    return value >= 1 ? value : fallback;
}

// Ticks per quarter note over seconds per minute: a tick count is
// samples x bpm x 64 / (denominator x sampleRate), one product over another, with a single
// rounding, so that a position that is a whole number of ticks comes out as exactly that.
constexpr double ticksPerMinutePerBpm = 4.0 * ticksPerQuarterNote / 60.0;

double ticksPerSecond (const Rate& rate) noexcept
{
    return static_cast<double> (rate.bpm) * ticksPerMinutePerBpm / static_cast<double> (rate.denominator);
}

// Indexes 7-11: each level halves the level above it in integer arithmetic, then applies its
// tuplet divisor (p(d) / d). 64-bit intermediates give the 32-bit results wherever those do
// not overflow, and stay defined for the huge divisors that a damaged file may carry.
double noteLengthTicks (int index, const TimeSig& timeSig) noexcept
{
    const juce::CachedValue<AtomicWrapper<int>>* divisors[] = { &timeSig.halfNoteTup, &timeSig.quarterNoteTup,
                                                                 &timeSig.eighthNoteTup, &timeSig.sixteenthNoteTup,
                                                                 &timeSig.thirtySecondNoteTup };
    std::int64_t length = 3840;

    for (int level = 7; level <= index; ++level)
    {
        const auto divisor = orDefault (load (*divisors[level - 7]), 2);
        length = (length / 2) * previousPowerOfTwo (divisor) / divisor;
    }

    return static_cast<double> (length);
}
} // namespace

Rate rateOf (const Tempo& tempo) noexcept
{
    Rate rate;
    const auto bpm = load (tempo.bpm);
    rate.bpm = bpm < 1 ? 0 : std::min (bpm, maxBpm);

    switch (const auto denominator = load (tempo.timeSig.denominator))
    {
        case 1: case 2: case 4: case 8: case 16: rate.denominator = denominator; break;
        default: rate.denominator = 4; break;
    }

    const auto sampleRate = std::round (static_cast<double> (tempo.sampleRate.get()));
    rate.sampleRate = sampleRate >= minSampleRate && sampleRate <= maxSampleRate ? sampleRate : 0.0;
    return rate;
}

double samplesToSeconds (double samples, const Tempo& tempo)
{
    const auto sampleRate = rateOf (tempo).sampleRate;
    return sampleRate > 0.0 ? samples / sampleRate : 0.0;
}

double secondsToSamples (double seconds, const Tempo& tempo)
{
    return rateOf (tempo).sampleRate * seconds;
}

double secondsToTicks (double seconds, const Tempo& tempo)
{
    return seconds * ticksPerSecond (rateOf (tempo));
}

double samplesToTicks (double samples, const Tempo& tempo)
{
    const auto rate = rateOf (tempo);
    if (rate.sampleRate <= 0.0)
        return 0.0;

    return samples * static_cast<double> (rate.bpm) * ticksPerMinutePerBpm
           / (static_cast<double> (rate.denominator) * rate.sampleRate);
}

double ticksToSeconds (double ticks, const Tempo& tempo)
{
    const auto rate = rateOf (tempo);
    return rate.bpm > 0 ? ticks / ticksPerSecond (rate) : 0.0;
}

double ticksToSamples (double ticks, const Tempo& tempo)
{
    const auto rate = rateOf (tempo);
    if (rate.bpm <= 0)
        return 0.0;

    return ticks * static_cast<double> (rate.denominator) * rate.sampleRate
           / (static_cast<double> (rate.bpm) * ticksPerMinutePerBpm);
}

int previousPowerOfTwo (int n)
{
    if (n < 1)
        return 0;

    auto bits = static_cast<std::uint32_t> (n);
    bits |= bits >> 1;
    bits |= bits >> 2;
    bits |= bits >> 4;
    bits |= bits >> 8;
    bits |= bits >> 16;
    return static_cast<int> (bits - (bits >> 1));
}

double gridLengthTicks (int index, const TimeSig& timeSig)
{
    if (index <= 0 || index > 11)
        return 1.0;

    if (index >= 7)
        return noteLengthTicks (index, timeSig);

    if (index == 6)
        return 3840.0;

    const auto numerator = orDefault (load (timeSig.numerator), 4);
    const auto denominator = orDefault (load (timeSig.denominator), 4);
    int beatIndex = 0;

    switch (denominator)
    {
        case 1:  beatIndex = 6; break;
        case 2:  beatIndex = 7; break;
        case 4:  beatIndex = 8; break;
        case 8:  beatIndex = 9; break;
        case 16: beatIndex = 10; break;
        default: return 1.0;
    }

    const auto beat = beatIndex == 6 ? 3840.0 : noteLengthTicks (beatIndex, timeSig);

    if (index == 5)
        return beat;

    const auto bar = beat * numerator;

    switch (index)
    {
        case 1:  return 8.0 * bar;
        case 2:  return 4.0 * bar;
        case 3:  return 2.0 * bar;
        default: return bar;
    }
}

double quantiseDown (int index, double x, const TimeSig& timeSig, int strength)
{
    if (index == 0)
        return x;

    const auto grid = gridLengthTicks (index, timeSig);
    const auto remainder = std::fmod (x, grid);

    if (remainder == 0.0)
        return x;

    if (x < 0.0)
        return -quantiseUp (index, -x, timeSig, strength);

    // x - remainder is the grid point itself, exactly; scaling by 100 / 100 would not be.
    if (strength == 100)
        return x - remainder;

    return x - remainder * strength / 100.0;
}

double quantiseUp (int index, double x, const TimeSig& timeSig, int strength)
{
    if (index == 0)
        return x;

    const auto grid = gridLengthTicks (index, timeSig);
    const auto remainder = std::fmod (x, grid);

    if (remainder == 0.0)
        return x;

    if (x < 0.0)
        return -quantiseDown (index, -x, timeSig, strength);

    // From the grid point below, which x - remainder gives exactly: x + (grid - remainder)
    // rounds twice and can land a hair past the grid point.
    if (strength == 100)
        return (x - remainder) + grid;

    return x + (grid - remainder) * strength / 100.0;
}

double quantiseNearest (int index, double x, const TimeSig& timeSig, int strength)
{
    const auto down = quantiseDown (index, x, timeSig, strength);
    const auto up = quantiseUp (index, x, timeSig, strength);
    return std::abs (x - up) >= std::abs (x - down) ? down : up;
}

double quantiseDownToBeat (double x, const TimeSig& timeSig) { return quantiseDown (beatGrid, x, timeSig, fullStrength); }
double quantiseDownToBar (double x, const TimeSig& timeSig) { return quantiseDown (barGrid, x, timeSig, fullStrength); }
double quantiseUpToBeat (double x, const TimeSig& timeSig) { return quantiseUp (beatGrid, x, timeSig, fullStrength); }
double quantiseUpToBar (double x, const TimeSig& timeSig) { return quantiseUp (barGrid, x, timeSig, fullStrength); }
} // namespace MusicalTime
