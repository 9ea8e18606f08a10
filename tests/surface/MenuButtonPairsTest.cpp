// SPDX-License-Identifier: GPL-3.0-or-later
// Two menu buttons at once, on the whole surface (menu buttons and every page): whatever order
// they are pressed and released in, once neither is held the controller is back on page 0.
#include "PageTestBase.h"

#include "model/Constants.h"
#include "surface/MenuButtonBar.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// One armed track and one requested scene, so that button 1 on the loop page and button 3 on
// the scene page open their sub-pages.
struct WholeSurface : public PageTestBase
{
    std::unique_ptr<MenuButtonBar> menuButtons;

    WholeSurface()
    {
        auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
        track.setProperty (ModelIds::arm, true, nullptr);
        trackList.appendChild (track, nullptr);
        auto scene = ModelDefaults::createScene();
        scene.setProperty (ModelIds::launchFromRemote, true, nullptr);
        root.getChildWithName (ModelIds::SCENE_LIST).appendChild (scene, nullptr);

        menuButtons = std::make_unique<MenuButtonBar> (root, chores);
        pages = std::make_unique<PageDispatcher> (root);
        pages->buildEveryPage ({ root, undoManager, clock, chores });
        pages->start();
    }

    ~WholeSurface()
    {
        pages.reset();
        menuButtons.reset();
    }
};
} // namespace

TEST (MenuButtonPairs, OnceNoMenuButtonIsHeldThePageIsTheKeyboardPage)
{
    // Every ordered pair of menu buttons (0 to 5), released in either order, with and without
    // a recording started from the window while the first is held.
    for (bool recordingStarts : { false, true })
        for (int first = 0; first <= RemoteButtonIndex::play; ++first)
            for (int second = 0; second <= RemoteButtonIndex::play; ++second)
                for (bool firstReleasedFirst : { true, false })
                {
                    if (first == second)
                        continue;

                    WholeSurface surface;
                    // The record button would otherwise start a recording, and every button
                    // after it would be ignored.
                    surface.playhead.setProperty (ModelIds::recordEnable, false, nullptr);
                    surface.pressButton (first);
                    if (recordingStarts)
                        surface.playhead.setProperty (ModelIds::record, true, nullptr);
                    surface.pressButton (second);
                    surface.releaseButton (firstReleasedFirst ? first : second);
                    surface.releaseButton (firstReleasedFirst ? second : first);

                    EXPECT_EQ (surface.page(), Page::keyboard)
                        << "held " << first << ", then " << second << ", released " << (firstReleasedFirst ? first : second)
                        << " first" << (recordingStarts ? ", recording started meanwhile" : "");

                    // Nothing is left held over for the next gesture: each page button shows its page again.
                    if (! recordingStarts)
                    {
                        surface.pressButton (RemoteButtonIndex::settings);
                        EXPECT_EQ (surface.page(), Page::settings) << first << ", " << second;
                        surface.releaseButton (RemoteButtonIndex::settings);
                        EXPECT_EQ (surface.page(), Page::keyboard) << first << ", " << second;
                    }
                }
}

TEST (MenuButtonPairs, TheFirstHeldButtonWaitsForTheSecondAsBefore)
{
    // Held 0, then 3, then 0 released: the settings page stays until 3 goes too.
    WholeSurface surface;
    surface.pressButton (RemoteButtonIndex::settings);
    surface.pressButton (RemoteButtonIndex::loop);
    EXPECT_EQ (surface.page(), Page::settings);
    surface.releaseButton (RemoteButtonIndex::settings);
    EXPECT_EQ (surface.page(), Page::settings);
    surface.releaseButton (RemoteButtonIndex::loop);
    EXPECT_EQ (surface.page(), Page::keyboard);
}
