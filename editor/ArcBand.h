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

// The pixels a band between the two angles (either order) can touch, its anti-aliasing included:
// what a ring or meter repaints when its end moves between them.
inline juce::Rectangle<int> arcBandBounds (juce::Point<float> centre, float radius, float width, float from, float to)
{
    const float lo = juce::jmin (from, to), hi = juce::jmax (from, to);
    const float outer = radius + width * 0.5f + 1.0f, inner = radius - width * 0.5f - 1.0f;
    auto first = centre.getPointOnCircumference (outer, lo);
    float left = first.x, right = first.x, top = first.y, bottom = first.y;
    const auto include = [&] (juce::Point<float> p)
    {
        left = juce::jmin (left, p.x);
        right = juce::jmax (right, p.x);
        top = juce::jmin (top, p.y);
        bottom = juce::jmax (bottom, p.y);
    };
    for (const float r : { outer, inner })
    {
        include (centre.getPointOnCircumference (r, lo));
        include (centre.getPointOnCircumference (r, hi));
    }
    // Where the arc passes the top, bottom or a side, it reaches furthest out.
    const float quarter = juce::MathConstants<float>::halfPi;
    for (float q = std::ceil (lo / quarter) * quarter; q < hi; q += quarter)
        include (centre.getPointOnCircumference (outer, q));
    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom).getSmallestIntegerContainer().expanded (1);
}

// The lowest and highest value an arc has been drawn at, or asked to be, since its last repaint
// request: the next request covers the band between them and the new value, so no pixel that
// any paint in between drew is left behind. Message thread only.
struct ArcSpan
{
    double lo = 0.0, hi = 0.0;

    void reset (double v) noexcept { lo = hi = v; }
    void include (double v) noexcept
    {
        lo = juce::jmin (lo, v);
        hi = juce::jmax (hi, v);
    }
};
