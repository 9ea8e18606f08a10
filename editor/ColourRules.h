// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

// Colour arithmetic shared by the editor's controls; every channel is truncated, alpha kept.
namespace ColourRules
{
inline juce::Colour scaledRgb (juce::Colour c, float factor)
{
    return juce::Colour ((juce::uint8) (c.getRed() * factor), (juce::uint8) (c.getGreen() * factor),
                         (juce::uint8) (c.getBlue() * factor), c.getAlpha());
}

// An icon's off state when no off colour is given.
inline juce::Colour offFromOn (juce::Colour on) { return scaledRgb (on, 0.71428573f); }

// Arcs and meters of a disabled control.
inline juce::Colour disabled (juce::Colour c) { return scaledRgb (c, 0.625f); }

// The fill of a button background: more saturated with the keyboard focus, half alpha when
// disabled, contrasted while pressed or under the mouse.
inline juce::Colour buttonFill (juce::Colour background, bool focused, bool enabled, bool highlighted, bool down)
{
    auto c = background.withMultipliedSaturation (focused ? 1.3f : 0.9f).withMultipliedAlpha (enabled ? 1.0f : 0.5f);
    if (down || highlighted)
        c = c.contrasting (down ? 0.2f : 0.05f);
    return c;
}
} // namespace ColourRules
