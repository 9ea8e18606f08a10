// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The shape a stroke of the given width along a circular arc covers, with flat ends (the
// framework's angles, clockwise from twelve o'clock), built directly: the framework's stroking
// walks the flattened arc to find its outline again on every repaint of a turning ring or meter.
// Both edges step from `from`, so a band that grows or shrinks covers the pixels of the part it
// keeps exactly as before: a meter repaints only where its arc changed.
inline juce::Path arcBand (juce::Point<float> centre, float radius, float width, float from, float to)
{
    constexpr float step = 0.05f; // the framework's own step for arcs
    const float outer = radius + width * 0.5f, inner = radius - width * 0.5f;
    const float direction = to >= from ? step : -step;
    const int steps = (int) std::ceil (std::abs (to - from) / step);
    const auto angle = [&] (int k) { return k >= steps ? to : from + (float) k * direction; };

    juce::Path p;
    p.startNewSubPath (centre.getPointOnCircumference (outer, from));
    for (int k = 1; k <= steps; ++k)
        p.lineTo (centre.getPointOnCircumference (outer, angle (k)));
    for (int k = steps; k >= 0; --k)
        p.lineTo (centre.getPointOnCircumference (inner, angle (k)));
    p.closeSubPath();
    return p;
}
