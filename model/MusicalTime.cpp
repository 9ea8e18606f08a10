// SPDX-License-Identifier: GPL-3.0-or-later
#include "MusicalTime.h"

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

// The values are ints in the tree; everything below is computed in double, because integer
// division would truncate (100 bpm / 60 is not 1).
double bpmOf (const Tempo& tempo) noexcept
{
    const auto bpm = load (tempo.bpm);
    return bpm > 0 ? static_cast<double> (bpm) : 0.0;
}

double sampleRateOf (const Tempo& tempo) noexcept
{
    const auto sampleRate = static_cast<double> (tempo.sampleRate.get());
    return sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 0.0;
}

double denominatorOf (const Tempo& tempo) noexcept
{
    return static_cast<double> (orDefault (load (tempo.timeSig.denominator), 4));
}

double ticksToSeconds (double ticks, double bpm, double denominator) noexcept
{
    if (bpm <= 0.0)
        return 0.0;

    return ticks / ticksPerQuarterNote / (4.0 / denominator) / (bpm / 60.0);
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

double samplesToSeconds (double samples, const Tempo& tempo)
{
    const auto sampleRate = sampleRateOf (tempo);
    return sampleRate > 0.0 ? samples / sampleRate : 0.0;
}

double secondsToSamples (double seconds, const Tempo& tempo)
{
    return sampleRateOf (tempo) * seconds;
}

double secondsToTicks (double seconds, const Tempo& tempo)
{
    return (bpmOf (tempo) / 60.0) * seconds * (4.0 / denominatorOf (tempo)) * ticksPerQuarterNote;
}

double samplesToTicks (double samples, const Tempo& tempo)
{
    const auto sampleRate = sampleRateOf (tempo);

    if (sampleRate <= 0.0)
        return 0.0;

    return (bpmOf (tempo) / 60.0) * (samples / sampleRate) * (4.0 / denominatorOf (tempo)) * ticksPerQuarterNote;
}

double ticksToSeconds (double ticks, const Tempo& tempo)
{
    return ticksToSeconds (ticks, bpmOf (tempo), denominatorOf (tempo));
}

double ticksToSamples (double ticks, const Tempo& tempo)
{
    return sampleRateOf (tempo) * ticksToSeconds (ticks, bpmOf (tempo), denominatorOf (tempo));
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

    return x + (grid - remainder) * strength / 100.0;
}

double quantiseNearest (int index, double x, const TimeSig& timeSig, int strength)
{
    const auto down = quantiseDown (index, x, timeSig, strength);
    const auto up = quantiseUp (index, x, timeSig, strength);
    return std::abs (x - up) >= std::abs (x - down) ? down : up;
}

double quantiseDownToBeat (double x, const TimeSig& timeSig) { return quantiseDown (5, x, timeSig, 100); }
double quantiseDownToBar (double x, const TimeSig& timeSig) { return quantiseDown (4, x, timeSig, 100); }
double quantiseUpToBeat (double x, const TimeSig& timeSig) { return quantiseUp (5, x, timeSig, 100); }
double quantiseUpToBar (double x, const TimeSig& timeSig) { return quantiseUp (4, x, timeSig, 100); }
} // namespace MusicalTime
