// SPDX-License-Identifier: GPL-3.0-or-later
// The settings page the whole way: the emulated controller holds button 0, turns the knobs,
// switches the metronome, steps the arpeggiator mode with the slider and sees knob 0 and the
// zones blink on the free-running beat with the transport stopped; the metronome is heard.
#include "SurfaceRoad.h"

#include "model/Constants.h"
#include "model/ModelDefaults.h"

namespace
{
using SettingsPageRoad = SurfaceRoad;
} // namespace

TEST_F (SettingsPageRoad, KnobsButtonsSliderAndBlinkOnTheEngine)
{
    ASSERT_TRUE (linked());
    auto metronome = node (ModelIds::METRONOME);

    controller.pressButton (0);
    ASSERT_EQ (controller.page(), 1);
    EXPECT_EQ (controller.buttonColour (0), Rgb::of (colourPalette::offWhite));
    for (int b = 1; b <= 5; ++b)
        EXPECT_EQ (controller.buttonColour (b), Rgb::of (colourPalette::black)) << b;
    // The pads mirror the notes, flipped.
    EXPECT_EQ (controller.padColour (55), controller.noteColour (0));
    EXPECT_EQ (controller.padColour (5), controller.noteColour (60));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.knobColour (1) == Rgb::of (rootColours[0]); }));
    EXPECT_EQ (controller.knobColour (3), Rgb::of (juce::Colour (0xff333332)));

    // Tempo and luminosity, bounded.
    const int bpm = playhead()[ModelIds::bpm];
    controller.turnKnob (0, 5);
    EXPECT_EQ ((int) playhead()[ModelIds::bpm], bpm + 5);
    controller.turnKnob (3, -100);
    EXPECT_EQ ((int) keyboard()[ModelIds::luminosity], 5);
    EXPECT_EQ (controller.luminosity(), 5);

    // The root wraps.
    controller.turnKnob (1, -1);
    EXPECT_EQ ((int) keyboard()[ModelIds::root], 11);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.knobColour (1) == Rgb::of (rootColours[11]); }));

    // The slider steps the arpeggiator mode once per touch.
    const int mode = keyboard()[ModelIds::arpMode];
    controller.moveSlider (30);
    controller.moveSlider (80);
    controller.moveSlider (0);
    EXPECT_EQ ((int) keyboard()[ModelIds::arpMode], (mode + 1) % 6);
    EXPECT_EQ (controller.arpMode(), (mode + 1) % 6);

    // With the transport stopped, knob 0 flashes on the free-running beat.
    ASSERT_FALSE ((bool) playhead()[ModelIds::play]);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.knobColour (0) == Rgb::of (colourPalette::offWhite); }, 3000));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return controller.knobColour (0) == Rgb::of (colourPalette::black); }, 3000));
    bool zoneLit = false;
    EXPECT_TRUE (TestSupport::pumpUntil ([&]
                                         {
                                             for (int z = 0; z < 6; ++z)
                                                 zoneLit = zoneLit || controller.sliderZoneColour (z) == Rgb::of (colourPalette::offWhite);
                                             return zoneLit;
                                         },
                                         3000));

    // The metronome, as one undo step, heard once the transport runs.
    ASSERT_TRUE (measure());
    EXPECT_LT (capture.peak (0), silent);
    controller.pressButton (10);
    controller.releaseButton (10);
    EXPECT_TRUE ((bool) metronome[ModelIds::play]);
    controller.releaseButton (0);
    EXPECT_EQ (controller.page(), 0);
    for (int z = 0; z < 6; ++z)
        EXPECT_EQ (controller.sliderZoneColour (z), Rgb::of (colourPalette::black)) << z;

    controller.pressButton (5);
    controller.releaseButton (5);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return capture.peak (0) > audible || capture.peak (1) > audible; }, 8000))
        << capture.peak (0);
}
