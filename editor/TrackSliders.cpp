// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackSliders.h"

#include "ArcBand.h"
#include "CachedLayer.h"
#include "ColourRules.h"
#include "GlobalValueSliders.h"
#include "ValueText.h"
#include "model/Constants.h"
#include "model/LiveLevels.h"
#include "model/ModelIds.h"

namespace
{
constexpr float outerRadius = 29.5f;
// The left level is drawn on the outer ring and the right on the inner one, each band 3 pixels
// thick.
constexpr float innerRadius = 26.5f;
constexpr float meterThickness = 3.0f;
constexpr float meterStart = juce::MathConstants<float>::pi + 0.5f;
// A level of 0.5 ends exactly at twelveOClock (pi + 0.5 + 0.5 × (2pi − 1) = 2pi), where the green
// gives way to the gradient.
constexpr float meterSpan = juce::MathConstants<float>::twoPi - 1.0f;
constexpr float twelveOClock = juce::MathConstants<float>::twoPi;
const juce::Colour meterGreen { 0xff008000 };
const juce::Colour meterOrange { 0xffffa500 };
const juce::Colour meterRed { 0xffff0000 };
constexpr int meterReach = 31; // outer radius plus half the stroke, rounded up
} // namespace

// The gain, pan and macro controls all use this, so all of a track's knobs take the same colour
// for its arm flag.
juce::Colour trackAccent (bool armed) { return armed ? colourPalette::blue : colourPalette::navy; }

TrackGainSlider::TrackGainSlider (juce::ValueTree t, juce::UndoManager& um, MeterRepaintTicker& repaintTicker)
    : track (std::move (t)),
      arm (track, ModelIds::arm, nullptr),
      levelL (track, ModelIds::levelL, nullptr),
      levelR (track, ModelIds::levelR, nullptr),
      slider (colourPalette::navy, true),
      gain (slider, track, ModelIds::gain, um, configureGainKnob (slider)),
      ticker (repaintTicker)
{
    track.addListener (this);
    addAndMakeVisible (slider);
    // The meters round the knob repaint up to 33 times a second, and the knob under them with
    // them: it is drawn from an image while it does not change itself.
    slider.setCachedComponentImage (new CachedComponentLayer (slider));
    ticker.add (*this);
    slider.setAccentColour (trackAccent (arm.get()));
    // The spans start at the levels drawn now. paint() widens them, and repaintIfPending()
    // measures changes from them.
    spanL.reset (shownLevelL());
    spanR.reset (shownLevelR());
}

TrackGainSlider::~TrackGainSlider() { ticker.remove (*this); }

void TrackGainSlider::resized() { centreKnob (*this, slider); }

juce::Rectangle<int> TrackGainSlider::meterArea() const
{
    // A square 62 pixels across (twice meterReach) round the centre, cut to the component's
    // bounds.
    return juce::Rectangle<int> (2 * meterReach, 2 * meterReach)
        .withCentre ({ getWidth() / 2, getHeight() / 2 })
        .getIntersection (getLocalBounds());
}

float TrackGainSlider::meterEndAngle (double level)
{
    // Levels outside 0 to 1 are clamped: 1.5 ends where 1 does, at meterStart + meterSpan.
    return meterStart + (float) juce::jlimit (0.0, 1.0, level) * meterSpan;
}

void TrackGainSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != track)
        return;
    if (property == ModelIds::arm)
    {
        arm.forceUpdateOfCachedValue();
        slider.setAccentColour (trackAccent (arm.get()));
    }
    else if (property == ModelIds::levelL || property == ModelIds::levelR)
    {
        levelL.forceUpdateOfCachedValue();
        levelR.forceUpdateOfCachedValue();
        // Level changes only mark a repaint, so any number of them between two checks give one
        // repaint.
        repaintPending = true;
    }
}

bool TrackGainSlider::repaintIfPending()
{
    // The live levels found for the track are compared with the last ones seen. A source appearing
    // or vanishing, or either value moving, marks a repaint even without a property change. No
    // source counts as both levels 0.
    const auto* source = LiveLevels::find (track);
    const double l = source != nullptr ? (double) source->getLevelL() : 0.0;
    const double r = source != nullptr ? (double) source->getLevelR() : 0.0;
    if ((source != nullptr) != live || l != liveL || r != liveR)
    {
        live = source != nullptr;
        liveL = l;
        liveR = r;
        repaintPending = true;
    }

    if (! repaintPending)
        return false;
    repaintPending = false;
    // A meter that moves a little repaints a little: the knob, the wires and the page beneath
    // are drawn again only where its arcs grew or shrank.
    const auto changedBetween = [this] (const ArcSpan& span, double level, float radius)
    {
        // The band covers every level drawn since the last reset and the new one: a span of 0.2 to
        // 0.2 with a new level of 0.6 gives the band between those two end angles.
        return changedMeterArea (juce::jmin (span.lo, level), juce::jmax (span.hi, level), radius);
    };
    const auto changed = changedBetween (spanL, shownLevelL(), outerRadius).getUnion (changedBetween (spanR, shownLevelR(), innerRadius));
    spanL.reset (shownLevelL());
    spanR.reset (shownLevelR());
    if (! changed.isEmpty())
        repaint (changed);
    // Returns true once something was pending, even when the levels land on the same angles and
    // nothing is repainted.
    return true;
}

void TrackGainSlider::enablementChanged()
{
    // The meters' colours dim with the control.
    repaint (meterArea());
}

juce::Rectangle<int> TrackGainSlider::changedMeterArea (double from, double to, float radius) const
{
    // No level draws nothing, as a level at the range's start would.
    const float a = from > 0.0 ? meterEndAngle (from) : meterStart;
    const float b = to > 0.0 ? meterEndAngle (to) : meterStart;
    // Equal angles, such as 0 drawn before and 0 now, leave nothing to repaint.
    if (a == b)
        return {};
    return arcBandBounds ({ (float) (getWidth() / 2), (float) (getHeight() / 2) }, radius, meterThickness, a, b)
        .getIntersection (meterArea());
}

void TrackGainSlider::drawMeter (juce::Graphics& g, double level, float radius, float gradientTop, float gradientBottom)
{
    if (level <= 0.0)
        return;
    const auto dim = [this] (juce::Colour c) { return isEnabled() ? c : ColourRules::disabled (c); };
    const float cx = (float) (getWidth() / 2), cy = (float) (getHeight() / 2);
    const float end = meterEndAngle (level);
    // Each band is built only within the clip area, so a small repaint draws little of the arc.
    const auto clip = g.getClipBounds().toFloat();

    g.setColour (dim (meterGreen));
    g.fillPath (arcBandWithin ({ cx, cy }, radius, meterThickness, meterStart, juce::jmin (end, twelveOClock), clip));

    if (end <= twelveOClock)
        return;
    // A vertical gradient from green at gradientTop, through orange at 70 percent, to red at
    // gradientBottom colours the part past twelve o'clock. For the outer ring, paint() passes 31
    // above the centre (29.5 plus half the 3-pixel stroke) and 24.8 below, which is 0.8 of 31.
    juce::ColourGradient gradient (dim (meterGreen), 0.0f, gradientTop, dim (meterRed), 0.0f, gradientBottom, false);
    gradient.addColour (0.7, dim (meterOrange));
    g.setGradientFill (gradient);
    g.fillPath (arcBandWithin ({ cx, cy }, radius, meterThickness, twelveOClock, end, clip));
}

void TrackGainSlider::paint (juce::Graphics& g)
{
    if (! showMeter)
        return;
    const float h2 = (float) (getHeight() / 2);
    // Widening the spans by the levels painted lets the next change repaint from everything now on
    // screen.
    spanL.include (shownLevelL());
    spanR.include (shownLevelR());
    drawMeter (g, shownLevelL(), outerRadius, h2 - 31.0f, h2 + 24.8f);
    drawMeter (g, shownLevelR(), innerRadius, h2 - 28.0f, h2 + 22.4f);
}

// ---------------------------------------------------------------------------------------------

namespace
{
// The knob shows pan -1 to 1 as 50L to 50R.
SliderBinding::Options configurePanKnob (juce::Slider& knob)
{
    knob.setRange (-50.0, 50.0, 1.0);
    // Whole steps only. ValueText formats the knob's text and parses what is typed into it.
    knob.textFromValueFunction = [] (double v) { return ValueText::pan (v); };
    SliderBinding::Options options;
    options.scale = 50.0;
    options.parse = ValueText::parsePan;
    return options;
}
} // namespace

TrackPanSlider::TrackPanSlider (juce::ValueTree t, juce::UndoManager& um)
    : track (std::move (t)),
      arm (track, ModelIds::arm, nullptr),
      slider (colourPalette::navy),
      pan (slider, track, ModelIds::pan, um, configurePanKnob (slider))
{
    track.addListener (this);
    addAndMakeVisible (slider);
    // The accent starts from the arm flag and then follows it in valueTreePropertyChanged.
    slider.setAccentColour (trackAccent (arm.get()));
}

void TrackPanSlider::resized() { centreKnob (*this, slider); }

void TrackPanSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == track && property == ModelIds::arm)
    {
        arm.forceUpdateOfCachedValue();
        slider.setAccentColour (trackAccent (arm.get()));
    }
}
