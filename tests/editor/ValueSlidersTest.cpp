// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "editor/ArcBand.h"
#include "editor/CachedLayer.h"
#include "editor/GlobalValueSliders.h"
#include "editor/TrackSliders.h"
#include "editor/ValueText.h"
#include "model/Constants.h"
#include "model/LiveLevels.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using EditorTest::near;

namespace
{
using EditorTest::Project;

// A drag through the window from the knob's centre, where its value text lies.
void dragKnob (juce::Component& owner, juce::Slider& knob, float dy)
{
    // The knob's local centre is mapped to a window position, and the drag runs straight down from
    // there by dy; a negative dy drags upwards.
    EditorTest::OnDesktop shown (owner);
    const auto centre = shown.at (knob, knob.getLocalBounds().getCentre());
    shown.input().drag (centre, centre.translated (0.0f, dy));
}
} // namespace

// Each value is read both as a gain and as a pan. -60 reads as -inf only as a gain, while as a pan
// it stays 60L. Zero is 0 as a gain and C as a pan, and a pan shows its magnitude with the side as
// a suffix.
TEST (ValueText, GainAndPan)
{
    struct Case { double v; const char* gain; const char* pan; };
    const Case cases[] = { { -60.0, "-inf", "60L" }, { -59.0, "-59", "59L" }, { -15.0, "-15", "15L" },
                           { 0.0, "0", "C" }, { 6.0, "6", "6R" }, { -25.0, "-25", "25L" }, { 50.0, "50", "50R" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ValueText::gain (c.v), c.gain);
        EXPECT_EQ (ValueText::pan (c.v), c.pan);
    }
}

TEST (TempoSlider, OneDragIsOneUndoStep)
{
    TRELIN_REQUIRE_DISPLAY();
    Project p;
    p.playhead.setProperty (ModelIds::bpm, 120, nullptr);
    TempoSlider tempo (p.playhead, p.undo);
    tempo.setSize (90, 110);
    // In a 90 x 110 slider the 50-pixel knob is centred across (20 + 50 + 20 = 90) and starts 30
    // pixels down, leaving room above it.
    EXPECT_EQ (tempo.getKnob().getBounds(), juce::Rectangle<int> (20, 30, 50, 50));
    EXPECT_EQ (tempo.getKnob().getValue(), 120.0);

    // 250 pixels cover 1 to 300: 10 bpm is about 8.4 pixels.
    dragKnob (tempo, tempo.getKnob(), -8.4f);
    // The tree holds a whole 130, so the drag wrote the knob's value in whole bpm rather than the
    // fractional amount the pixels cover.
    EXPECT_EQ ((int) p.playhead[ModelIds::bpm], 130);
    EXPECT_EQ (tempo.getKnob().getTextFromValue (130.0), "130");
    // A single undo brings back 120 in the tree and on the knob, and nothing is left to undo, so
    // the whole drag was recorded as one transaction.
    EXPECT_TRUE (p.undo.undo());
    EXPECT_EQ ((int) p.playhead[ModelIds::bpm], 120);
    EXPECT_EQ (tempo.getKnob().getValue(), 120.0);
    EXPECT_FALSE (p.undo.canUndo());
}

TEST (MasterGainSlider, ShowsWholeDecibelsAndLeavesTheModelsValueAndHistoryAlone)
{
    Project p;
    MasterGainSlider master (p.trackList, p.undo);
    master.setSize (50, 50);
    auto& knob = master.getKnob();

    // -15 dB sits at 12 o'clock.
    knob.setValue (-15.0, juce::dontSendNotification);
    // The knob's mapping is skewed so that -15 dB, rather than the numeric middle, lands at half
    // the knob's travel.
    EXPECT_NEAR (knob.valueToProportionOfLength (-15.0), 0.5, 1e-9);

    // The tree is written without an undo manager to an off-grid value that the knob can only show
    // rounded.
    p.trackList.setProperty (ModelIds::gain, -14.7, nullptr);
    // Running the message loop for 20 ms lets any asynchronous update from the tree reach the knob
    // before the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "-15dB");
    // The knob shows -15dB, yet the tree keeps -14.7 and the history stays empty. The knob's
    // rounding is never written back.
    EXPECT_DOUBLE_EQ ((double) p.trackList[ModelIds::gain], -14.7);
    EXPECT_FALSE (p.undo.canUndo());

    p.trackList.setProperty (ModelIds::gain, -60.0, nullptr);
    // -60 is the floor of the display, shown as -inf with the dB suffix.
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "-infdB");
}

TEST (MasterGainSlider, UndoAndRedoOfAnOffGridValueKeepTheRedoStack)
{
    Project p;
    MasterGainSlider master (p.trackList, p.undo);
    p.undo.beginNewTransaction();
    p.trackList.setProperty (ModelIds::gain, -14.7, &p.undo); // from the controller, say
    p.undo.beginNewTransaction();
    p.trackList.setProperty (ModelIds::gain, -3.3, &p.undo);

    // Undo restores the off-grid -14.7. The knob can only hold -15, so this checks that it does
    // not write that back.
    ASSERT_TRUE (p.undo.undo());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_DOUBLE_EQ ((double) p.trackList[ModelIds::gain], -14.7);
    // Had the knob written its rounded value back through the undo manager, that new action would
    // have cleared the redo stack.
    EXPECT_TRUE (p.undo.canRedo());
    ASSERT_TRUE (p.undo.redo());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_DOUBLE_EQ ((double) p.trackList[ModelIds::gain], -3.3);
    // No action is left open in the current transaction after the redo, so the knob added nothing
    // of its own.
    EXPECT_EQ (p.undo.getNumActionsInCurrentTransaction(), 0);
}

TEST (MasterGainSlider, DragWritesTheKnobsValueAsOneStep)
{
    TRELIN_REQUIRE_DISPLAY();
    Project p;
    p.trackList.setProperty (ModelIds::gain, 0.0, nullptr);
    MasterGainSlider master (p.trackList, p.undo);
    master.setSize (50, 50);
    dragKnob (master, master.getKnob(), 60.0f);
    const double g = p.trackList[ModelIds::gain];
    EXPECT_LT (g, -1.0);
    // The stored gain equals its own rounding, so a drag writes the knob's whole-decibel value,
    // not a fraction.
    EXPECT_EQ (g, std::round (g));
    EXPECT_TRUE (p.undo.undo());
    EXPECT_DOUBLE_EQ ((double) p.trackList[ModelIds::gain], 0.0);
    EXPECT_FALSE (p.undo.canUndo());
}

TEST (TimeSigEditor, DenominatorStepsThroughPowersOfTwo)
{
    struct Case { int d, v, next; };
    // The cases show the rule. A stepper value above the denominator doubles it, a value below
    // halves it, and an equal value keeps it. 16 and 1 are the ends, so 16 with 17 stays 16 and 1
    // with 0 stays 1. A denominator of 3 goes to 6 or to 1.
    const Case cases[] = { { 4, 5, 8 }, { 4, 3, 2 }, { 16, 17, 16 }, { 1, 0, 1 }, { 3, 4, 6 }, { 3, 2, 1 }, { 8, 8, 8 } };
    for (const auto& c : cases)
        EXPECT_EQ (TimeSigEditor::nextDenominator (c.d, c.v), c.next) << c.d << " " << c.v;
}

TEST (TimeSigEditor, EachStepIsItsOwnUndoStep)
{
    Project p;
    p.timeSig.setProperty (ModelIds::numerator, 4, nullptr);
    p.timeSig.setProperty (ModelIds::denominator, 4, nullptr);
    TimeSigEditor editor (p.timeSig, p.undo);
    editor.setSize (70, 50);
    // The two 27-pixel steppers sit at the two edges of the 70-pixel editor, leaving a 16-pixel
    // gap between them (27 to 43).
    EXPECT_EQ (editor.getNumeratorStepper().getBounds(), juce::Rectangle<int> (0, 0, 27, 50));
    EXPECT_EQ (editor.getDenominatorStepper().getBounds(), juce::Rectangle<int> (43, 0, 27, 50));

    editor.getNumeratorStepper().setValue (5.0, juce::sendNotificationSync);
    editor.getNumeratorStepper().setValue (6.0, juce::sendNotificationSync);
    // The denominator stepper is set to 5 while the denominator is 4, so 4 doubles to 8. The
    // stepper is then corrected to show 8.
    editor.getDenominatorStepper().setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) p.timeSig[ModelIds::numerator], 6);
    EXPECT_EQ ((int) p.timeSig[ModelIds::denominator], 8);
    EXPECT_EQ (editor.getDenominatorStepper().getValue(), 8.0);

    editor.getDenominatorStepper().setValue (16.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) p.timeSig[ModelIds::denominator], 16);
    // From 16, a value of 15 is below it, so the denominator halves back to 8.
    editor.getDenominatorStepper().setValue (15.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) p.timeSig[ModelIds::denominator], 8);

    int steps = 0;
    while (p.undo.undo())
        ++steps;
    // Five setValue calls gave five undo steps (two numerator, three denominator), and undoing
    // them all restores 4/4 on the tree and the stepper.
    EXPECT_EQ (steps, 5);
    EXPECT_EQ ((int) p.timeSig[ModelIds::numerator], 4);
    EXPECT_EQ ((int) p.timeSig[ModelIds::denominator], 4);
    EXPECT_EQ (editor.getNumeratorStepper().getValue(), 4.0);
}

TEST (TrackPanSlider, ShowsLeftCentreRightAndWritesTheDouble)
{
    TRELIN_REQUIRE_DISPLAY();
    Project p;
    auto track = p.addTrack();
    TrackPanSlider pan (track, p.undo);
    pan.setSize (50, 50);
    struct Case { double pan; const char* text; };
    // The tree holds pan from -1 to 1, and the text shows it times 50: -0.5 is 25L and 1.0 is 50R.
    const Case cases[] = { { -0.5, "25L" }, { 0.0, "C" }, { 1.0, "50R" } };
    for (const auto& c : cases)
    {
        track.setProperty (ModelIds::pan, c.pan, nullptr);
        EXPECT_EQ (pan.getKnob().getTextFromValue (pan.getKnob().getValue()), c.text);
    }
    // 0.013 is not a whole display step. As with master gain, the knob must leave the tree's
    // double and the history alone.
    track.setProperty (ModelIds::pan, 0.013, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_DOUBLE_EQ ((double) track[ModelIds::pan], 0.013);
    EXPECT_FALSE (p.undo.canUndo());

    track.setProperty (ModelIds::pan, 0.0, nullptr);
    dragKnob (pan, pan.getKnob(), -25.0f); // a tenth of the range: 10 steps right
    // Ten display steps of one unit each are 10 / 50 = 0.2 in the tree, stored as that exact
    // double.
    EXPECT_DOUBLE_EQ ((double) track[ModelIds::pan], 0.2);
    EXPECT_TRUE (p.undo.undo());
    EXPECT_DOUBLE_EQ ((double) track[ModelIds::pan], 0.0);
}

TEST (TrackSliders, ArmingTurnsTheKnobsBlue)
{
    Project p;
    auto track = p.addTrack();
    track.setProperty (ModelIds::arm, false, nullptr);
    TrackGainSlider gain (track, p.undo, p.meters);
    TrackPanSlider pan (track, p.undo);
    // Unarmed, the gain knob's fill is navy. After arming, both knobs switch fill and text colour
    // to blue.
    EXPECT_EQ (gain.getKnob().findColour (juce::Slider::rotarySliderFillColourId), colourPalette::navy);
    track.setProperty (ModelIds::arm, true, nullptr);
    for (juce::Slider* knob : { (juce::Slider*) &gain.getKnob(), (juce::Slider*) &pan.getKnob() })
    {
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), colourPalette::blue);
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxTextColourId), colourPalette::blue);
    }
}

namespace
{
// Angles run clockwise from twelve o'clock: x uses the sine and y subtracts the cosine because
// screen y grows downwards. Angle 0 is straight up, at (35, 35 - radius).
juce::Point<int> onRing (float angle, float radius) // in a 70 x 70 meter, centre (35, 35)
{
    return { juce::roundToInt (35.0f + radius * std::sin (angle)), juce::roundToInt (35.0f - radius * std::cos (angle)) };
}

// A gain knob with its meter, 70 x 70, on a track of its own.
struct MeterOnTrack
{
    MeterOnTrack() { gain.setSize (70, 70); }

    // Members are built in declaration order. The look and feel and the project therefore exist
    // before the track, and the track exists before the slider that takes it.
    EditorTest::ScopedAppLookAndFeel app;
    Project p;
    juce::ValueTree track = p.addTrack();
    TrackGainSlider gain { track, p.undo, p.meters };
};
} // namespace

TEST (TrackGainSlider, MetersAreTwoRingsGreenToTwelveThenTowardsRed)
{
    MeterOnTrack m;
    auto& track = m.track;
    auto& gain = m.gain;
    const float pi = juce::MathConstants<float>::pi;

    track.setProperty (ModelIds::levelL, 0.5, nullptr);
    track.setProperty (ModelIds::levelR, 0.0, nullptr);
    auto image = EditorTest::render (gain);
    const juce::Colour green (0xff008000);
    // With left at 0.5, the outer ring (radius 29.5) is green from past six o'clock (π + 0.7) up
    // to just before twelve (2π - 0.1), and empty just past twelve (2π + 0.2).
    EXPECT_TRUE (near (image.getPixelAt (onRing (pi + 0.7f, 29.5f).x, onRing (pi + 0.7f, 29.5f).y), green, 30));
    EXPECT_TRUE (near (image.getPixelAt (onRing (2 * pi - 0.1f, 29.5f).x, onRing (2 * pi - 0.1f, 29.5f).y), green, 30));
    EXPECT_EQ (image.getPixelAt (onRing (2 * pi + 0.2f, 29.5f).x, onRing (2 * pi + 0.2f, 29.5f).y).getAlpha(), 0);
    // The inner ring at 26.5 carries the level set to zero, so nothing is drawn there.
    EXPECT_EQ (image.getPixelAt (onRing (pi + 0.7f, 26.5f).x, onRing (pi + 0.7f, 26.5f).y).getAlpha(), 0);

    // Full scale and beyond: to the end of the range, ending in red.
    track.setProperty (ModelIds::levelL, 1.7, nullptr);
    track.setProperty (ModelIds::levelR, 1.0, nullptr);
    image = EditorTest::render (gain);
    // A level of 1.7 stops at the end of the range. Near 3π - 0.55 the outer ring is red, yet it
    // is empty at 3π - 0.4, just past it.
    const auto endL = onRing (3 * pi - 0.55f, 29.5f);
    const auto c = image.getPixelAt (endL.x, endL.y);
    EXPECT_GT (c.getRed(), 200);
    EXPECT_LT (c.getGreen(), 110);
    // The inner ring at a level of exactly 1.0 also reaches the red end.
    EXPECT_GT (image.getPixelAt (onRing (3 * pi - 0.55f, 26.5f).x, onRing (3 * pi - 0.55f, 26.5f).y).getRed(), 200);
    EXPECT_EQ (image.getPixelAt (onRing (3 * pi - 0.4f, 29.5f).x, onRing (3 * pi - 0.4f, 29.5f).y).getAlpha(), 0);

    gain.hideMeter();
    image = EditorTest::render (gain);
    // Once hideMeter has been called, the outer ring draws nothing even though the levels are
    // still set.
    EXPECT_EQ (image.getPixelAt (onRing (pi + 0.7f, 29.5f).x, onRing (pi + 0.7f, 29.5f).y).getAlpha(), 0);
}

// The knob under the meters is drawn from an image while the meters move: the image follows the
// knob's value and colour, and the meters' repaints leave it alone.
TEST (TrackGainSlider, TheKnobsImageFollowsItsValueAndColourButNotTheMeters)
{
    MeterOnTrack m;
    auto& knob = m.gain.getKnob();
    // The knob paints through a CachedComponentLayer, whose paint count shows when its image is
    // redrawn rather than reused.
    auto* layer = dynamic_cast<CachedComponentLayer*> (knob.getCachedComponentImage());
    ASSERT_NE (layer, nullptr);
    const auto kb = knob.getBounds();
    // The knob's arc radius is half its smaller side less 1.5, and the arc is centred on the
    // knob's bounds, using the same clockwise-from-twelve angles as onRing.
    const float r = (float) juce::jmin (kb.getWidth(), kb.getHeight()) * 0.5f - 1.5f;
    const auto onKnobArc = [&] (float angle)
    {
        return juce::Point<int> (juce::roundToInt ((float) (kb.getX() + kb.getWidth() / 2) + r * std::sin (angle)),
                                 juce::roundToInt ((float) (kb.getY() + kb.getHeight() / 2) - r * std::cos (angle)));
    };
    // Just past the start of the range, inside the value's arc once the knob is turned up.
    const auto start = onKnobArc (KnobAngles::limitedStart + 0.15f);

    m.track.setProperty (ModelIds::arm, false, nullptr);
    knob.setValue (knob.getMaximum());
    auto image = EditorTest::render (m.gain);
    EXPECT_TRUE (near (image.getPixelAt (start.x, start.y), colourPalette::navy, 40));
    // The paint count is taken with the knob at its maximum and unarmed, so later changes can be
    // measured against it.
    const int paints = layer->getPaintCount();

    m.track.setProperty (ModelIds::arm, true, nullptr);
    image = EditorTest::render (m.gain);
    EXPECT_TRUE (near (image.getPixelAt (start.x, start.y), colourPalette::blue, 40));
    // Arming changes the knob's colour, so its cached image must be painted again, not reused.
    EXPECT_GT (layer->getPaintCount(), paints);

    knob.setValue (knob.getMinimum());
    image = EditorTest::render (m.gain);
    // At the minimum the value's arc no longer reaches the sampled point, which shows the image
    // also follows the value.
    EXPECT_FALSE (near (image.getPixelAt (start.x, start.y), colourPalette::blue, 40)) << "the value's arc is gone";

    const int beforeMeters = layer->getPaintCount();
    for (int i = 1; i <= 3; ++i)
    {
        m.track.setProperty (ModelIds::levelL, i / 4.0, nullptr);
        // Each tick reports one meter repainted, because levelL changes every time.
        EXPECT_EQ (m.p.meters.tick(), 1);
        EditorTest::render (m.gain);
    }
    // Three meter repaints left the paint count unchanged, so the knob's cached image was reused
    // under the moving meters.
    EXPECT_EQ (layer->getPaintCount(), beforeMeters);
}

TEST (TrackGainSlider, LevelChangesRepaintOnlyTheMeterOncePerTick)
{
    juce::Component window;
    auto* recorder = new EditorTest::RepaintRecorder();
    // The window owns the recorder, which collects the areas that repaint requests mark within it.
    window.setCachedComponentImage (recorder);
    Project p;
    auto a = p.addTrack(), b = p.addTrack();
    TrackGainSlider meterA (a, p.undo, p.meters), meterB (b, p.undo, p.meters);
    window.setBounds (0, 0, 200, 110);
    meterA.setBounds (0, 0, 90, 110);
    meterB.setBounds (100, 0, 90, 110);
    window.addAndMakeVisible (meterA);
    window.addAndMakeVisible (meterB);
    window.setVisible (true);
    // The 62-pixel meter area is centred in the 90 x 110 slider: (90 - 62) / 2 = 14 and (110 - 62)
    // / 2 = 24.
    EXPECT_EQ (meterA.meterArea(), juce::Rectangle<int> (14, 24, 62, 62));
    const auto repaintedByTick = [&]
    {
        recorder->areas.clear();
        const int repainted = p.meters.tick();
        return std::make_pair (repainted, recorder->areas.getBounds());
    };

    // A first tick drains anything left pending from construction, so later counts start at zero.
    repaintedByTick();
    for (int i = 0; i < 20; ++i)
    {
        a.setProperty (ModelIds::levelL, i / 20.0, nullptr);
        a.setProperty (ModelIds::levelR, i / 40.0, nullptr);
    }
    // Forty level writes mark nothing by themselves, because all repainting waits for the next
    // tick.
    EXPECT_TRUE (recorder->areas.isEmpty()) << "level changes wait for the tick";
    const auto [repainted, area] = repaintedByTick();
    EXPECT_EQ (repainted, 1);
    EXPECT_FALSE (area.isEmpty());
    EXPECT_TRUE (meterA.meterArea().contains (area));
    // The forty writes collapse into a single rectangle inside meter A's area. Meter A sits at the
    // origin, so its area is already in window coordinates.
    EXPECT_EQ (recorder->areas.getNumRectangles(), 1);
    // A tick with no change repaints no meter and marks no area.
    EXPECT_EQ (repaintedByTick(), std::make_pair (0, juce::Rectangle<int>()));
    a.setProperty (ModelIds::gain, -3.0, nullptr);
    b.setProperty (ModelIds::levelR, 0.3, nullptr);
    recorder->areas.clear();
    // Only B's level changed. The gain write on track a does not count as a level change, so the
    // tick still reports one meter.
    EXPECT_EQ (p.meters.tick(), 1);
    EXPECT_FALSE (recorder->areas.isEmpty());
    // B's meter area is shifted by B's position (100, 0) into window coordinates before it is
    // compared.
    EXPECT_TRUE ((meterB.meterArea() + meterB.getPosition()).contains (recorder->areas.getBounds()));
    EXPECT_FALSE (recorder->areas.intersectsRectangle (meterA.meterArea())) << "meter A's levels did not change";
}

// A tick repaints only where the meters' arcs grew or shrank: a screen that gets only those
// areas painted again shows, after every change, what painting the whole meter shows.
TEST (TrackGainSlider, RepaintingOnlyWhatChangedShowsWhatAWholePaintShows)
{
    EditorTest::ScopedAppLookAndFeel app;
    juce::Component window;
    auto* recorder = new EditorTest::RepaintRecorder();
    window.setCachedComponentImage (recorder);
    Project p;
    auto track = p.addTrack();
    TrackGainSlider meter (track, p.undo, p.meters);
    window.setBounds (0, 0, 100, 100);
    meter.setBounds (5, 5, 90, 90);
    window.addAndMakeVisible (meter);
    window.setVisible (true);

    // This render stands for the screen, which from now on is painted again only in the recorded
    // areas.
    auto screen = EditorTest::render (window);
    // Left and right levels: small and large steps, both ways, across twelve o'clock (where the
    // gradient starts), to nothing, and beyond full scale.
    const std::vector<std::pair<double, double>> levels { { 0.5, 0.2 }, { 0.55, 0.2 }, { 0.3, 0.6 }, { 0.45, 0.52 },
                                                          { 0.8, 0.0 }, { 0.0, 0.0 }, { 1.2, 0.95 }, { 0.9, 0.97 },
                                                          { 0.05, 0.5 } };
    for (const auto& [l, r] : levels)
    {
        track.setProperty (ModelIds::levelL, l, nullptr);
        track.setProperty (ModelIds::levelR, r, nullptr);
        recorder->areas.clear();
        p.meters.tick();
        {
            for (const auto& area : recorder->areas)
                screen.clear (area);
            juce::Graphics g (screen);
            g.reduceClipRegion (recorder->areas);
            // The clip holds only the recorded areas, so pixels outside them keep whatever earlier
            // steps left there.
            window.paintEntireComponent (g, true);
        }
        const auto whole = EditorTest::render (window);
        int worst = 0;
        juce::Point<int> where;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = screen.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                // d is the largest difference in any channel between the patched screen and a
                // fresh whole render. The worst case and its position are kept for the failure
                // message.
                const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
                if (d > worst)
                {
                    worst = d;
                    where = { x, y };
                }
            }
        EXPECT_LE (worst, 2) << "levels " << l << ", " << r << ": at " << where.toString().toRawUTF8() << " of the window";
    }
}

// Within any area, the part of a band built for that area covers every pixel as the whole band
// does, at the logical size and at the window's scale.
TEST (ArcBand, ThePartBuiltForAnAreaCoversItAsTheWholeBand)
{
    const juce::Point<float> centre (45.0f, 45.0f);
    const float pi = juce::MathConstants<float>::pi;
    // The arcs include a reversed one (0 to -2) and one that is 0.01 short of a full turn.
    const std::vector<std::pair<float, float>> arcs { { pi + 0.5f, 3 * pi - 0.5f }, { 0.0f, 1.3f }, { 0.0f, -2.0f }, { 0.0f, 2 * pi - 0.01f } };
    const std::vector<juce::Rectangle<float>> areas { { 10, 10, 20, 15 }, { 60, 40, 25, 30 }, { 40, 70, 10, 18 },
                                                      { 20, 44, 50, 40 }, { 0, 0, 90, 40 }, { 40, 40, 10, 10 } };
    for (const float scale : { 1.0f, 1.253f })
        for (const auto& [from, to] : arcs)
            for (const auto& area : areas)
            {
                // 120 pixels hold the widest area, 90, even at scale 1.253 (about 113 pixels).
                juce::Image whole (juce::Image::ARGB, 120, 120, true), part (juce::Image::ARGB, 120, 120, true);
                for (auto* image : { &whole, &part })
                {
                    juce::Graphics g (*image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.reduceClipRegion (area.toNearestInt());
                    g.setColour (juce::Colours::white);
                    g.fillPath (image == &whole ? arcBand (centre, 29.5f, 3.0f, from, to)
                                                : arcBandWithin (centre, 29.5f, 3.0f, from, to, g.getClipBounds().toFloat()));
                }
                int worst = 0;
                for (int y = 0; y < 120; ++y)
                    for (int x = 0; x < 120; ++x)
                        worst = std::max (worst, std::abs (whole.getPixelAt (x, y).getAlpha() - part.getPixelAt (x, y).getAlpha()));
                // Only alpha is compared, and it must match exactly: the part must cover every
                // clipped pixel as the whole band does.
                EXPECT_EQ (worst, 0) << scale << " " << from << " " << to << " " << area.toString();
            }
}

TEST (MeterRepaintTicker, RunsEveryThirdChoreTickWhileAMeterExists)
{
    Project p;
    // With no meter yet, the chore ticker is not running.
    EXPECT_FALSE (p.chores.isTicking());
    auto track = p.addTrack();
    {
        TrackGainSlider meter (track, p.undo, p.meters);
        meter.setSize (70, 70);
        EXPECT_TRUE (p.chores.isTicking());
        track.setProperty (ModelIds::levelL, 0.5, nullptr);
        p.chores.tick();
        p.chores.tick();
        // After two chore ticks the level change is still pending, so a direct meter tick finds
        // one meter to repaint.
        EXPECT_EQ (p.meters.tick(), 1) << "two chore ticks are not yet a run";
        track.setProperty (ModelIds::levelL, 0.6, nullptr);
        p.chores.tick();
        // The third chore tick already ran the meter tick, so a direct call right after it finds
        // nothing.
        EXPECT_EQ (p.meters.tick(), 0) << "the third chore tick ran it";
    }
    // Destroying the only meter stops the chore ticker again.
    EXPECT_FALSE (p.chores.isTicking());
}

TEST (TrackGainSlider, RingsShowTheTracksLiveLevelsFromTheTickAndTheTreeWithoutThem)
{
    MeterOnTrack m;
    auto& track = m.track;
    auto& gain = m.gain;
    auto& ticker = m.p.meters;
    // An initial tick drains the state left pending from construction.
    ticker.tick();
    const float pi = juce::MathConstants<float>::pi;
    const juce::Colour green (0xff008000);
    const auto nearTwelve = onRing (2 * pi - 0.1f, 29.5f);

    struct Levels : LiveLevels::Source
    {
        float getLevelL() const noexcept override { return left; }
        float getLevelR() const noexcept override { return 0.0f; }
        float left = 0.0f;
    } levels;

    {
        // The registration lasts only until the end of this block, and while it lasts the meter
        // reads the source's levels.
        const LiveLevels::Registration registration (track, levels);
        levels.left = 0.5f;
        EXPECT_EQ (ticker.tick(), 1) << "a live change repaints without a tree write";
        // With the live level unchanged, the next tick repaints nothing.
        EXPECT_EQ (ticker.tick(), 0);
        EXPECT_TRUE (near (EditorTest::render (gain).getPixelAt (nearTwelve.x, nearTwelve.y), green, 30));

        // The tree's slow copy does not override the live level.
        track.setProperty (ModelIds::levelL, 0.1, nullptr);
        ticker.tick();
        // A level of 0.1 would not reach twelve o'clock, so green still showing there means the
        // live 0.5 is what is drawn.
        EXPECT_TRUE (near (EditorTest::render (gain).getPixelAt (nearTwelve.x, nearTwelve.y), green, 30));
    }

    // The meter has gone: the tree's level shows again.
    EXPECT_EQ (ticker.tick(), 1);
    EXPECT_EQ (EditorTest::render (gain).getPixelAt (nearTwelve.x, nearTwelve.y).getAlpha(), 0);
}
