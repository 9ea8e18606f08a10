// SPDX-License-Identifier: GPL-3.0-or-later
// Page changes from the window's own input, clicks and keys through the window's peer: a tab
// with the keyboard focus while the controller leads, and the sub-pages' switches once what they
// were opened for is gone.
#include "EditorTestSupport.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The main component in a window of its own at the editor's logical size, with the keyboard
// focus, as the window manager gives it to the active window.
struct PagesWindow
{
    PagesWindow()
    {
        main.setBounds (0, 0, 1135, 830);
        window = std::make_unique<EditorTest::OnDesktop> (main);
        main.getPeer()->grabFocus();
        focused = TestSupport::pumpUntil ([this] { return editor().hasKeyboardFocus (true); }, 3000);
    }

    ~PagesWindow() { window.reset(); }

    RootEditor& editor() { return *main.getRootEditor(); }
    juce::ValueTree root() { return main.getRoot(); }
    Page menu() { return juce::VariantConverter<Page>::fromVar (root()[ModelIds::menu]); }
    void show (Page p) { root().setProperty (ModelIds::menu, juce::VariantConverter<Page>::toVar (p), nullptr); }
    void controllerShows (Page p) { root().setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (p), nullptr); }

    // Clicks apart in time, so that two of them make no double-click; then what they posted runs.
    void click (juce::Component& c)
    {
        window->input().pause (1000);
        window->input().click (window->at (c, c.getLocalBounds().getCentre()));
        settle();
    }

    // A key through the window, to the component with the keyboard focus.
    void key (int code, juce::ModifierKeys modifiers = {})
    {
        main.getPeer()->handleKeyPress (juce::KeyPress (code, modifiers, 0));
        settle();
    }

    // A button's click from a key is posted; run it.
    void settle() { TestSupport::pump (50); }

    // Tab through the window's controls until the component has the keyboard focus (a click
    // leaves the focus with the editor).
    bool tabTo (juce::Component& c)
    {
        for (int i = 0; i < 100 && ! c.hasKeyboardFocus (false); ++i)
            main.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        return c.hasKeyboardFocus (false);
    }

    MainComponent main;
    std::unique_ptr<EditorTest::OnDesktop> window;
    bool focused = false;
};

const char* pageName (Page p)
{
    static const char* const names[] = { "keyboard", "settings", "sound", "loop", "trackSound", "scene", "sceneLoop" };
    const auto i = static_cast<int> (p);
    return i >= 0 && i < numPages ? names[i] : "none";
}
} // namespace

TEST (TabBar, AFocusedTabTakesNoKeyWhileTheControllerLeads)
{
    TRELIN_REQUIRE_DISPLAY();
    PagesWindow app;
    ASSERT_TRUE (app.focused);
    auto& loops = app.editor().getTabBar().getButton (2);
    app.click (loops);
    ASSERT_EQ (app.menu(), Page::loop);
    EXPECT_TRUE (app.editor().hasKeyboardFocus (false)) << "a click leaves the keyboard focus with the editor";
    ASSERT_TRUE (app.tabTo (loops));

    // The controller shows its settings page; the window follows it there, and no key on the
    // tab with the focus takes it away.
    app.controllerShows (Page::settings);
    ASSERT_EQ (app.menu(), Page::settings);
    for (const int code : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        SCOPED_TRACE (code);
        app.key (code);
        EXPECT_EQ (app.menu(), Page::settings) << pageName (app.menu());
    }
    app.root().getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, false, nullptr);

    // Back on its keyboard page the controller leaves the window its tabs, keys included.
    app.controllerShows (Page::keyboard);
    ASSERT_EQ (app.menu(), Page::keyboard);
    ASSERT_TRUE (loops.hasKeyboardFocus (false));
    app.key (juce::KeyPress::returnKey);
    EXPECT_EQ (app.menu(), Page::loop) << pageName (app.menu());
}

TEST (SubPageSwitch, TakesAClickBackOnceItsSubPageHasNothingToShow)
{
    TRELIN_REQUIRE_DISPLAY();
    PagesWindow app;
    ASSERT_TRUE (app.focused);
    const auto ctrlZ = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    // The loops page: a track armed by a click, its sound shown, the arm undone with Ctrl+Z.
    auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
    track.setProperty (ModelIds::arm, false, nullptr);
    app.root().getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);
    app.show (Page::loop);
    auto& loopTab = app.editor().getLoopTab();
    auto& changeSound = loopTab.getChangeSound().getButton();

    app.click (*loopTab.getLoopMatrix().getTrackCell (0));
    ASSERT_TRUE ((bool) track[ModelIds::arm]);
    app.click (changeSound);
    ASSERT_EQ (app.menu(), Page::trackSound);
    app.key ('z', ctrlZ);
    ASSERT_FALSE ((bool) track[ModelIds::arm]) << "Ctrl+Z undid the arm";
    EXPECT_EQ (app.menu(), Page::trackSound);
    EXPECT_EQ (loopTab.getChangeSound().getLabel().getText(), "Change Sound") << "the way back is shown";
    app.click (changeSound);
    EXPECT_EQ (app.menu(), Page::loop) << pageName (app.menu());
    EXPECT_EQ (loopTab.getChangeSound().getLabel().getText(), "");
    // Nothing armed: neither a click nor Return on the button, reached by Tab, opens it.
    app.click (changeSound);
    EXPECT_EQ (app.menu(), Page::loop) << "nothing armed: no way in";
    ASSERT_TRUE (app.tabTo (changeSound));
    app.key (juce::KeyPress::returnKey);
    EXPECT_EQ (app.menu(), Page::loop) << pageName (app.menu());

    // The snaps page: the controller's scene request ends while its snapshot is shown.
    auto scene = ModelDefaults::createScene();
    app.root().getChildWithName (ModelIds::SCENE_LIST).appendChild (scene, nullptr);
    app.show (Page::scene);
    auto& sceneTab = app.editor().getSceneTab();
    auto& editSnap = sceneTab.getEditSnap().getButton();
    scene.setProperty (ModelIds::launchFromRemote, true, nullptr);
    app.click (editSnap);
    ASSERT_EQ (app.menu(), Page::sceneLoop);
    scene.setProperty (ModelIds::launchFromRemote, false, nullptr);
    EXPECT_EQ (app.menu(), Page::sceneLoop);
    app.click (editSnap);
    EXPECT_EQ (app.menu(), Page::scene) << pageName (app.menu());
    app.click (editSnap);
    EXPECT_EQ (app.menu(), Page::scene) << "nothing requested: no way in";

    // While the controller leads, even the way back is its own.
    scene.setProperty (ModelIds::launchFromRemote, true, nullptr);
    app.click (editSnap);
    ASSERT_EQ (app.menu(), Page::sceneLoop);
    scene.setProperty (ModelIds::launchFromRemote, false, nullptr);
    app.controllerShows (Page::sceneLoop);
    app.click (editSnap);
    EXPECT_EQ (app.menu(), Page::sceneLoop);
}
