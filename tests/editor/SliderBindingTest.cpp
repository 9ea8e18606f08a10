// SPDX-License-Identifier: GPL-3.0-or-later
// The value controls under input as the window delivers it: drags, wheel turns and typed text,
// through the window's hit-testing, starting where a user grabs a knob (on its value text).
#include "EditorTestSupport.h"
#include "editor/GlobalValueSliders.h"
#include "editor/TrackSliders.h"
#include "editor/ValueText.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
// The editor's test project with one track added.
struct BindingProject : EditorTest::Project
{
    juce::ValueTree track = addTrack();
};

// One value control of the editor, on its node and property, as a user meets it.
struct Control
{
    const char* name;
    std::function<std::unique_ptr<juce::Component> (BindingProject&)> make;
    std::function<juce::ValueTree (BindingProject&)> node;
    juce::Identifier property;
    std::function<EditorSlider& (juce::Component&)> knob;
    juce::Rectangle<int> size;
};

const Control controls[] = {
    { "tempo", [] (BindingProject& p) { return std::make_unique<TempoSlider> (p.playhead, p.undo); },
      [] (BindingProject& p) { return p.playhead; }, ModelIds::bpm,
      [] (juce::Component& c) -> EditorSlider& { return dynamic_cast<TempoSlider&> (c).getKnob(); }, { 90, 110 } },
    { "master gain", [] (BindingProject& p) { return std::make_unique<MasterGainSlider> (p.trackList, p.undo); },
      [] (BindingProject& p) { return p.trackList; }, ModelIds::gain,
      [] (juce::Component& c) -> EditorSlider& { return dynamic_cast<MasterGainSlider&> (c).getKnob(); }, { 90, 110 } },
    { "track gain", [] (BindingProject& p) { return std::make_unique<TrackGainSlider> (p.track, p.undo, p.meters); },
      [] (BindingProject& p) { return p.track; }, ModelIds::gain,
      [] (juce::Component& c) -> EditorSlider& { return dynamic_cast<TrackGainSlider&> (c).getKnob(); }, { 90, 110 } },
    { "track pan", [] (BindingProject& p) { return std::make_unique<TrackPanSlider> (p.track, p.undo); },
      [] (BindingProject& p) { return p.track; }, ModelIds::pan,
      [] (juce::Component& c) -> EditorSlider& { return dynamic_cast<TrackPanSlider&> (c).getKnob(); }, { 50, 50 } },
};

// A control on its own project, its property set to a start value, shown in a window.
struct ShownControl
{
    ShownControl (const Control& c, double start) : control (c), node (c.node (p))
    {
        node.setProperty (control.property, start, nullptr);
        component = control.make (p);
        component->setSize (control.size.getWidth(), control.size.getHeight());
        shown = std::make_unique<EditorTest::OnDesktop> (*component);
    }

    EditorSlider& knob() { return control.knob (*component); }
    juce::Point<float> knobCentre() { return shown->at (knob(), knob().getLocalBounds().getCentre()); }
    double value() const { return node[control.property]; }

    const Control& control;
    BindingProject p;
    juce::ValueTree node;
    std::unique_ptr<juce::Component> component;
    std::unique_ptr<EditorTest::OnDesktop> shown;
};

// Undoes until nothing is left and counts the steps, leaving the tree as it was before the first
// one.
int undoSteps (juce::UndoManager& undo)
{
    int steps = 0;
    while (undo.undo())
        ++steps;
    return steps;
}
} // namespace

TEST (ValueText, TypedTextReadsAsTheKnobShowsIt)
{
    // What parseGain and parsePan make of a text; nullopt means the text is refused.
    struct Case { const char* text; std::optional<double> gain, pan; };
    // Gain reads "-inf" in any case, with or without "dB", as -60. Pan reads "C" as 0 and L or R,
    // before or after the number and in any case, as negative or positive. Both refuse empty text,
    // trailing letters, a doubled sign, a sign after L, L and R together, a bare "dB" and "nan".
    const Case cases[] = {
        { "-inf", -60.0, std::nullopt }, { "-INF dB", -60.0, std::nullopt }, { "-12 dB", -12.0, std::nullopt },
        { "-12dB", -12.0, std::nullopt }, { "-12", -12.0, -12.0 }, { " 3 ", 3.0, 3.0 }, { "+4", 4.0, 4.0 },
        { "C", std::nullopt, 0.0 }, { "c", std::nullopt, 0.0 }, { "10L", std::nullopt, -10.0 },
        { "L10", std::nullopt, -10.0 }, { "10 R", std::nullopt, 10.0 }, { "r10", std::nullopt, 10.0 },
        { "abc", std::nullopt, std::nullopt }, { "12x", std::nullopt, std::nullopt }, { "", std::nullopt, std::nullopt },
        { "--3", std::nullopt, std::nullopt }, { "L-10", std::nullopt, std::nullopt }, { "10LR", std::nullopt, std::nullopt },
        { "dB", std::nullopt, std::nullopt }, { "nan", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ValueText::parseGain (c.text), c.gain) << c.text;
        EXPECT_EQ (ValueText::parsePan (c.text), c.pan) << c.text;
    }
    // Every text a knob shows reads back as its value.
    for (int v = -60; v <= 6; ++v)
        EXPECT_EQ (ValueText::parseGain (ValueText::gain (v) + "dB"), (double) v) << v;
    for (int v = -50; v <= 50; ++v)
        EXPECT_EQ (ValueText::parsePan (ValueText::pan (v)), (double) v) << v;
}

TEST (SliderBinding, ADragOrAWheelTurnOnTheValueTextTurnsEveryKnob)
{
    TRELIN_REQUIRE_DISPLAY();
    for (const auto& control : controls)
    {
        // Starts: 120 bpm for the tempo, centre for the pan, -15 for either gain.
        const double start = control.property == ModelIds::bpm ? 120.0 : control.property == ModelIds::pan ? 0.0 : -15.0;
        ShownControl c (control, start);
        auto& p = c.p;
        auto& node = c.node;
        auto& knob = c.knob();
        auto& shown = *c.shown;
        const auto centre = c.knobCentre();
        // The drag and the wheel start on the value text, so they must pass through it to the
        // knob.
        ASSERT_TRUE (knob.getChildComponent (0)->getBounds().contains (knob.getLocalBounds().getCentre()))
            << control.name << ": the value text lies on the knob's centre";

        // A drag 30 px up raises the value, and three wheel notches raise it further.
        shown.input().drag (centre, centre.translated (0.0f, -30.0f));
        const double dragged = node[control.property];
        EXPECT_GT (dragged, start) << control.name;

        shown.input().wheel (centre, 3);
        const double turned = node[control.property];
        EXPECT_GT (turned, dragged) << control.name;

        // Two undos, one for the drag and one for the three notches, bring the start back.
        EXPECT_TRUE (p.undo.undo());
        EXPECT_DOUBLE_EQ ((double) node[control.property], dragged) << control.name << ": three notches are one step";
        EXPECT_TRUE (p.undo.undo());
        EXPECT_DOUBLE_EQ ((double) node[control.property], start) << control.name;
        EXPECT_FALSE (p.undo.canUndo()) << control.name;
        const juce::NormalisableRange<double> steps (knob.getMinimum(), knob.getMaximum(), knob.getInterval());
        // The knob ends on the start snapped to its interval; the pan node holds the start scaled
        // by 50 on the knob.
        EXPECT_DOUBLE_EQ (knob.getValue(), steps.snapToLegalValue (start * (control.property == ModelIds::pan ? 50.0 : 1.0)));
    }
}

TEST (SliderBinding, AWheelTurnEndsWithAPauseOrAnotherEdit)
{
    TRELIN_REQUIRE_DISPLAY();
    EditorTest::Project p;
    p.playhead.setProperty (ModelIds::bpm, 120, nullptr);
    TempoSlider tempo (p.playhead, p.undo);
    tempo.setSize (90, 110);
    juce::uint32 now = 5000;
    // The binding's clock reads now, so the gaps between notches are set exactly.
    tempo.getBinding().getClock().setSource ([&] { return now; });
    EditorTest::OnDesktop shown (tempo);
    const auto centre = shown.at (tempo.getKnob(), { 25, 25 });

    // The first turn starts at 120 bpm.
    shown.input().wheel (centre, 2); // 120 -> 122 and on
    const int first = p.playhead[ModelIds::bpm];
    now += 1000;
    // One second after the last notch still counts as the same turn.
    shown.input().wheel (centre, 1); // within a second: the same turn
    const int joined = p.playhead[ModelIds::bpm];
    now += 1001;
    // 1001 ms is past the pause, so the notch starts a new turn.
    shown.input().wheel (centre, 1); // after a pause: a new turn
    const int afterPause = p.playhead[ModelIds::bpm];
    p.undo.beginNewTransaction();
    // A numerator edit of its own ends the turn, so the notch 10 ms later is a new step.
    p.playhead.setProperty (ModelIds::numerator, 3, &p.undo); // another edit between two notches
    now += 10;
    shown.input().wheel (centre, -1);
    EXPECT_GT (joined, first);
    EXPECT_GT (afterPause, joined);

    // Four steps: the first turn of three notches, the turn after the pause, the numerator edit
    // and the last notch.
    EXPECT_EQ (undoSteps (p.undo), 4);
    EXPECT_EQ ((int) p.playhead[ModelIds::bpm], 120);
}

TEST (SliderBinding, TypedValuesReadAsDisplayedClampAndLeaveUnreadableTextAlone)
{
    TRELIN_REQUIRE_DISPLAY();
    struct Case { int control; const char* typed; double expected; };
    // Cases by control index: out-of-range text is clamped (999 bpm to 300, 20 dB to 6, 60R to
    // full right) and unreadable text leaves the start. Pan text is on the knob's scale of 50, so
    // "10L" stores -0.2.
    const Case cases[] = {
        { 0, "140", 140.0 }, { 0, "999", 300.0 }, { 0, "abc", 120.0 },
        { 1, "-inf", -60.0 }, { 1, "-12 dB", -12.0 }, { 1, "-12", -12.0 }, { 1, "20", 6.0 }, { 1, "loud", -15.0 },
        { 2, "-inf dB", -60.0 },
        { 3, "10L", -0.2 }, { 3, "L10", -0.2 }, { 3, "10R", 0.2 }, { 3, "C", 0.0 }, { 3, "60R", 1.0 }, { 3, "?", 0.5 },
    };
    for (const auto& c : cases)
    {
        const auto& control = controls[c.control];
        // The pan starts at 0.5 here, so a refused pan text can be told from "C".
        const double start = control.property == ModelIds::bpm ? 120.0 : control.property == ModelIds::pan ? 0.5 : -15.0;
        ShownControl shownControl (control, start);
        auto& p = shownControl.p;
        auto& node = shownControl.node;
        auto& knob = shownControl.knob();
        auto& shown = *shownControl.shown;
        shown.input().doubleClick (shownControl.knobCentre());
        auto* text = dynamic_cast<juce::Label*> (knob.getChildComponent (0));
        ASSERT_NE (text, nullptr);
        ASSERT_NE (text->getCurrentTextEditor(), nullptr) << control.name << ": a double-click opens the value for typing";
        EXPECT_DOUBLE_EQ ((double) node[control.property], start) << control.name << ": the double-click itself changes nothing";
        // The editor's text is cleared so the typed text is the whole of it.
        text->getCurrentTextEditor()->setText ({}, false);
        shown.input().type (c.typed);
        // The editor hands its text over on a message of its own.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return text->getCurrentTextEditor() == nullptr; }));
        EXPECT_NEAR ((double) node[control.property], c.expected, 1e-9) << control.name << " " << c.typed;
        // A typed value leaves one undo step, and none when it leaves the start, as refused text
        // does.
        EXPECT_EQ (undoSteps (p.undo), c.expected == start ? 0 : 1) << control.name << " " << c.typed;
    }
}

TEST (SliderBinding, TheTimeSignatureTakesTypedValuesAndItsArrowsStepItOneUndoStepEach)
{
    TRELIN_REQUIRE_DISPLAY();
    EditorTest::Project p;
    auto& timeSig = p.timeSig;
    timeSig.setProperty (ModelIds::numerator, 4, nullptr);
    timeSig.setProperty (ModelIds::denominator, 4, nullptr);
    TimeSigEditor editor (timeSig, p.undo);
    editor.setSize (70, 50);
    EditorTest::OnDesktop shown (editor);
    auto& mouse = shown.input();
    auto& numerator = editor.getNumeratorStepper();
    auto& denominator = editor.getDenominatorStepper();
    const auto onNumber = [&] (juce::Slider& s) { return shown.at (s, s.getLocalBounds().getCentre()); };
    const auto up = [&] (juce::Slider& s) { return shown.at (s, { s.getWidth() / 2, 8 }); };
    const auto down = [&] (juce::Slider& s) { return shown.at (s, { s.getWidth() / 2, s.getHeight() - 8 }); };

    // A click on the number itself changes nothing: it opens the number for typing.
    mouse.click (onNumber (denominator));
    mouse.click (onNumber (numerator));
    EXPECT_EQ ((int) timeSig[ModelIds::numerator], 4);
    EXPECT_EQ ((int) timeSig[ModelIds::denominator], 4);
    EXPECT_FALSE (p.undo.canUndo());

    // Two up clicks take the numerator from 4 to 6. The denominator from 4, down then up twice,
    // ends at 8, so it steps through powers of two rather than by one.
    mouse.click (up (numerator));
    mouse.click (up (numerator));
    mouse.click (down (denominator));
    mouse.click (up (denominator));
    mouse.click (up (denominator));
    EXPECT_EQ ((int) timeSig[ModelIds::numerator], 6);
    EXPECT_EQ ((int) timeSig[ModelIds::denominator], 8);
    EXPECT_EQ (denominator.getValue(), 8.0);

    // Typed: a power of two as it stands; anything else leaves the denominator.
    const auto typeInto = [&] (juce::Slider& s, const char* text)
    {
        mouse.click (onNumber (s));
        auto* label = dynamic_cast<juce::Label*> (s.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        ASSERT_NE (label->getCurrentTextEditor(), nullptr);
        label->getCurrentTextEditor()->setText ({}, false);
        mouse.type (text);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return label->getCurrentTextEditor() == nullptr; }));
    };
    typeInto (denominator, "16");
    EXPECT_EQ ((int) timeSig[ModelIds::denominator], 16);
    // "6" is not a power of two, so the denominator stays 16 on the node and on the stepper.
    typeInto (denominator, "6");
    EXPECT_EQ ((int) timeSig[ModelIds::denominator], 16);
    EXPECT_EQ (denominator.getValue(), 16.0);
    // "7/8" is refused and leaves the numerator at 6; "13" is taken.
    typeInto (numerator, "7/8");
    EXPECT_EQ ((int) timeSig[ModelIds::numerator], 6);
    typeInto (numerator, "13");
    EXPECT_EQ ((int) timeSig[ModelIds::numerator], 13);

    // Seven steps: two numerator clicks, three denominator clicks and the two typed values taken.
    EXPECT_EQ (undoSteps (p.undo), 7);
    EXPECT_EQ ((int) timeSig[ModelIds::numerator], 4);
    EXPECT_EQ ((int) timeSig[ModelIds::denominator], 4);
}

TEST (SliderBinding, AValueTheKnobCannotHoldShowsAsTheNearestEndAndIsNotWrittenBack)
{
    TRELIN_REQUIRE_DISPLAY();
    // Counts every change of the knob's value object.
    struct Counter : juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { ++changes; }
        int changes = 0;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& c : controls)
    {
        // NaN, +inf and -inf, which the knob cannot hold.
        for (const double written : { std::numeric_limits<double>::quiet_NaN(), inf, -inf })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String (written));
            ShownControl shown (c, 0.0);
            auto& knob = shown.knob();
            juce::Value knobValue (knob.getValueObject());
            Counter counter;
            knobValue.addListener (&counter);

            // As another writer than this control would write it, with the control on screen.
            shown.node.setProperty (c.property, written, nullptr);
            // After a first pump lets the knob take the value, the count restarts, so a further
            // change would show a knob still resetting itself.
            TestSupport::pump (100);
            counter.changes = 0;
            TestSupport::pump (200);
            EXPECT_EQ (counter.changes, 0) << "the knob keeps setting its value";
            // +inf shows as the maximum; -inf and NaN, which are not above 0, show as the minimum.
            EXPECT_EQ (knob.getValue(), written > 0.0 ? knob.getMaximum() : knob.getMinimum());
            const double held = shown.node[c.property];
            // The node keeps what was written, and nothing is recorded for undo.
            EXPECT_TRUE (std::isnan (written) ? std::isnan (held) : held == written) << held;
            EXPECT_FALSE (shown.p.undo.canUndo());
            knobValue.removeListener (&counter);
        }
    }
}
