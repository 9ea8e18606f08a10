// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

// The shape a stroke of the given width along a circular arc covers, with flat ends (the
// framework's angles, clockwise from twelve o'clock), built directly: the framework's stroking
// walks the flattened arc to find its outline again on every repaint of a turning ring or meter.
inline juce::Path arcBand (juce::Point<float> centre, float radius, float width, float from, float to)
{
    const float outer = radius + width * 0.5f;
    juce::Path p;
    p.addPieSegment (centre.x - outer, centre.y - outer, 2.0f * outer, 2.0f * outer, from, to, (radius - width * 0.5f) / outer);
    return p;
}
