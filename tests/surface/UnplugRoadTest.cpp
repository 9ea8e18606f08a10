// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's cable pulled in the middle of a gesture on each page, then plugged in again:
// nothing stays held in the tree, no page outlives its button, no hold deletes anything later,
// the releases launch and add nothing, the controller is painted afresh, and the button that was
// held works at its first press.
#include "SurfaceRoad.h"
#include "surface/LoopPage.h"
#include "surface/ScenePage.h"

#include <functional>

namespace
{
// Fixture for the unplug test. It adds checks that nothing is left held and that the reconnected
// controller shows page 0 again.
class UnplugRoad : public PlainSynthRoad
{
protected:
    // Counts a pad or button that is still down, or a slider position other than 0, as something
    // held.
    bool anythingHeld()
    {
        const auto remote = root().getChildWithName (ModelIds::REMOTE);
        for (const auto* list : { &ModelIds::PAD_LIST, &ModelIds::BUTTON_LIST })
            for (const auto& control : remote.getChildWithName (*list))
                if ((bool) control[ModelIds::down])
                    return true;
        return (int) remote.getChildWithName (ModelIds::SLIDER)[ModelIds::position] != 0;
    }

    // The page-0 colours of the menu buttons, as the dump paints them on the controller.
    bool showsPageZero()
    {
        // The page number, the menu-button colours and a non-negative note number on pad 0
        // together show that page 0 has been painted afresh.
        return controller.page() == number (Page::keyboard) && controller.buttonColour (0) == Rgb::of (colourPalette::offWhite)
               && controller.buttonColour (1) == Rgb::of (colourPalette::blue) && controller.buttonColour (3) == Rgb::of (colourPalette::green)
               && controller.buttonColour (4) == Rgb::of (colourPalette::yellow) && controller.buttonColour (5) == Rgb::of (colourPalette::orange)
               && controller.noteNumber (0) >= 0;
    }
};
} // namespace

TEST_F (UnplugRoad, ACablePulledMidGestureLeavesNothingHeldOnAnyPage)
{
    // One armed track playing the fixture synth, with one chord clip and one scene, so every page
    // has something to hold.
    auto track = ModelDefaults::createTrack (description.name, "VST3");
    trackList().appendChild (track, nullptr);
    auto clip = makeChordClip();
    clipList (0).appendChild (clip, nullptr);
    auto scene = ModelDefaults::createScene();
    sceneList().appendChild (scene, nullptr);
    ASSERT_EQ (engine().getTrackList().getNumTracks(), 1);
    ASSERT_TRUE ((bool) track[ModelIds::arm]);
    ASSERT_TRUE (linked());

    auto* remote = main->getRemote();
    // Each lambda fetches its pad list from the remote on every call rather than keeping a
    // reference.
    const auto loopPads = [&]() -> LoopPadList& { return remote->getPage<LoopMenu> (Page::loop)->getPadList(); };
    const auto scenePads = [&]() -> ScenePadList& { return remote->getPage<SceneMenu> (Page::scene)->getPadList(); };
    const auto arpMode = [&] { return (int) keyboard()[ModelIds::arpMode]; };

    struct Gesture
    {
        const char* what;
        Page page; // shown mid-gesture
        std::function<void()> start;
        // Whatever the gesture would still have done (its hold's time passing included) is not done.
        std::function<void()> nothingFollows;
        int button; // held: after reconnecting, its first press shows `shows`
        Page shows;
    };

    // Recorded by the slider gesture and read again after reconnecting, to count how often the arp
    // mode stepped.
    int arpModeBefore = 0;
    const Gesture gestures[] {
        { "page 0, the octave-down button held", Page::keyboard, [&] { controller.pressButton (6); }, [] {}, 6, Page::keyboard },
        { "page 1, a finger on the slider", Page::settings,
          [&]
          {
              controller.pressButton (0);
              arpModeBefore = arpMode();
              // Moving the slider to 40 steps the arp mode by one, wrapping after six modes.
              controller.moveSlider (40);
              ASSERT_EQ (arpMode(), (arpModeBefore + 1) % 6);
          },
          [] {}, 0, Page::settings },
        { "page 2, the sound button held", Page::sound, [&] { controller.pressButton (1); },
          [&] { EXPECT_EQ (trackList().getNumChildren(), 1) << "the release added no track"; }, 1, Page::sound },
        { "page 3, a clip pad held", Page::loop,
          [&]
          {
              controller.pressButton (3);
              controller.pressPad (1);
              // The clip pad is held with its press still pending. Only that pending state and a
              // hold time to come could act later.
              ASSERT_TRUE (loopPads().getClipPad (0, 0).isPressPending());
          },
          [&]
          {
              auto& held = loopPads().getClipPad (0, 0);
              EXPECT_FALSE (held.isPressPending());
              // After the unplug the press is no longer pending, and letting the full hold time
              // pass deletes nothing and launches nothing.
              holdTimePasses();
              EXPECT_EQ (clipList (0).getNumChildren(), 1) << "the clip is not deleted";
              EXPECT_FALSE ((bool) clip[ModelIds::launchFromRemote]);
              EXPECT_FALSE ((bool) clip[ModelIds::launch]);
          },
          3, Page::loop },
        { "page 4, the loop and sound buttons held", Page::trackSound,
          [&]
          {
              // Loop and then sound opens page 4. After reconnecting, pressing loop alone shows
              // the loop page.
              controller.pressButton (3);
              controller.pressButton (1);
          },
          [] {}, 3, Page::loop },
        { "page 5, a scene pad held", Page::scene,
          [&]
          {
              controller.pressButton (4);
              controller.pressPad (0);
              ASSERT_TRUE (scenePads().getScenePad (0).isPressPending());
          },
          [&]
          {
              auto& held = scenePads().getScenePad (0);
              EXPECT_FALSE (held.isPressPending());
              holdTimePasses();
              EXPECT_EQ (sceneList().getNumChildren(), 1) << "the scene is not deleted";
              EXPECT_FALSE ((bool) scene[ModelIds::launch]);
          },
          4, Page::scene },
        { "page 6, the scene and loop buttons held", Page::sceneLoop,
          [&]
          {
              controller.pressButton (4);
              // A tap on the scene page sets the scene's launchFromRemote. Pressing loop while
              // scene is still held then opens page 6.
              tapPad (0);
              ASSERT_TRUE ((bool) scene[ModelIds::launchFromRemote]);
              controller.pressButton (3);
          },
          [&]
          {
              EXPECT_FALSE ((bool) scene[ModelIds::launch]) << "the release launched nothing";
              // The flag set by the tap is cleared by hand, without the undo manager.
              scene.setProperty (ModelIds::launchFromRemote, false, nullptr);
          },
          4, Page::scene },
    };

    // The gestures share one tree and run in order. Each one must end with nothing held and page 0
    // shown, so the next starts from the same state.
    for (const auto& gesture : gestures)
    {
        SCOPED_TRACE (gesture.what);
        gesture.start();
        ASSERT_EQ (shownPage(), gesture.page);
        ASSERT_TRUE (anythingHeld());

        // The surface sees the unplug only once its input detaches. By then every hold must be
        // released in the tree and page 0 shown.
        controller.unplug();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! remote->getInput().isAttached(); }));
        EXPECT_FALSE (anythingHeld());
        EXPECT_EQ (shownPage(), Page::keyboard);
        gesture.nothingFollows();

        // Waiting for page 0's colours as well as the attached input makes sure the repaint has
        // reached the controller before the next press.
        controller.plugIn();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return remote->getInput().isAttached() && showsPageZero(); }));

        controller.pressButton (gesture.button);
        EXPECT_EQ (shownPage(), gesture.shows);
        EXPECT_EQ (controller.page(), number (gesture.shows));
        // The cut-off touch stepped the mode once. A fresh touch steps it once more, giving
        // arpModeBefore + 2, and moving the slider back to 0 leaves nothing held.
        if (gesture.page == Page::settings)
        {
            // The touch that was cut off counts no more: the next one steps the mode.
            controller.moveSlider (30);
            EXPECT_EQ (arpMode(), (arpModeBefore + 2) % 6);
            controller.moveSlider (0);
        }
        // Releasing the button that was held returns to page 0 with nothing left down.
        controller.releaseButton (gesture.button);
        EXPECT_EQ (shownPage(), Page::keyboard);
        EXPECT_FALSE (anythingHeld());
    }
}
