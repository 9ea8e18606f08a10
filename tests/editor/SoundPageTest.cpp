// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "editor/SoundTab.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "model/SoundBrowserLists.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using EditorTest::gridPositionOf;
// Shorthand for reading a named child list. On a node without that child, JUCE returns an invalid
// tree.
juce::ValueTree child (const juce::ValueTree& node, const juce::Identifier& type) { return node.getChildWithName (type); }

// A project with a library of `banks` banks; bank 0 holds `categories` categories, and its
// category 0 holds `presets` presets of the plugin "Synth".
struct Library
{
    // Only bank 0 gets `categories` categories, and only its category 0 gets `presets` presets.
    // Every other bank gets one category and every other category one preset. For example, Library
    // (7, 20, 30) gives bank 0 twenty categories, of which the first holds 30 presets, and banks 1
    // to 6 one category with one preset each.
    explicit Library (int banks = 2, int categories = 3, int presets = 4)
    {
        for (int b = 0; b < banks; ++b)
        {
            auto bank = ModelDefaults::createBank ("Bank " + juce::String (b));
            for (int c = 0; c < (b == 0 ? categories : 1); ++c)
            {
                auto category = ModelDefaults::createCategory ("Category " + juce::String (c));
                for (int p = 0; p < (b == 0 && c == 0 ? presets : 1); ++p)
                    child (category, ModelIds::PRESET_LIST).appendChild (preset (p, category, bank), nullptr);
                child (bank, ModelIds::CATEGORY_LIST).appendChild (category, nullptr);
            }
            bankList().appendChild (bank, nullptr);
        }
    }

    static juce::ValueTree preset (int p, const juce::ValueTree& category, const juce::ValueTree& bank)
    {
        // The state blob is the bytes "state" followed by the bytes of p. Each preset therefore
        // carries distinct binary state, which later tests compare byte for byte with what a track
        // receives.
        juce::MemoryBlock state;
        state.append ("state", 5);
        state.append (&p, sizeof (p));
        // The category and bank names are read from the nodes passed in, so the preset records
        // where it lies in the library.
        return ModelDefaults::createPreset ("Preset " + juce::String (p), category[ModelIds::name], bank[ModelIds::name], "Synth", "VST3", state);
    }

    juce::ValueTree soundList() const { return child (root, ModelIds::SOUND_LIST); }
    juce::ValueTree bankList() const { return child (soundList(), ModelIds::BANK_LIST); }
    juce::ValueTree formatList() const { return child (soundList(), ModelIds::FORMAT_LIST); }
    juce::ValueTree trackList() const { return child (root, ModelIds::TRACK_LIST); }
    juce::ValueTree bank (int b) const { return bankList().getChild (b); }
    juce::ValueTree category (int b, int c) const { return child (bank (b), ModelIds::CATEGORY_LIST).getChild (c); }
    juce::ValueTree presetNode (int b, int c, int p) const { return child (category (b, c), ModelIds::PRESET_LIST).getChild (p); }

    void addTracks (int n)
    {
        for (int i = 0; i < n; ++i)
            trackList().appendChild (ModelDefaults::createTrack ("Other", "VST"), nullptr);
    }

    juce::ValueTree root = ModelDefaults::createRoot();
    // The same undo manager is handed to the tab or matrix under test, so tests can count and undo
    // the steps they make.
    juce::UndoManager undo;
};


// The sounds page in a window of its own, with the library's browser lists keeping selections
// exclusive as the sound library does.
struct SoundPage : Library
{
    explicit SoundPage (int banks = 2, int categories = 3, int presets = 4) : Library (banks, categories, presets)
    {
        // The page is sized before the window is created, so it shows at its full 1045 × 680.
        tab.setBounds (0, 0, 1045, 680);
        window = std::make_unique<EditorTest::OnDesktop> (tab);
    }

    SoundHexMatrix& matrix() { return tab.getMatrix(); }
    // Converts the centre of a component into the window's coordinates, where the synthetic mouse
    // events are sent.
    juce::Point<float> centreOf (juce::Component& c) { return window->at (c, c.getLocalBounds().getCentre()); }
    // Clicks apart in time, so that two of them make no double-click.
    void click (juce::Component& c)
    {
        window->input().pause (1000);
        window->input().click (centreOf (c));
    }
    void doubleClick (juce::Component& c)
    {
        window->input().pause (1000);
        // The pause also comes before a double-click, so it cannot merge with an earlier click
        // into a longer click run.
        window->input().doubleClick (centreOf (c));
    }
    // Unlike click, a right click adds no pause.
    void rightClick (juce::Component& c) { window->input().click (centreOf (c), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)); }
    // Layout runs later rather than on each change, so this pumps messages until neither the
    // matrix nor the plugin list has one pending. The result of pumpUntil is not checked.
    void settle() { TestSupport::pumpUntil ([this] { return ! matrix().isLayoutPending() && ! tab.getPluginList().isLayoutPending(); }); }

    // Members are built in declaration order and destroyed in reverse. The browser lists and
    // look-and-feel exist before the tab is built, and the window is destroyed before the tab it
    // shows.
    BankList banks { bankList() };
    FormatList formats { formatList() };
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    SoundTab tab { root, undo };
    std::unique_ptr<EditorTest::OnDesktop> window;
};
} // namespace

TEST (SoundMatrix, BanksCategoriesAndPresetsOnTheirRowsWithExclusiveSelection)
{
    TRELIN_REQUIRE_DISPLAY();
    SoundPage page (7, 20, 30);
    auto& m = page.matrix();
    // The matrix fills x 270 to 685, to the right of the 270-wide plugin list checked in the
    // plugin list test.
    EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (270, 0, 415, 680));
    // Only six bank cells get a grid position. The seventh exists but is placed nowhere, shown by
    // (-1, -1).
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ (gridPositionOf (*m.getBankCell (b)), std::make_pair (0, b));
    EXPECT_EQ (gridPositionOf (*m.getBankCell (6)), std::make_pair (-1, -1)) << "a seventh bank is never shown";
    // Categories have no position until their bank is selected.
    EXPECT_EQ (gridPositionOf (*m.getCategoryCell (0, 0)), std::make_pair (-1, -1));

    page.click (*m.getBankCell (0));
    EXPECT_TRUE ((bool) page.bank (0)[ModelIds::select]);
    EXPECT_TRUE (m.getBankCell (0)->getToggleState());
    // With bank 0 selected, its 20 categories fill from (2, 0) to (4, 5). Index 16 is the last one
    // placed, so 17 are shown and the rest are not placed.
    EXPECT_EQ (gridPositionOf (*m.getCategoryCell (0, 0)), std::make_pair (2, 0));
    EXPECT_EQ (gridPositionOf (*m.getCategoryCell (0, 16)), std::make_pair (4, 5));
    EXPECT_EQ (gridPositionOf (*m.getCategoryCell (0, 17)), std::make_pair (-1, -1)) << "17 categories at most";

    page.click (*m.getCategoryCell (0, 0));
    // Presets fill from (6, 0) to (10, 5). Index 27 is the last one placed, so 28 of the 30 are
    // shown.
    EXPECT_EQ (gridPositionOf (*m.getPresetCell (0, 0, 0)), std::make_pair (6, 0));
    EXPECT_EQ (gridPositionOf (*m.getPresetCell (0, 0, 27)), std::make_pair (10, 5));
    EXPECT_EQ (gridPositionOf (*m.getPresetCell (0, 0, 28)), std::make_pair (-1, -1)) << "28 presets at most";

    // Another bank: the browser list deselects the first, whose categories and presets go.
    page.click (*m.getBankCell (1));
    EXPECT_FALSE ((bool) page.bank (0)[ModelIds::select]);
    EXPECT_FALSE (m.getBankCell (0)->getToggleState());
    EXPECT_EQ (gridPositionOf (*m.getCategoryCell (0, 0)), std::make_pair (-1, -1));
    EXPECT_EQ (gridPositionOf (*m.getPresetCell (0, 0, 0)), std::make_pair (-1, -1));
    EXPECT_EQ (gridPositionOf (*m.getCategoryCell (1, 0)), std::make_pair (2, 0));

    // A second click deselects; a right click does nothing.
    page.click (*m.getBankCell (1));
    EXPECT_FALSE ((bool) page.bank (1)[ModelIds::select]);
    // The right click leaves the selection as it was and lays nothing out.
    page.rightClick (*m.getBankCell (1));
    EXPECT_FALSE ((bool) page.bank (1)[ModelIds::select]);
    EXPECT_EQ (gridPositionOf (*m.getCategoryCell (1, 0)), std::make_pair (-1, -1));

    // Selected from elsewhere: a bank beyond the shown ones lays out its categories.
    writeSelect (page.bank (6), true);
    writeSelect (page.category (6, 0), true);
    EXPECT_EQ (gridPositionOf (*m.getBankCell (6)), std::make_pair (-1, -1));
    EXPECT_EQ (gridPositionOf (*m.getCategoryCell (6, 0)), std::make_pair (2, 0));
    EXPECT_EQ (gridPositionOf (*m.getPresetCell (6, 0, 0)), std::make_pair (6, 0));
    EXPECT_TRUE (m.getCategoryCell (6, 0)->getToggleState());
    // Neither the clicks nor the direct writes above left anything in the undo manager.
    EXPECT_EQ (page.undo.getNumActionsInCurrentTransaction(), 0) << "selection is not undoable";
    EXPECT_FALSE (page.undo.canUndo());
}

TEST (SoundMatrix, ABurstOfPresetsIsLaidOutOnceAndCellsFollowTheirNodes)
{
    TRELIN_REQUIRE_DISPLAY();
    SoundPage page (1, 1, 2);
    auto& m = page.matrix();
    writeSelect (page.bank (0), true);
    writeSelect (page.category (0, 0), true);
    page.settle();
    // The layout count after settling is the baseline for counting the layouts that follow.
    const int before = m.getNumLayouts();

    auto presets = child (page.category (0, 0), ModelIds::PRESET_LIST);
    // Twenty presets (indices 2 to 21) are appended without settling in between. One pending
    // layout should then cover all 22.
    for (int p = 2; p < 22; ++p)
        presets.appendChild (Library::preset (p, page.category (0, 0), page.bank (0)), nullptr);
    EXPECT_TRUE (m.isLayoutPending());
    page.settle();
    EXPECT_EQ (m.getNumLayouts(), before + 1);
    // Preset 21, the 22nd, lands at (9, 4), and its cell is bound to the node at that index.
    EXPECT_EQ (gridPositionOf (*m.getPresetCell (0, 0, 21)), std::make_pair (9, 4));
    EXPECT_EQ (m.getPresetCell (0, 0, 21)->getNode(), presets.getChild (21));

    // A rescan replaces the whole library: one layout again, and nothing left of the old cells.
    page.bankList().removeAllChildren (nullptr);
    Library fresh (3, 2, 2);
    for (int b = 0; b < 3; ++b)
        page.bankList().appendChild (fresh.bank (0).createCopy(), nullptr);
    page.settle();
    EXPECT_EQ (m.getNumLayouts(), before + 2);
    EXPECT_EQ (m.getNumBanks(), 3);
    int visible = 0;
    for (auto* c : m.getChildren())
        visible += c->isVisible() ? 1 : 0;
    EXPECT_EQ (visible, 3) << "three unselected banks";
    // Each bank brings 1 + 2 + 3 = 6 cells, giving 18 in all. This shows the old cells were
    // destroyed, not kept hidden, and only the three unselected bank cells are visible.
    EXPECT_EQ (m.getNumChildComponents(), 3 * (1 + 2 + 3)) << "a bank, its two categories and their three presets";

    // Without banks only the dark grid shows.
    page.bankList().removeAllChildren (nullptr);
    page.settle();
    EXPECT_EQ (m.getNumChildComponents(), 0);
    const auto image = EditorTest::render (m);
    // With no cells, pixel (34, 40) shows only the dark grey grid background.
    EXPECT_TRUE (EditorTest::near (image.getPixelAt (34, 40), colourPalette::darkGrey));
}

TEST (SoundMatrix, APresetDoubleClickAddsAnArmedTrackWithThePresetAsOneUndoStep)
{
    TRELIN_REQUIRE_DISPLAY();
    SoundPage page (1, 1, 2);
    auto& m = page.matrix();
    writeSelect (page.bank (0), true);
    writeSelect (page.category (0, 0), true);
    // Nine existing tracks leave room for exactly two more before the count of 11 disables the
    // matrix.
    page.addTracks (9);
    // Clearing the history after the setup tracks means only the double-clicks below count as undo
    // steps.
    page.undo.beginNewTransaction();
    page.undo.clearUndoHistory();

    page.doubleClick (*m.getPresetCell (0, 0, 1));
    ASSERT_EQ (page.trackList().getNumChildren(), 10);
    // The new track is appended last, at index 9. It copies the preset's names, plugin name,
    // format and state bytes, and is armed.
    const auto track = page.trackList().getChild (9);
    const auto preset = page.presetNode (0, 0, 1);
    EXPECT_EQ (track[ModelIds::presetName].toString(), "Preset 1");
    EXPECT_EQ (track[ModelIds::presetCategory].toString(), "Category 0");
    EXPECT_EQ (track[ModelIds::presetBank].toString(), "Bank 0");
    EXPECT_EQ (track[ModelIds::pluginName].toString(), "Synth");
    EXPECT_EQ (track[ModelIds::pluginFormat].toString(), "VST3");
    ASSERT_NE (track[ModelIds::pluginState].getBinaryData(), nullptr);
    EXPECT_EQ (*track[ModelIds::pluginState].getBinaryData(), *preset[ModelIds::pluginState].getBinaryData());
    EXPECT_TRUE ((bool) track[ModelIds::arm]);
    EXPECT_TRUE ((bool) preset[ModelIds::select]) << "selected by the double-click";
    EXPECT_TRUE (m.isEnabled());

    page.doubleClick (*m.getPresetCell (0, 0, 0));
    EXPECT_EQ (page.trackList().getNumChildren(), 11);
    // The eleventh track fills the list, which disables the matrix. The plugin list test shows the
    // same limit.
    EXPECT_FALSE (m.isEnabled()) << "full";
    page.doubleClick (*m.getPresetCell (0, 0, 1));
    EXPECT_EQ (page.trackList().getNumChildren(), 11);
    // Selecting preset 0 cleared preset 1. It staying unselected shows the double-click on the
    // disabled matrix did nothing at all.
    EXPECT_FALSE ((bool) page.presetNode (0, 0, 1)[ModelIds::select]) << "a disabled cell takes no double-click";

    // Each double-click undoes as one step. Removing a track frees room again, so the matrix is
    // re-enabled.
    EXPECT_TRUE (page.undo.undo());
    EXPECT_EQ (page.trackList().getNumChildren(), 10);
    EXPECT_TRUE (m.isEnabled());
    EXPECT_TRUE (page.undo.undo());
    EXPECT_EQ (page.trackList().getNumChildren(), 9);
    EXPECT_FALSE (page.undo.canUndo());
    // Selection survives the undo because it was never recorded.
    EXPECT_TRUE ((bool) page.presetNode (0, 0, 0)[ModelIds::select]);
}

TEST (TrackSoundMatrix, APresetClickLoadsItIntoTheFirstArmedTrackAsOneUndoStep)
{
    TRELIN_REQUIRE_DISPLAY();
    Library lib (1, 1, 2);
    // A BankList over the library keeps the selection exclusive, as the page does, without
    // building a whole tab.
    BankList banks (lib.bankList());
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    TrackSoundHexMatrix m (lib.bankList(), lib.undo);
    m.setSize (415, 680);
    EditorTest::OnDesktop window (m);
    const auto click = [&] (juce::Component& c) { window.input().click (window.at (c, c.getLocalBounds().getCentre())); };
    writeSelect (lib.bank (0), true);
    writeSelect (lib.category (0, 0), true);
    auto& cell = *m.getPresetCell (0, 0, 1);

    // No armed track: the click only selects.
    lib.addTracks (2);
    // The tracks are disarmed without the undo manager, so the setup adds no undo step.
    for (auto track : lib.trackList())
        track.setProperty (ModelIds::arm, false, nullptr);
    click (cell);
    EXPECT_TRUE ((bool) lib.presetNode (0, 0, 1)[ModelIds::select]);
    EXPECT_FALSE (lib.undo.canUndo());

    auto target = lib.trackList().getChild (1);
    // The target gets the same plugin name as the preset, "Synth", to show that an equal value is
    // not written again.
    target.setProperty (ModelIds::arm, true, nullptr);
    target.setProperty (ModelIds::pluginName, "Synth", nullptr);
    // The listener records each property change on the target in order, giving the exact sequence
    // of writes the load makes.
    struct Writes : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { seen.add (p.toString()); }
        juce::StringArray seen;
    } writes;
    target.addListener (&writes);

    click (cell); // already selected: loads again
    target.removeListener (&writes);
    EXPECT_TRUE ((bool) lib.presetNode (0, 0, 1)[ModelIds::select]);
    EXPECT_EQ (writes.seen.joinIntoString (" "), "pluginFormat pluginState presetName presetCategory presetBank")
        << "the same plugin name is not written";
    EXPECT_EQ (target[ModelIds::presetName].toString(), "Preset 1");
    EXPECT_EQ (*target[ModelIds::pluginState].getBinaryData(), *lib.presetNode (0, 0, 1)[ModelIds::pluginState].getBinaryData());
    // Track 0 is not armed, so it keeps its empty preset name. The load goes only to the first
    // armed track.
    EXPECT_EQ (lib.trackList().getChild (0)[ModelIds::presetName].toString(), "");

    EXPECT_TRUE (lib.undo.undo());
    EXPECT_EQ (target[ModelIds::presetName].toString(), "");
    // One undo restores both the empty preset name and the "VST" format the track was created
    // with.
    EXPECT_EQ (target[ModelIds::pluginFormat].toString(), "VST");
    EXPECT_FALSE (lib.undo.canUndo()) << "one step";
}

TEST (PluginList, FormatsPluginsAndADoubleClickThatAddsATrack)
{
    TRELIN_REQUIRE_DISPLAY();
    SoundPage page;
    auto formats = page.formatList();
    // The root's format list already holds two formats, since the appended AudioUnit ends up
    // third. Format 0 gets forty plugins and format 1 gets one.
    formats.appendChild (ModelDefaults::createFormat ("AudioUnit"), nullptr);
    for (int p = 0; p < 40; ++p)
        child (formats.getChild (0), ModelIds::PLUGIN_LIST).appendChild (ModelDefaults::createPlugin ("Vst " + juce::String (p), "VST"), nullptr);
    child (formats.getChild (1), ModelIds::PLUGIN_LIST).appendChild (ModelDefaults::createPlugin ("Three", "VST3"), nullptr);
    page.settle();
    auto& list = page.tab.getPluginList();
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 0, 270, 680));
    ASSERT_EQ (list.getNumFormats(), 3);
    EXPECT_EQ (list.getFormatButton (0)->getButtonText(), "VST");
    EXPECT_EQ (list.getFormatButton (1)->getButtonText(), "VST3");
    // The "AudioUnit" format's button shows "AU".
    EXPECT_EQ (list.getFormatButton (2)->getButtonText(), "AU");
    EXPECT_EQ (list.getFormatButton (0)->getBounds(), juce::Rectangle<int> (60, 24, 50, 30));
    EXPECT_EQ (list.getContent().getHeight(), 0) << "no format selected";

    page.click (*list.getFormatButton (0));
    EXPECT_TRUE ((bool) formats.getChild (0)[ModelIds::select]);
    page.click (*list.getFormatButton (0));
    EXPECT_TRUE ((bool) formats.getChild (0)[ModelIds::select]) << "a selected format stays selected";
    // Forty plugin rows of 30 pixels give 1200. That is taller than the 596-pixel viewport (680 -
    // 84), so only the vertical scroll bar appears.
    EXPECT_EQ (list.getContent().getHeight(), 1200);
    EXPECT_EQ (list.getViewport().getBounds(), juce::Rectangle<int> (50, 84, 170, 596));
    EXPECT_TRUE (list.getViewport().isVerticalScrollBarShown());
    EXPECT_FALSE (list.getViewport().isHorizontalScrollBarShown());
    // The rows are 30 high, so the second plugin starts at y 30.
    EXPECT_EQ (list.getPluginButton (0, 1)->getBounds(), juce::Rectangle<int> (-5, 30, 180, 30));

    // Selecting VST3 clears VST. The content then holds only VST3's single 30-pixel row.
    page.click (*list.getFormatButton (1));
    EXPECT_FALSE ((bool) formats.getChild (0)[ModelIds::select]);
    EXPECT_FALSE (list.getPluginButton (0, 0)->isVisible());
    auto& three = *list.getPluginButton (1, 0);
    EXPECT_TRUE (three.isVisible());
    EXPECT_EQ (list.getContent().getHeight(), 30);

    page.click (three);
    EXPECT_TRUE ((bool) three.getNode()[ModelIds::select]);
    page.click (three);
    EXPECT_FALSE ((bool) three.getNode()[ModelIds::select]);

    // The new transaction makes the double-click its own undo step.
    page.undo.beginNewTransaction();
    // Before the double-click the plugin is unselected. After it the plugin is selected and has
    // added one track.
    page.doubleClick (three);
    ASSERT_EQ (page.trackList().getNumChildren(), 1);
    const auto track = page.trackList().getChild (0);
    auto expected = ModelDefaults::createTrack ("Three", "VST3");
    // The track must match a freshly made track for "Three" in VST3 on every property except
    // pluginNode and pluginState, which are skipped.
    for (int i = 0; i < expected.getNumProperties(); ++i)
    {
        const auto id = expected.getPropertyName (i);
        if (id != ModelIds::pluginNode && id != ModelIds::pluginState)
            EXPECT_EQ (track[id], expected[id]) << id.toString();
    }
    EXPECT_TRUE ((bool) three.getNode()[ModelIds::select]) << "stays selected";
    // Undo removes the track but not the selection, which is not recorded.
    EXPECT_TRUE (page.undo.undo());
    EXPECT_EQ (page.trackList().getNumChildren(), 0);
    EXPECT_TRUE ((bool) three.getNode()[ModelIds::select]);

    // The click after a double-click toggles as any other.
    page.click (three);
    EXPECT_FALSE ((bool) three.getNode()[ModelIds::select]);
}

// The list's enablement is the track count and the controller's page together: a track added or
// removed while the controller is off its keyboard page leaves the list disabled.
TEST (PluginList, EnabledOnlyWithRoomForATrackAndTheControllerOnItsKeyboardPage)
{
    TRELIN_REQUIRE_DISPLAY();
    SoundPage page;
    auto& list = page.tab.getPluginList();
    // The controller's page is written as a Page value through its VariantConverter, with no undo.
    const auto setRemote = [&] (Page p) { page.root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (p), nullptr); };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool listEnabled, matrixEnabled;
    };
    // The steps build on each other. The matrix follows only the track count, with 11 disabling
    // it. The list also needs the controller on its keyboard page, so a change in count made while
    // the controller is elsewhere leaves the list off until the page returns. With 11 tracks,
    // leaving and returning to the keyboard page still leaves both disabled.
    const std::vector<Step> steps {
        { "ten tracks", [&] { page.addTracks (10); }, true, true },
        { "eleventh", [&] { page.addTracks (1); }, false, false },
        { "one removed", [&] { page.trackList().removeChild (0, nullptr); }, true, true },
        { "controller on its loop page", [&] { setRemote (Page::loop); }, false, true },
        { "track added there", [&] { page.addTracks (1); }, false, false },
        { "track removed there", [&] { page.trackList().removeChild (0, nullptr); }, false, true },
        { "controller back", [&] { setRemote (Page::keyboard); }, true, true },
        { "full and back", [&] { page.addTracks (1); setRemote (Page::settings); setRemote (Page::keyboard); }, false, false },
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (list.isEnabled(), step.listEnabled) << step.what;
        EXPECT_EQ (page.matrix().isEnabled(), step.matrixEnabled) << step.what;
    }
}
