// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The angle between the vertices of a band: the framework's own step for arcs.
constexpr float arcBandStep = 0.05f;

// The shape a stroke of the given width along a circular arc covers, with flat ends (the
// framework's angles, clockwise from twelve o'clock), built directly: the framework's stroking
// walks the flattened arc to find its outline again on every repaint of a turning ring or meter.
// Both edges step from `from`, so a band that grows or shrinks covers the pixels of the part it
// keeps exactly as before: a meter repaints only where its arc changed.
inline juce::Path arcBand (juce::Point<float> centre, float radius, float width, float from, float to,
                           int firstStep = 0, int lastStep = -1)
{
    constexpr float step = arcBandStep;
    const float outer = radius + width * 0.5f, inner = radius - width * 0.5f;
    const float direction = to >= from ? step : -step;
    const int steps = (int) std::ceil (std::abs (to - from) / step);
    const auto angle = [&] (int k) { return k >= steps ? to : from + (float) k * direction; };
    const int first = juce::jlimit (0, steps, firstStep), last = lastStep < 0 ? steps : juce::jlimit (first, steps, lastStep);

    juce::Path p;
    p.startNewSubPath (centre.getPointOnCircumference (outer, angle (first)));
    for (int k = first + 1; k <= last; ++k)
        p.lineTo (centre.getPointOnCircumference (outer, angle (k)));
    for (int k = last; k >= first; --k)
        p.lineTo (centre.getPointOnCircumference (inner, angle (k)));
    p.closeSubPath();
    return p;
}

// The part of arcBand that can reach into `area` (in the same coordinates): a repaint of a few
// pixels at a meter's end builds the edges of a few steps of the arc, not of all of it. Its
// vertices are the whole band's, and its cut ends lie outside the area, so inside the area it
// covers every pixel exactly as the whole band does.
inline juce::Path arcBandWithin (juce::Point<float> centre, float radius, float width, float from, float to,
                                 juce::Rectangle<float> area)
{
    constexpr float step = arcBandStep;
    if (area.expanded (2.0f).contains (centre))
        return arcBand (centre, radius, width, from, to);
    // The angles the area spans, seen from the centre (less than half a turn, the centre lying
    // outside it).
    const float twoPi = juce::MathConstants<float>::twoPi;
    const auto angleOf = [&] (juce::Point<float> p) { return std::atan2 (p.x - centre.x, centre.y - p.y); };
    const float middle = angleOf (area.getCentre());
    float lo = 0.0f, hi = 0.0f;
    for (const auto corner : { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
    {
        const float d = std::remainder (angleOf (corner) - middle, twoPi);
        lo = juce::jmin (lo, d);
        hi = juce::jmax (hi, d);
    }
    // The band's steps, counted from `from`, whose stretch can meet the area at some turn.
    const float bandLo = juce::jmin (from, to), bandHi = juce::jmax (from, to);
    int first = -1, last = -1, meetings = 0;
    for (int turn = -2; turn <= 2; ++turn)
    {
        const float a = middle + lo + (float) turn * twoPi, b = middle + hi + (float) turn * twoPi;
        if (b < bandLo || a > bandHi)
            continue;
        ++meetings;
        // In steps along the band, two steps of margin each side (a step is less than a pixel
        // at a small ring's inner edge).
        const float sa = (to >= from ? a - from : from - b) / step, sb = (to >= from ? b - from : from - a) / step;
        first = (int) std::floor (sa) - 2;
        last = (int) std::ceil (sb) + 2;
    }
    if (meetings == 0)
        return {};
    if (meetings > 1)
        return arcBand (centre, radius, width, from, to);
    return arcBand (centre, radius, width, from, to, juce::jmax (0, first), last);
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
