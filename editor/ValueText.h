// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Knob texts. The gain knobs append their "dB" suffix themselves.
namespace ValueText
{
constexpr double minimumGain = -60.0;

inline juce::String gain (double v)
{
    return v == minimumGain ? juce::String ("-inf") : juce::String (v);
}

inline juce::String pan (double v)
{
    if (v == 0.0)
        return "C";
    return juce::String (std::abs (v)) + (v < 0.0 ? "L" : "R");
}
} // namespace ValueText
