// SPDX-License-Identifier: GPL-3.0-or-later
#include "RingTicker.h"

#include "ArcBand.h"

#include "model/Constants.h"

#include <algorithm>
#include <cmath>

// The chore's callback is tick, which advances every joined ring.
RingTicker::RingTicker (ChoreTimer& chores) : chore (chores, [this] { tick(); }) {}

void RingTicker::join (Ring& r)
{
    // A ring already in the list is not added again, so it advances only once per tick.
    if (std::find (rings.begin(), rings.end(), &r) != rings.end())
        return;
    rings.push_back (&r);
    // The first ring to join starts the chore, which runs every everyTicks periods of the timer:
    // intervalMs divided by ChoreTimer::periodMs.
    if (! chore.isRunning())
        chore.start (everyTicks);
}

void RingTicker::leave (Ring& r)
{
    // Erase-remove drops the ring wherever it sits. Whenever the list ends up empty, the chore is
    // stopped, even if the ring had never joined.
    rings.erase (std::remove (rings.begin(), rings.end(), &r), rings.end());
    if (rings.empty())
        chore.stop();
}

void RingTicker::tick()
{
    // A ring only asks for a repaint, so none joins or leaves during the walk.
    for (auto* r : rings)
        r->advanceRing();
}

namespace ProgressRing
{
namespace
{
// A full turn in radians, close to two pi.
constexpr float fullTurn = 6.28319f;
constexpr float discStroke = 2.0f;
constexpr float ringStroke = 3.0f;
constexpr float overBrightness = 0.4f;

// The ring and disc lie on a circle of a fifth of the cell's height round its centre.
float radiusFor (int height) { return (float) height * 0.2f; }
// Integer halving: a cell 51 pixels wide has its centre at x 25.
juce::Point<float> centreFor (int width, int height) { return { (float) (width / 2), (float) (height / 2) }; }
} // namespace

std::optional<double> clipFraction (double ticks, double syncTicks, double endTicks)
{
    // A length that is zero, negative or NaN gives no ring, and so does an infinite or NaN
    // distance from the sync point. Example: ticks 1000, sync 200, end 384 gives fmod (800, 384) =
    // 32, so the fraction is 32 / 384, about 0.083. fmod keeps the sign, so ticks 100 gives -100 /
    // 384.
    if (! (endTicks > 0.0) || ! std::isfinite (ticks - syncTicks))
        return std::nullopt;
    return std::fmod (ticks - syncTicks, endTicks) / endTicks;
}

std::optional<double> sceneFraction (double ticks, double startTicks, double followTicks)
{
    const double span = followTicks - startTicks;
    // Example: start 0, follow 1536 and ticks 384 give 0.25. Once ticks reaches followTicks, or
    // when the span is not positive, there is no ring.
    if (! (followTicks > ticks) || ! (span > 0.0) || ! std::isfinite (ticks - startTicks))
        return std::nullopt;
    return std::fmod (ticks - startTicks, span) / span;
}

juce::Rectangle<int> area (int width, int height)
{
    // The ring's radius plus half its stroke, and a pixel of anti-aliasing.
    const int reach = (int) std::ceil (radiusFor (height) + ringStroke * 0.5f) + 1;
    return juce::Rectangle<int> (2 * reach, 2 * reach).withCentre ({ width / 2, height / 2 });
}

juce::Rectangle<int> changedArea (int width, int height, double from, double to)
{
    // Equal fractions change nothing and give an empty rectangle.
    if (from == to)
        return {};
    // Only the band between the two angles needs repainting, clipped to the ring's area.
    return arcBandBounds (centreFor (width, height), radiusFor (height), ringStroke, (float) from * fullTurn, (float) to * fullTurn)
        .getIntersection (area (width, height));
}

void paintDisc (juce::Graphics& g, int width, int height, bool launched, bool mouseOver)
{
    const auto centre = centreFor (width, height);
    const float r = radiusFor (height);

    juce::Path disc;
    disc.addCentredArc (centre.x, centre.y, r, r, 0.0f, 0.0f, fullTurn, true);
    if (launched)
        g.setColour (mouseOver ? colourPalette::greenLight : colourPalette::green);
    else
        g.setColour (mouseOver ? colourPalette::orangeLight : colourPalette::orange);
    g.fillPath (disc);
    // The disc's edge is stroked in the background colour, brighter under the mouse.
    g.setColour (mouseOver ? colourPalette::background.brighter (overBrightness) : colourPalette::background);
    g.strokePath (disc, juce::PathStrokeType (discStroke));
}

void paintRing (juce::Graphics& g, int width, int height, bool mouseOver, double fraction)
{
    g.setColour (mouseOver ? colourPalette::greenLight.brighter (overBrightness) : colourPalette::greenLight);
    // The ring sweeps from angle 0 at the top to fraction times a full turn, so 0.25 ends about
    // 1.57 radians clockwise. The current clip bounds are passed along.
    g.fillPath (arcBandWithin (centreFor (width, height), radiusFor (height), ringStroke, 0.0f, (float) fraction * fullTurn, g.getClipBounds().toFloat()));
}

void paint (juce::Graphics& g, int width, int height, bool launched, bool mouseOver, std::optional<double> fraction)
{
    paintDisc (g, width, height, launched, mouseOver);
    // Without a fraction only the disc is painted.
    if (fraction.has_value())
        paintRing (g, width, height, mouseOver, *fraction);
}
} // namespace ProgressRing
