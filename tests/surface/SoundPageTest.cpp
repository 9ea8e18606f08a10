// SPDX-License-Identifier: GPL-3.0-or-later
// The sound and track-sound pages on a project tree of their own, with the sound library's
// browser lists keeping the selection exclusive as they do in the application.
#include "model/SoundBrowserLists.h"
#include "support/TestSupport.h"
#include "PageTestFixture.h"
#include "surface/SoundPage.h"
#include "surface/TrackSoundPage.h"

#include <map>

namespace
{
using colourPalette::black;

// Fixture for the sound (page 2) and track-sound pages. It adds a sound library under the
// fixture's root, and a BankList browser over that library keeps each level's selection to one
// node. The pages themselves come from PageTestFixture and are made only when a test calls
// build().
struct SoundPageTest : public PageTestFixture
{
    // The library the pages read lies inside root. addLibrary appends to this same tree, so the
    // browser and the pages see every bank the tests add.
    juce::ValueTree bankList { SoundPage::bankListOf (root) };
    std::unique_ptr<BankList> browser;

    // The browser is made in the body, after bankList has been initialised from root, so it wraps
    // the finished list.
    SoundPageTest() { browser = std::make_unique<BankList> (bankList); }
    ~SoundPageTest() override
    {
        // The pages are made by build(), after the browser. They are released first, so the
        // browser outlives everything built on top of it.
        pages.reset();
        browser.reset();
    }

    // Banks with the given numbers of categories, each category with the given number of presets.
    void addLibrary (const std::vector<std::vector<int>>& presetsPerCategoryPerBank)
    {
        // Example: {{3, 2}, {1}} gives "Bank 0" with "Category 0" (three presets) and "Category 1"
        // (two), then "Bank 1" with one category of one preset. The names come from the loop
        // indices, which is why the tests expect strings like "Preset 1" and "Bank 0".
        for (size_t b = 0; b < presetsPerCategoryPerBank.size(); ++b)
        {
            const auto bankName = "Bank " + juce::String ((int) b);
            auto bank = ModelDefaults::createBank (bankName);
            for (size_t c = 0; c < presetsPerCategoryPerBank[b].size(); ++c)
            {
                const auto categoryName = "Category " + juce::String ((int) c);
                auto category = ModelDefaults::createCategory (categoryName);
                for (int p = 0; p < presetsPerCategoryPerBank[b][c]; ++p)
                {
                    // Every preset carries the same five bytes of state. The add-track test
                    // compares the new track's plugin state against exactly this block.
                    juce::MemoryBlock state ("state", 5);
                    // Each preset also records its category and bank names and the plugin it
                    // belongs to. These are the values a loaded track takes over.
                    category.getChildWithName (ModelIds::PRESET_LIST)
                        .appendChild (ModelDefaults::createPreset ("Preset " + juce::String (p), categoryName, bankName,
                                                                   "Trelin Test Synth", "VST3", state),
                                      nullptr);
                }
                // A category is attached only after its presets are in place.
                bank.getChildWithName (ModelIds::CATEGORY_LIST).appendChild (category, nullptr);
            }
            // Each bank enters the live list in one append, already complete with its categories
            // and presets.
            bankList.appendChild (bank, nullptr);
        }
    }

    // Index accessors. An index out of range gives an invalid tree rather than failing.
    juce::ValueTree bank (int b) const { return bankList.getChild (b); }
    juce::ValueTree category (int b, int c) const { return bank (b).getChildWithName (ModelIds::CATEGORY_LIST).getChild (c); }
    juce::ValueTree preset (int b, int c, int p) const { return category (b, c).getChildWithName (ModelIds::PRESET_LIST).getChild (p); }
    // A node that has never been selected has no select property, and the missing value reads as
    // false.
    bool selected (const juce::ValueTree& node) const { return node[ModelIds::select]; }

    // The expected picture: the given pads in the given colours, every other pad black.
    static std::vector<juce::uint32> picture (const std::map<int, juce::Colour>& lit)
    {
        // One entry per pad, all black, in ARGB so the whole grid compares as one vector against
        // padPicture().
        std::vector<juce::uint32> expected ((size_t) ModelDefaults::numPads, black.getARGB());
        for (auto& [pad, colour] : lit)
            expected[(size_t) pad] = colour.getARGB();
        return expected;
    }

    // Lights count consecutive pads from first. A later fill or assignment overwrites earlier
    // colours, and a count of 0 changes nothing.
    static void fill (std::map<int, juce::Colour>& lit, int first, int count, juce::Colour colour)
    {
        for (int i = 0; i < count; ++i)
            lit[first + i] = colour;
    }

    // Appended without the undo manager, so setting up tracks never leaves an undo step.
    juce::ValueTree addTrack (bool armed)
    {
        auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
        track.setProperty (ModelIds::arm, armed, nullptr);
        trackList.appendChild (track, nullptr);
        return track;
    }
};
} // namespace

TEST_F (SoundPageTest, BanksCategoriesAndPresetsLieOnTheirRowsUpToTheirCaps)
{
    // Seven banks; bank 0 has 20 categories, its category 0 has 30 presets.
    std::vector<std::vector<int>> library (7, std::vector<int> { 1 });
    library[0] = std::vector<int> (20, 2);
    library[0][0] = 30;
    addLibrary (library);
    build();

    pressButton (RemoteButtonIndex::sound);
    EXPECT_EQ (shownPage(), Page::sound);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::map<int, juce::Colour> lit;
    };

    std::map<int, juce::Colour> banksOnly;
    // Only pads 0–5 light although there are seven banks, hence "six banks of seven".
    fill (banksOnly, 0, 6, colourPalette::navy);
    auto bankSelected = banksOnly;
    bankSelected[0] = colourPalette::blue;
    // Bank 0's 20 categories appear as only 17, on pads 11 to 27.
    fill (bankSelected, 11, 17, colourPalette::navy);
    auto categorySelected = bankSelected;
    categorySelected[11] = colourPalette::blue;
    // Category 0's 30 presets appear as only 28, on pads 33 to 60.
    fill (categorySelected, 33, 28, colourPalette::navy);
    auto presetSelected = categorySelected;
    // Preset 2 sits on pad 35, that is 33 + 2.
    presetSelected[35] = colourPalette::blue;
    // Bank 6 has no pad in the bank row. Selecting it from the window still lights its single
    // category on pad 11, while no bank pad turns blue.
    auto seventhBank = banksOnly;
    fill (seventhBank, 11, 1, colourPalette::navy);

    // The steps run in order and build on each other; each expected picture holds only after the
    // previous steps.
    const Step steps[] {
        { "six banks of seven, nothing else", [] {}, banksOnly },
        { "bank 0 pressed: its first 17 categories", [this] { tapPad (0); }, bankSelected },
        { "category 0 pressed: its first 28 presets", [this] { tapPad (11); }, categorySelected },
        { "preset 2 pressed", [this] { tapPad (35); }, presetSelected },
        { "bank 0 pressed again: deselected with all below it", [this] { tapPad (0); }, banksOnly },
        { "the seventh bank selected in the window shows its categories", [this] { writeSelect (bank (6), true); }, seventhBank },
    };

    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (padPicture(), picture (step.lit)) << step.what;
    }

    // Deselecting bank 0 also cleared its category and preset. Selecting bank 6 afterwards does
    // not bring them back.
    EXPECT_FALSE (selected (category (0, 0)));
    EXPECT_FALSE (selected (preset (0, 0, 2)));

    // Button colours of the page.
    for (int i = 0; i <= RemoteButtonIndex::up; ++i)
        EXPECT_EQ (buttonColour (i), i == RemoteButtonIndex::sound ? colourPalette::blue : black) << i;
}

TEST_F (SoundPageTest, ReleasingButtonOneAddsOneTrackWithTheSelectedPresetAsOneUndoStep)
{
    // Pads for this library: bank 0 on pad 0, its category 1 on pad 12 (11 + 1), and that
    // category's preset 1 on pad 34 (33 + 1).
    addLibrary ({ { 3, 2 }, { 1 } });
    build();

    pressButton (RemoteButtonIndex::sound);
    tapPad (0);
    tapPad (12);
    tapPad (34);
    ASSERT_TRUE (selected (preset (0, 1, 1)));
    // The selections are cleared from the history, so an undo can only reach what the release
    // records.
    undoManager.clearUndoHistory();

    // Releasing the sound button leaves page 2 for the keyboard page. It also adds a track that
    // copies the selected preset's names, plugin and state, and the track is armed.
    releaseButton (RemoteButtonIndex::sound);
    EXPECT_EQ (shownPage(), Page::keyboard);
    ASSERT_EQ (trackList.getNumChildren(), 1);
    const auto track = trackList.getChild (0);
    EXPECT_EQ (track[ModelIds::presetName].toString(), "Preset 1");
    EXPECT_EQ (track[ModelIds::presetCategory].toString(), "Category 1");
    EXPECT_EQ (track[ModelIds::presetBank].toString(), "Bank 0");
    EXPECT_EQ (track[ModelIds::pluginName].toString(), "Trelin Test Synth");
    EXPECT_TRUE ((bool) track[ModelIds::arm]);
    ASSERT_NE (track[ModelIds::pluginState].getBinaryData(), nullptr);
    EXPECT_EQ (*track[ModelIds::pluginState].getBinaryData(), juce::MemoryBlock ("state", 5));

    // A single undo removes the whole track and leaves nothing more to undo, so the release was
    // recorded as one transaction.
    EXPECT_TRUE (undoManager.undo());
    EXPECT_EQ (trackList.getNumChildren(), 0);
    EXPECT_FALSE (undoManager.canUndo());

    // Released with no preset selected (page 2 entered with none): back to page 0 only.
    writeSelect (preset (0, 1, 1), false);
    // With no preset selected, a press and release of the sound button only changes the page; no
    // track and no undo step follow.
    pressButton (RemoteButtonIndex::sound);
    releaseButton (RemoteButtonIndex::sound);
    EXPECT_EQ (shownPage(), Page::keyboard);
    EXPECT_EQ (trackList.getNumChildren(), 0);
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (SoundPageTest, ATrackAddedFromTheWindowMeanwhileLeavesNoRoomForAnotherOnRelease)
{
    // Ten tracks exist when the page opens, and an eleventh arrives from outside while the page is
    // shown. After that the release adds no track and records nothing.
    addLibrary ({ { 1 } });
    for (int i = 0; i < 10; ++i)
        addTrack (false);
    build();

    pressButton (RemoteButtonIndex::sound);
    ASSERT_EQ (shownPage(), Page::sound);
    tapPad (0);
    tapPad (11);
    tapPad (33);
    addTrack (false); // the eleventh, from the window
    undoManager.clearUndoHistory();

    releaseButton (RemoteButtonIndex::sound);
    EXPECT_EQ (shownPage(), Page::keyboard);
    EXPECT_EQ (trackList.getNumChildren(), 11);
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (SoundPageTest, ARescanRebuildsTheCellsOnceAndLaysThemOutWithTheSelection)
{
    // Category 0 of bank 0 starts with two presets on pads 33 and 34. After three more arrive,
    // five presets fill pads 33 to 37 and pad 38 stays black.
    addLibrary ({ { 2 } });
    build();
    pressButton (RemoteButtonIndex::sound);
    tapPad (0);
    tapPad (11);
    auto& padList = page<SoundMenu> (Page::sound).getPadList();

    // Presets arrive one by one, as a scan adds them.
    auto presets = category (0, 0).getChildWithName (ModelIds::PRESET_LIST);
    for (int i = 0; i < 3; ++i)
        presets.appendChild (ModelDefaults::createPreset ("New " + juce::String (i), "Category 0", "Bank 0", "Trelin Test Synth", "VST3", {}),
                             nullptr);
    // The appends only mark a rebuild as pending. Pad 35, the third preset's pad, stays black
    // until that deferred rebuild runs on the message loop.
    EXPECT_TRUE (padList.isRebuildPending());
    EXPECT_EQ (padColour (35), black) << "not before the deferred rebuild";

    // pumpUntil runs the message loop until the pad list reports its rebuild done. The rebuild
    // keeps the selection of bank 0 and category 0, so both still show blue.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! padList.isRebuildPending(); }));
    for (int pad = 33; pad < 38; ++pad)
        EXPECT_EQ (padColour (pad), colourPalette::navy) << pad;
    EXPECT_EQ (padColour (38), black);
    EXPECT_EQ (padColour (0), colourPalette::blue);
    EXPECT_EQ (padColour (11), colourPalette::blue);

    // The new cells answer presses.
    tapPad (37);
    EXPECT_TRUE (selected (preset (0, 0, 4)));
    EXPECT_EQ (padColour (37), colourPalette::blue);

    // Not shown: a rebuild still happens, and nothing is painted.
    releaseButton (RemoteButtonIndex::sound);
    const auto before = padPicture();
    presets.removeChild (0, nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! padList.isRebuildPending(); }));
    EXPECT_EQ (padPicture(), before);
}

//==============================================================================
TEST_F (SoundPageTest, APresetPressOnTheTrackSoundPageLoadsItIntoTheFirstArmedTrackAsOneUndoStep)
{
    addLibrary ({ { 2 } });
    // Preset 1 is given a different plugin name, so loading it visibly replaces the plugin of the
    // track that receives it.
    auto other = preset (0, 0, 1);
    other.setProperty (ModelIds::pluginName, "Surge XT", nullptr);
    // Track 0 is unarmed, track 1 is the first armed track, and track 2 is armed too; only track 1
    // may change.
    addTrack (false);
    auto armed = addTrack (true);
    auto alsoArmed = addTrack (true);
    armed.setProperty (ModelIds::presetName, "Before", nullptr);
    build();

    // Holding loop and then pressing sound opens the track-sound page. On that page the sound
    // button shows blue and loop shows green.
    pressButton (RemoteButtonIndex::loop);
    pressButton (RemoteButtonIndex::sound);
    ASSERT_EQ (shownPage(), Page::trackSound);
    for (int i = 0; i <= RemoteButtonIndex::up; ++i)
    {
        const auto expected = i == RemoteButtonIndex::sound ? colourPalette::blue
                              : i == RemoteButtonIndex::loop ? colourPalette::green
                                                              : black;
        EXPECT_EQ (buttonColour (i), expected) << i;
    }
    tapPad (0);
    tapPad (11);
    undoManager.clearUndoHistory();

    // Pad 34 is preset 1 of category 0. On this page the press both selects the preset and loads
    // it into the first armed track.
    tapPad (34);
    EXPECT_TRUE (selected (other));
    EXPECT_EQ (padColour (34), colourPalette::blue);
    EXPECT_EQ (armed[ModelIds::pluginName].toString(), "Surge XT");
    EXPECT_EQ (armed[ModelIds::presetName].toString(), "Preset 1");
    EXPECT_EQ (armed[ModelIds::presetCategory].toString(), "Category 0");
    EXPECT_EQ (armed[ModelIds::presetBank].toString(), "Bank 0");
    EXPECT_EQ (alsoArmed[ModelIds::pluginName].toString(), "Trelin Test Synth") << "only the first armed track";

    // A second press of the same preset stays selected and changes nothing new.
    tapPad (34);
    EXPECT_TRUE (selected (other));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (armed[ModelIds::pluginName].toString(), "Trelin Test Synth");
    EXPECT_EQ (armed[ModelIds::presetName].toString(), "Before");
    EXPECT_FALSE (undoManager.canUndo());

    // Disarmed while shown: presses only select.
    armed.setProperty (ModelIds::arm, false, nullptr);
    alsoArmed.setProperty (ModelIds::arm, false, nullptr);
    tapPad (33);
    EXPECT_TRUE (selected (preset (0, 0, 0)));
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (SoundPageTest, TheTrackSoundPageReturnsToTheLoopPageAndToPageZeroWithoutLaunching)
{
    addLibrary ({ { 1 } });
    auto track = addTrack (true);
    // The clip's loop is 3840 ticks long and holds no notes.
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop ({}, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0);
    track.getChildWithName (ModelIds::CLIP_LIST).appendChild (clip, nullptr);
    build();

    pressButton (RemoteButtonIndex::loop);
    // On the loop page, pad 1 sets the clip's launchFromRemote flag, the state the return to the
    // loop page is checked against.
    tapPad (1);
    ASSERT_TRUE ((bool) clip[ModelIds::launchFromRemote]);

    // Releasing sound on the track-sound page, while loop is still held, returns to the loop page
    // with its pads as before.
    pressButton (RemoteButtonIndex::sound);
    EXPECT_EQ (shownPage(), Page::trackSound);
    releaseButton (RemoteButtonIndex::sound);
    EXPECT_EQ (shownPage(), Page::loop);
    EXPECT_EQ (padColour (0), colourPalette::blue);
    EXPECT_EQ (padColour (1), colourPalette::green);

    // If loop is released first while sound is held, the page falls back to page 0 and the clip is
    // not launched. Releasing sound afterwards keeps page 0.
    pressButton (RemoteButtonIndex::sound);
    releaseButton (RemoteButtonIndex::loop);
    EXPECT_EQ (shownPage(), Page::keyboard);
    EXPECT_FALSE ((bool) clip[ModelIds::launch]);
    releaseButton (RemoteButtonIndex::sound);
    EXPECT_EQ (shownPage(), Page::keyboard);
}
