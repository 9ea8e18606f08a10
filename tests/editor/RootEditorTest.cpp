// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "app/MainComponent.h"
#include "app/WindowTools.h"
#include "editor/RootEditor.h"
#include "model/ColourConverter.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using EditorTest::near;

namespace
{
// Gives the tests a MainComponent at 1135 × 830, the logical size the layout test expects, and
// reaches the root tree, the editor and the playhead through it.
struct App
{
    App() { main.setSize (1135, 830); }
    MainComponent main;
    juce::ValueTree root() { return main.getRoot(); }
    RootEditor& editor() { return *main.getRootEditor(); }
    juce::ValueTree playhead() { return root().getChildWithName (ModelIds::PLAYHEAD); }
};
} // namespace

// The toolbar is 110 high and the tab bar starts at y 100, so the two overlap by 10 pixels. The
// pages fill 90 + 1045 = 1135 across and reach y 780, where the 50-high slider bar runs to 830.
TEST (RootEditor, LayoutAtTheLogicalSize)
{
    App app;
    auto& e = app.editor();
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1135, 830));
    EXPECT_EQ (e.getToolbar().getBounds(), juce::Rectangle<int> (0, 0, 1135, 110));
    EXPECT_EQ (e.getTabBar().getBounds(), juce::Rectangle<int> (0, 100, 90, 680));
    const std::pair<juce::Component*, juce::Component*> pages[] {
        { &e.getSettingsTab(), &e.getSettingsTab().getKeyboardMatrix() }, { &e.getSoundTab(), &e.getSoundTab().getMatrix() },
        { &e.getLoopTab(), &e.getLoopTab().getLoopMatrix() }, { &e.getSceneTab(), &e.getSceneTab().getSceneMatrix() }
    };
    for (auto [page, matrix] : pages)
    {
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (90, 100, 1045, 680));
        // The matrix bounds are relative to the page: each matrix starts at x 270, just after the
        // 270-wide plugin list.
        EXPECT_EQ (matrix->getBounds(), juce::Rectangle<int> (270, 0, 415, 680));
    }
    EXPECT_EQ (e.getSoundTab().getPluginList().getBounds(), juce::Rectangle<int> (0, 0, 270, 680));
    for (juce::Component* bar : { static_cast<juce::Component*> (&e.getMacroBarBackground()), static_cast<juce::Component*> (&e.getKeyboardMacroBar()),
                                  static_cast<juce::Component*> (&e.getSettingsMacroBar()), static_cast<juce::Component*> (&e.getLoopMacroBar()) })
        EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (360, 0, 415, 110));
    EXPECT_EQ (e.getSliderBar().getBounds(), juce::Rectangle<int> (360, 780, 415, 50));

    auto& version = e.getVersionLabel();
    EXPECT_EQ (version.getText(), "1.0.1");
    EXPECT_EQ (version.getBottom(), 830);
    EXPECT_EQ (version.getHeight(), 20);
    EXPECT_NEAR (version.getRight(), 1135, 1);
    EXPECT_EQ (version.findColour (juce::Label::textColourId), colourPalette::darkGrey);
    // Being the last child, the version label is painted over every other component.
    EXPECT_EQ (e.getIndexOfChildComponent (&version), e.getNumChildComponents() - 1);

    // The toolbar's value controls in their slots.
    auto& bar = e.getToolbar();
    EXPECT_EQ (bar.getTempoSlider().getBounds(), juce::Rectangle<int> (90, 0, 90, 110));
    EXPECT_EQ (bar.getTimeSigEditor().getBounds(), juce::Rectangle<int> (190, 30, 70, 50));
    EXPECT_EQ (bar.getMasterGainSlider().getBounds(), juce::Rectangle<int> (1065, 30, 50, 50));
}

// Checks that menu picks the visible page and menuFromRemote picks the macro bar. The bars and the
// slider bar are enabled only when the two values match, and the bar background always stays
// visible.
TEST (RootEditor, MenuChoosesThePageAndMenuFromRemoteTheMacroBar)
{
    App app;
    auto& e = app.editor();
    auto root = app.root();

    struct Case { int menu, remote; juce::Component* page; juce::Component* bar; };
    juce::Component* none = nullptr;
    // Menus 0 and 1 show settings, 2 shows sound, 3 and 4 show the loop page, 5 and 6 show scenes,
    // and 7 and -1 show no page. Only remote values 0, 1 and 3 have a macro bar. The last case
    // keeps the keyboard bar visible but disabled, because the two values differ.
    const Case cases[] = {
        { 0, 0, &e.getSettingsTab(), &e.getKeyboardMacroBar() },
        { 1, 1, &e.getSettingsTab(), &e.getSettingsMacroBar() },
        { 2, 2, &e.getSoundTab(), none },
        { 3, 3, &e.getLoopTab(), &e.getLoopMacroBar() },
        { 4, 4, &e.getLoopTab(), none },
        { 5, 5, &e.getSceneTab(), none },
        { 6, 6, &e.getSceneTab(), none },
        { 7, 7, none, none },
        { -1, -1, none, none },
        { 3, 0, &e.getLoopTab(), &e.getKeyboardMacroBar() },
    };
    for (const auto& c : cases)
    {
        // The controller surface brings the editor to page 0 when the controller returns to it.
        root.setProperty (ModelIds::menuFromRemote, c.remote, nullptr);
        root.setProperty (ModelIds::menu, c.menu, nullptr);
        for (juce::Component* page : { static_cast<juce::Component*> (&e.getSettingsTab()), static_cast<juce::Component*> (&e.getSoundTab()),
                                       static_cast<juce::Component*> (&e.getLoopTab()), static_cast<juce::Component*> (&e.getSceneTab()) })
            EXPECT_EQ (page->isVisible(), page == c.page) << c.menu << "," << c.remote;
        for (juce::Component* bar : { static_cast<juce::Component*> (&e.getKeyboardMacroBar()), static_cast<juce::Component*> (&e.getSettingsMacroBar()),
                                      static_cast<juce::Component*> (&e.getLoopMacroBar()) })
        {
            EXPECT_EQ (bar->isVisible(), bar == c.bar) << c.remote;
            EXPECT_EQ (bar->isEnabled(), c.menu == c.remote);
        }
        EXPECT_TRUE (e.getMacroBarBackground().isVisible());
        EXPECT_EQ (e.getSliderBar().isEnabled(), c.menu == c.remote);
    }

    // Bringing the editor to the controller's page enables the bars again.
    root.setProperty (ModelIds::menu, 0, nullptr);
    EXPECT_TRUE (e.getKeyboardMacroBar().isEnabled());
    EXPECT_TRUE (e.getSliderBar().isEnabled());
}

// Checks that the playhead's record flag forces menu 0 and disables the tab bar while it lasts. A
// track recorder's record flag also forces page 0, and turning either flag off leaves the page
// where it is.
TEST (RootEditor, RecordingBringsTheEditorToPageZeroAndLocksTheTabBar)
{
    App app;
    auto& e = app.editor();
    auto root = app.root();
    auto playhead = app.playhead();
    root.setProperty (ModelIds::menu, 5, nullptr);

    playhead.setProperty (ModelIds::record, true, nullptr);
    EXPECT_EQ ((int) root[ModelIds::menu], 0);
    EXPECT_TRUE (e.getSettingsTab().isVisible());
    EXPECT_FALSE (e.getTabBar().isEnabled());

    // While recording, another recorder's record flag brings page 0 back.
    root.setProperty (ModelIds::menu, 3, nullptr);
    // The track and its recorder are added while the editor is running, so the editor must notice
    // recorders that appear after it was built.
    juce::ValueTree track (ModelIds::TRACK), trackRecorder (ModelIds::RECORDER);
    track.appendChild (trackRecorder, nullptr);
    root.getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);
    trackRecorder.setProperty (ModelIds::record, true, nullptr);
    EXPECT_EQ ((int) root[ModelIds::menu], 0);

    playhead.setProperty (ModelIds::record, false, nullptr);
    EXPECT_TRUE (e.getTabBar().isEnabled());
    EXPECT_EQ ((int) root[ModelIds::menu], 0);
    // Once the playhead stops, the page can be changed, and turning off a track recorder does not
    // move it back.
    root.setProperty (ModelIds::menu, 2, nullptr);
    trackRecorder.setProperty (ModelIds::record, false, nullptr);
    EXPECT_EQ ((int) root[ModelIds::menu], 2);
    // The page changes forced by recording leave nothing on the undo stack.
    EXPECT_FALSE (app.main.getUndoManager().canUndo());
}

TEST (RootEditor, PaintsTheFrameWithTheEmptyGridAndTheToolbarKnobs)
{
    App app;
    auto& e = app.editor();
    // The keyboard page shows the pads' notes on the grid: note 30 lies on the centre line.
    const auto note = app.root().getChildWithName (ModelIds::KEYBOARD).getChildWithName (ModelIds::NOTE_LIST).getChild (30);
    const auto noteColour = juce::VariantConverter<juce::Colour>::fromVar (note[ModelIds::colour]);
    ASSERT_NE (noteColour, colourPalette::black);
    // x 567 is the editor's middle column, and y 440 lies on the centre line that the existing
    // comment describes.
    EXPECT_TRUE (near (EditorTest::render (e).getPixelAt (1135 / 2, 100 + 300 + 40), noteColour));

    app.root().setProperty (ModelIds::menu, juce::VariantConverter<Page>::toVar (Page::scene), nullptr);
    const auto image = EditorTest::render (e);
    // The page's grid: the centre of cell (0, 0) at page (270 + 34, 40), editor (394, 140).
    EXPECT_TRUE (near (image.getPixelAt (394, 140), colourPalette::darkGrey));
    // The grid's centre line is the editor's.
    EXPECT_TRUE (near (image.getPixelAt (1135 / 2, 100 + 300 + 40), colourPalette::darkGrey));
    // The tempo knob's background arc at 9 o'clock-ish (radius 23.5 round (135, 55)).
    EXPECT_TRUE (near (image.getPixelAt (135 - 23, 55), colourPalette::offWhite, 60)
                 || near (image.getPixelAt (135 - 23, 55), colourPalette::darkGrey, 20));
}

TEST (RootEditor, TakesTheKeyboardFocusWhenShownAndAfterAProjectSwitch)
{
    TRELIN_REQUIRE_DISPLAY();
    App app;
    app.main.setBounds (0, 0, 1135, 830);
    app.main.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    app.main.setVisible (true);
    ASSERT_NE (app.main.getPeer(), nullptr);
    // The window manager activates the window as the pointer moves into it. (A window's own ask
    // for the focus is refused while the window manager has not yet mapped it: on a loaded
    // machine, with the pointer elsewhere, the window was then left without the focus.)
    WindowTools::focus (app.main);
    ASSERT_TRUE (WindowTools::pollUntil ([&] { return app.editor().hasKeyboardFocus (true); }, 3000));

    // Loading a fresh root switches the project, and the editor must win the focus back within
    // 3000 ms.
    app.main.loadProject (ModelDefaults::createRoot());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return app.editor().hasKeyboardFocus (true); }, 3000));
    // The window leaves the desktop before App is destroyed, so the component is not torn down
    // while it still has a peer.
    app.main.removeFromDesktop();
}
