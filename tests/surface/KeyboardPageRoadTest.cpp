// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard page the whole way: the emulated controller turns the macro knobs of an armed
// macro-plugin track and the plugin's parameters follow, the plugin's own changes come back to
// the knobs, the octave buttons shift the keyboard the engine lays out, and a pad plays.
#include "SurfaceRoad.h"

#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "surface/KeyboardKnobList.h"

namespace
{
struct KeyboardPageRoad : public SurfaceRoad
{
    juce::ValueTree macro (int i) { return trackList().getChild (0).getChildWithName (ModelIds::MACRO_LIST).getChild (i); }
    juce::AudioProcessorParameter* parameter (int i)
    {
        auto* plugin = pluginOf (trackList().getChild (0));
        return plugin != nullptr ? plugin->getParameters()[i] : nullptr;
    }
    static Rgb macroColour (int value) { return Rgb::of (TrackMacroKnob::colourFor (value)); }
};
} // namespace

TEST_F (KeyboardPageRoad, MacroKnobsDriveTheMacroPluginBothWaysAndTheOctaveButtonsShiftTheKeyboard)
{
    ASSERT_EQ (addFixture ("MacroSynth", "Surge XT").name, "Surge XT");
    auto track = ModelDefaults::createTrack ("Surge XT", "VST3");
    track.setProperty (ModelIds::arm, true, nullptr);
    trackList().appendChild (track, nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return parameter (0) != nullptr; }));
    ASSERT_TRUE (linked());

    // Without a preset the knobs are dark and a turn waits in the knob.
    EXPECT_EQ (controller.knobColour (0), Rgb::of (colourPalette::black));
    const int before = macro (0)[ModelIds::value];
    controller.turnKnob (0, 2);
    EXPECT_EQ ((int) macro (0)[ModelIds::value], before);

    // A preset name makes them live: the waiting steps and the next turn move macro 0.
    track.setProperty (ModelIds::presetName, "Pad", nullptr);
    ControllerEmulator::settle();
    EXPECT_EQ (controller.knobColour (0), macroColour (before));
    controller.turnKnob (0, 8);
    const int turned = juce::jlimit (0, 100, before + 10);
    EXPECT_EQ ((int) macro (0)[ModelIds::value], turned);
    EXPECT_EQ (controller.knobColour (0), macroColour (turned));
    EXPECT_EQ (main->getUndoManager().getCurrentTransactionName(), "TRACK 0 MACRO 0");
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return std::abs (parameter (0)->getValue() - (float) turned / 100.0f) < 1.0e-3f; }))
        << parameter (0)->getValue();

    // The plugin moves its third macro: the model and the controller follow.
    parameter (2)->setValueNotifyingHost (0.57f);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (int) macro (2)[ModelIds::value] == 57; }));
    ControllerEmulator::settle();
    EXPECT_EQ (controller.knobColour (2), macroColour (57));

    // Octave up: dark while held, the engine lays the notes an octave higher, lit again.
    const int octave = keyboard()[ModelIds::octave];
    const int lowest = controller.noteNumber (0);
    ASSERT_EQ (controller.buttonColour (7), Rgb::of (colourPalette::peach));
    controller.pressButton (7);
    EXPECT_EQ ((int) keyboard()[ModelIds::octave], octave + 1);
    EXPECT_EQ (controller.buttonColour (7), Rgb::of (colourPalette::black));
    controller.releaseButton (7);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.noteNumber (0) == lowest + 12; })) << controller.noteNumber (0);
    EXPECT_EQ (controller.buttonColour (7), Rgb::of (colourPalette::peach));

    // The controller's undo button takes the octave back.
    controller.pressButton (8);
    controller.releaseButton (8);
    EXPECT_EQ ((int) keyboard()[ModelIds::octave], octave);

    // Another page darkens the knobs (the scene page, which lights none of its own); back on
    // page 0 they show the macros again.
    controller.pressButton (4);
    EXPECT_EQ (controller.page(), 5);
    for (int knob = 0; knob < 4; ++knob)
        EXPECT_EQ (controller.knobColour (knob), Rgb::of (colourPalette::black)) << knob;
    controller.releaseButton (4);
    EXPECT_EQ (controller.page(), 0);
    EXPECT_EQ (controller.knobColour (0), macroColour (turned));
    EXPECT_EQ (controller.knobColour (2), macroColour (57));

    // A pad plays the armed track's synth: the controller sends the note its layout gave it.
    ASSERT_TRUE (measure());
    EXPECT_LT (capture.peak (0), silent);
    const int note = controller.noteNumber (30);
    controller.noteOn (note, 110);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return capture.peak (0) > audible || capture.peak (1) > audible; })) << capture.peak (0);
    controller.noteOff (note);
}
