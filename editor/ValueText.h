// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>

// Knob texts, and the values typed back into them. Typed text is read as the knob shows it;
// text that does not read as a value gives nothing, and the knob keeps its value.
namespace ValueText
{
constexpr double minimumGain = -60.0;

// The gain knobs append their "dB" suffix themselves.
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

// A number that is the whole text, spaces around it allowed: "12", "-3.5", "+4".
inline std::optional<double> number (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return std::nullopt;
    const auto utf8 = t.toStdString();
    char* end = nullptr;
    const double v = std::strtod (utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (v))
        return std::nullopt;
    return v;
}

// "-12", "-12dB", "-12 dB", "-inf" (any case).
inline std::optional<double> parseGain (const juce::String& text)
{
    auto t = text.trim().toLowerCase();
    if (t.endsWith ("db"))
        t = t.dropLastCharacters (2).trimEnd();
    if (t == "-inf" || t == "inf")
        return minimumGain;
    return number (t);
}

// "C", "10L", "L10", "10R", "R10", or a plain number (negative is left), any case.
inline std::optional<double> parsePan (const juce::String& text)
{
    const auto t = text.trim().toUpperCase();
    if (t == "C")
        return 0.0;
    const auto side = [] (juce::juce_wchar c) { return c == 'L' ? -1.0 : c == 'R' ? 1.0 : 0.0; };
    if (t.isNotEmpty() && side (t.getLastCharacter()) != 0.0)
        if (auto v = number (t.dropLastCharacters (1)); v && *v >= 0.0)
            return side (t.getLastCharacter()) * *v;
    if (t.isNotEmpty() && side (t[0]) != 0.0)
        if (auto v = number (t.substring (1)); v && *v >= 0.0)
            return side (t[0]) * *v;
    return number (t);
}
} // namespace ValueText
