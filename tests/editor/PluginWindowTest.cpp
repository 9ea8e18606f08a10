// SPDX-License-Identifier: GPL-3.0-or-later
// The track cell's plugin window and preset files, with the engine hosting real plugins: the
// fixture VST3 synth and Debian's amsynth through the VST host.
#include "EditorTestSupport.h"
#include "app/MainComponent.h"
#include "editor/ProjectFiles.h"
#include "editor/TrackHex.h"
#include "engine/RootProcessor.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "app/WindowTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct PluginCase
{
    const char* label;
    const char* formatName;
    const char* pluginName;
    const char* fixture; // nullptr for amsynth
    // The plugin the track swaps to.
    const char* otherPluginName;
    const char* otherFixture;
};

std::ostream& operator<< (std::ostream& os, const PluginCase& c) { return os << c.label; }

// Makes a plugin binary known to the library, as a scan of it would; what the scan found.
juce::OwnedArray<juce::PluginDescription> addKnown (SoundList& soundList, const juce::String& formatName, const juce::File& file)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : soundList.getFormatManager().getFormats())
        if (format->getName() == formatName)
            soundList.getKnownPluginList().scanAndAddFile (file.getFullPathName(), true, found, *format);
    soundList.getKnownPluginList().dispatchPendingMessages();
    soundList.timerCallback();
    return found;
}

const PluginCase cases[] = {
    { "PlainSynth", "VST3", "Trelin Test Synth", "PlainSynth", "Surge XT", "MacroSynth" },
    { "Amsynth", "VST", "amsynth_vst", nullptr, "Trelin Test Synth", "PlainSynth" },
};

class PluginWindowTest : public testing::TestWithParam<PluginCase>
{
protected:
    void SetUp() override
    {
        // amsynth keeps its files below this folder of a user's home.
        TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
        main = std::make_unique<MainComponent>();
        const auto& c = GetParam();
        known (c.formatName, c.fixture);
        known ("VST3", c.otherFixture);
        track = ModelDefaults::createTrack (c.pluginName, c.formatName);
        main->getRoot().getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);
        ASSERT_NE (pluginOf (track), nullptr);
    }

    void TearDown() override
    {
        cell.reset();
        main.reset();
    }

    void known (const juce::String& formatName, const char* fixture)
    {
        addKnown (main->getSoundList(), formatName,
                  fixture != nullptr ? TestSupport::fixturePlugin (fixture) : juce::File ("/usr/lib/vst/amsynth_vst.so"));
    }

    // A plugin's own window code (amsynth's toolkit) acts on X events after its editor opens or
    // closes; they are delivered before the next step.
    static void settle() { TestSupport::pump (200); }

    static juce::AudioProcessor* pluginOf (const juce::ValueTree& t)
    {
        auto* node = dynamic_cast<juce::AudioProcessorGraph::Node*> (t[ModelIds::pluginNode].getObject());
        return node != nullptr ? node->getProcessor() : nullptr;
    }

    std::unique_ptr<MainComponent> main;
    juce::ValueTree track;
    std::unique_ptr<TrackHex> cell;
};
} // namespace

TEST_P (PluginWindowTest, ShowsTheRealEditorHidesOnCloseAndFollowsSwaps)
{
    TRELIN_REQUIRE_DISPLAY();
    cell = std::make_unique<TrackHex> (track, main->getUndoManager());
    auto* window = cell->getPluginWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (window->isVisible());
    // A window never shown holds no editor, and the plugin has made none.
    settle();
    EXPECT_EQ (window->getEditor(), nullptr);
    EXPECT_EQ (pluginOf (track)->getActiveEditor(), nullptr);

    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    settle();
    EXPECT_TRUE (window->isVisible());
    auto* editor = window->getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor, pluginOf (track)->getActiveEditor());
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_EQ (window->getContentComponent()->getWidth(), editor->getWidth());

    // The close button only hides; the menu item shows it again with the same editor.
    window->closeButtonPressed();
    settle();
    EXPECT_FALSE (window->isVisible());
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    settle();
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getEditor(), editor);
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    settle();
    EXPECT_FALSE (window->isVisible());
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    settle();

    // The engine drops the plugin's editor (as it does before letting a plugin go): the window
    // holds nothing, and showing it again asks the plugin for a new one.
    {
        delete pluginOf (track)->getActiveEditor();
        settle();
        EXPECT_EQ (window->getEditor(), nullptr);
        window->setVisible (false);
        cell->menuItemChosen (TrackHex::showPluginEditorItem);
        settle();
        ASSERT_NE (window->getEditor(), nullptr);
        EXPECT_EQ (window->getEditor(), pluginOf (track)->getActiveEditor());
    }

    // Another sound for the track: a new, hidden window on the new plugin; the open one closed.
    track.setProperty (ModelIds::pluginFormat, "VST3", nullptr);
    track.setProperty (ModelIds::pluginName, GetParam().otherPluginName, nullptr);
    settle();
    ASSERT_NE (pluginOf (track), nullptr);
    auto* swapped = cell->getPluginWindow();
    ASSERT_NE (swapped, nullptr);
    EXPECT_EQ (swapped->getPlugin(), pluginOf (track));
    EXPECT_FALSE (swapped->isVisible());
    EXPECT_EQ (swapped->getEditor(), nullptr);
    EXPECT_EQ (pluginOf (track)->getActiveEditor(), nullptr);
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    ASSERT_NE (swapped->getEditor(), nullptr);
    EXPECT_EQ (swapped->getEditor(), pluginOf (track)->getActiveEditor());

    // A swap to a plugin that cannot be made leaves the track without a plugin, and the cell
    // without a window; the menu's items then do nothing.
    track.setProperty (ModelIds::pluginName, "No Such Synth", nullptr);
    EXPECT_EQ (pluginOf (track), nullptr);
    EXPECT_EQ (cell->getPluginWindow(), nullptr);
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    EXPECT_FALSE (cell->writePluginPreset (TrackHex::presetFolder().getChildFile ("none.tlnpreset")).wasOk());
}

TEST_P (PluginWindowTest, PresetsReplaceWholeFilesAndAreFoundByTheNextScan)
{
    TRELIN_REQUIRE_DISPLAY();
    cell = std::make_unique<TrackHex> (track, main->getUndoManager());
    const auto folder = TrackHex::presetFolder();
    folder.deleteRecursively();

    // A name typed without the file type gets it, so the scan finds it.
    const auto categoryFolder = folder.getChildFile ("Mine").getChildFile ("Keys");
    ASSERT_TRUE (categoryFolder.createDirectory());
    ASSERT_TRUE (cell->writePluginPreset (categoryFolder.getChildFile ("Warm")).wasOk());
    const auto file = categoryFolder.getChildFile ("Warm.tlnpreset");
    ASSERT_TRUE (file.existsAsFile());
    juce::FileInputStream in (file);
    const auto preset = juce::ValueTree::readFromStream (in);
    EXPECT_TRUE (preset.hasType (ModelIds::PRESET));
    EXPECT_EQ (preset[ModelIds::pluginName].toString(), GetParam().pluginName);
    EXPECT_EQ (preset[ModelIds::pluginFormat].toString(), GetParam().formatName);
    EXPECT_EQ (preset[ModelIds::name].toString(), "");
    ASSERT_NE (preset[ModelIds::pluginState].getBinaryData(), nullptr);

    // Saved again under the name: the file is replaced, and no temporary file stays behind.
    ASSERT_TRUE (cell->writePluginPreset (file).wasOk());
    EXPECT_EQ (categoryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    auto& soundList = main->getSoundList();
    soundList.scanPresets();
    auto bank = main->getRoot().getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST).getChildWithProperty (ModelIds::name, "Mine");
    ASSERT_TRUE (bank.isValid());
    auto category = bank.getChildWithName (ModelIds::CATEGORY_LIST).getChildWithProperty (ModelIds::name, "Keys");
    ASSERT_TRUE (category.isValid());
    auto found = category.getChildWithName (ModelIds::PRESET_LIST).getChildWithProperty (ModelIds::name, "Warm");
    ASSERT_TRUE (found.isValid());
    EXPECT_EQ (found[ModelIds::pluginName].toString(), GetParam().pluginName);

    // A save that cannot take the plugin's state leaves the file as it was.
    juce::MemoryBlock before;
    file.loadFileAsData (before);
    track.setProperty (ModelIds::pluginName, "No Such Synth", nullptr);
    EXPECT_FALSE (cell->writePluginPreset (file).wasOk());
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (before, after);
}

// "Show Plugin Editor" is ticked exactly while the window shows, however it was shown or hidden.
TEST_P (PluginWindowTest, ShowPluginEditorIsTickedWhileTheWindowShows)
{
    TRELIN_REQUIRE_DISPLAY();
    cell = std::make_unique<TrackHex> (track, main->getUndoManager());
    const auto ticked = [&]
    {
        juce::StringArray texts;
        const auto menu = cell->createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                texts.add (it.getItem().text);
        return texts.joinIntoString (" ");
    };
    EXPECT_EQ (ticked(), "");
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    settle();
    EXPECT_EQ (ticked(), "Show Plugin Editor");
    cell->getPluginWindow()->closeButtonPressed();
    settle();
    EXPECT_EQ (ticked(), "");
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    settle();
    EXPECT_EQ (ticked(), "Show Plugin Editor");
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    settle();
    EXPECT_EQ (ticked(), "");

    // Another plugin: a new window, hidden, so no tick even if the old one showed.
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    settle();
    track.setProperty (ModelIds::pluginFormat, "VST3", nullptr);
    track.setProperty (ModelIds::pluginName, GetParam().otherPluginName, nullptr);
    settle();
    EXPECT_EQ (ticked(), "");
}

namespace
{
template <typename Wanted>
Wanted* findInside (juce::Component& c)
{
    if (auto* wanted = dynamic_cast<Wanted*> (&c))
        return wanted;
    for (auto* child : c.getChildren())
        if (auto* found = findInside<Wanted> (*child))
            return found;
    return nullptr;
}

juce::Array<juce::Component*> shownWindowsTitled (const juce::String& title)
{
    juce::Array<juce::Component*> shown;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c->getName() == title && c->isShowing())
            shown.add (c);
    return shown;
}

juce::Component* shownWindowTitled (const juce::String& title) { return shownWindowsTitled (title)[0]; }

// The chooser window that the cell's "Save Plugin Preset" opens, told apart from choosers of
// other cells open already (one the cell replaces may leave its address to the new one).
juce::Component::SafePointer<juce::Component> openChooser (TrackHex& cell)
{
    juce::Array<juce::Component::SafePointer<juce::Component>> before;
    for (auto* c : shownWindowsTitled ("Save Preset"))
        before.add (c);
    cell.menuItemChosen (TrackHex::savePluginPresetItem);
    juce::Component::SafePointer<juce::Component> opened;
    TestSupport::pumpUntil ([&]
    {
        for (auto* c : shownWindowsTitled ("Save Preset"))
            if (std::none_of (before.begin(), before.end(), [c] (const auto& old) { return old == c; }))
                opened = c;
        return opened != nullptr;
    }, 5000);
    return opened;
}

// Text typed into the preset chooser's name box, then Return, as the user answers it: the keys
// go to the dialog's window, whose focus is in the box after a click on it.
void typeIntoChooser (juce::Component& dialog, const juce::String& text)
{
    auto* peer = dialog.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->grabFocus();
    TestSupport::pumpUntil ([&] { return peer->isFocused(); }, 3000);
    auto* nameBox = findInside<juce::TextEditor> (dialog);
    ASSERT_NE (nameBox, nullptr);
    EditorTest::PeerMouse (dialog).click (dialog.getLocalPoint (nameBox, nameBox->getLocalBounds().getCentre()).toFloat());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return nameBox->hasKeyboardFocus (false); }, 3000));
    nameBox->setText ({}, false);
    for (auto ch : text)
        peer->handleKeyPress (juce::KeyPress ((int) ch, {}, ch));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
}

// The chooser answered through its window: the name typed (a path moves the chooser to its
// folder with the name in the box, and Return again saves), or Cancel clicked when it is empty.
void answerInWindow (juce::Component& dialog, const juce::String& answer)
{
    if (answer.isEmpty())
    {
        auto* cancel = WindowTools::buttonTitled (dialog, "Cancel");
        ASSERT_NE (cancel, nullptr);
        EditorTest::PeerMouse (dialog).click (dialog.getLocalPoint (cancel, cancel->getLocalBounds().getCentre()).toFloat());
        return;
    }
    typeIntoChooser (dialog, answer);
    if (answer.containsChar (juce::File::getSeparatorChar()))
        dialog.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
}

// Every folder below a folder, as paths relative to it.
juce::StringArray foldersBelow (const juce::File& folder)
{
    juce::StringArray found;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories))
        found.add (entry.getFile().getRelativePathFrom (folder));
    found.sort (false);
    return found;
}
} // namespace

// The preset chooser as this machine shows it (the framework's own browser: no native dialog
// here), answered with the keys: the preset saved with its defaults is in the library after the
// next scan.
TEST_P (PluginWindowTest, PresetSavedWhereTheChooserStartsIsInTheLibraryAfterARefresh)
{
    TRELIN_REQUIRE_DISPLAY();
    cell = std::make_unique<TrackHex> (track, main->getUndoManager());
    const auto& c = GetParam();
    const auto roots = main->getSoundList().getPresetRoots();
    roots.user.deleteRecursively();

    // A track made from a preset starts in its preset's folder, one made from a plugin in the
    // user's bank, in the plugin's category; an older preset there is listed.
    const struct
    {
        const char* bank;
        const char* category;
        juce::String startBank, startCategory;
    } starts[] = { { "", "", "User", juce::File::createLegalFileName (c.pluginName) }, { "Road Bank", "Pads", "Road Bank", "Pads" } };
    for (const auto& start : starts)
    {
        SCOPED_TRACE (start.startBank);
        track.setProperty (ModelIds::presetBank, start.bank, nullptr);
        track.setProperty (ModelIds::presetCategory, start.category, nullptr);
        const auto startFolder = roots.user.getChildFile (start.startBank).getChildFile (start.startCategory);
        const auto older = startFolder.getChildFile ("Older.tlnpreset");

        if (start.startBank == "Road Bank")
        {
            ASSERT_TRUE (startFolder.createDirectory());
            ASSERT_TRUE (cell->writePluginPreset (older).wasOk());
        }
        cell->menuItemChosen (TrackHex::savePluginPresetItem);
        EXPECT_TRUE (startFolder.isDirectory());
        ASSERT_TRUE (TestSupport::pumpUntil ([] { return shownWindowTitled ("Save Preset") != nullptr; }, 5000));
        juce::Component::SafePointer<juce::Component> dialog (shownWindowTitled ("Save Preset"));
        auto* browser = findInside<juce::FileBrowserComponent> (*dialog);
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), startFolder);
        auto& listed = browser->getDisplayComponent()->directoryContentsList;
        TestSupport::pumpUntil ([&] { return ! listed.isStillLoading(); }, 3000);
        EXPECT_EQ (listed.getNumFiles(), older.existsAsFile() ? 1 : 0) << "the browser lists the presets there";

        typeIntoChooser (*dialog, "Mine");
        const auto saved = startFolder.getChildFile ("Mine.tlnpreset");
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return saved.existsAsFile(); }, 5000));
        TestSupport::pumpUntil ([&] { return dialog == nullptr; }, 3000);

        main->getSoundList().scanPresets();
        const auto bank = main->getRoot().getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST)
                              .getChildWithProperty (ModelIds::name, start.startBank);
        const auto category = bank.getChildWithName (ModelIds::CATEGORY_LIST).getChildWithProperty (ModelIds::name, start.startCategory);
        const auto preset = category.getChildWithName (ModelIds::PRESET_LIST).getChildWithProperty (ModelIds::name, "Mine");
        ASSERT_TRUE (preset.isValid()) << "not in the library";
        EXPECT_EQ (preset[ModelIds::pluginName].toString(), c.pluginName);
    }
}

// Cells of tracks of the fixture synth, whose preset choosers start in its category of the
// user's bank.
class PresetChooserFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        TRELIN_REQUIRE_DISPLAY();
        main = std::make_unique<MainComponent>();
        addKnown (main->getSoundList(), "VST3", TestSupport::fixturePlugin ("PlainSynth"));
        presets = main->getSoundList().getPresetRoots().user;
        startFolder = presets.getChildFile (TrackHex::userBank).getChildFile ("Trelin Test Synth");
    }

    void TearDown() override { main.reset(); }

    // A new track's cell.
    std::unique_ptr<TrackHex> addCell()
    {
        auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
        main->getRoot().getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);
        auto cell = std::make_unique<TrackHex> (track, main->getUndoManager());
        EXPECT_EQ (cell->presetStartFolder(), startFolder);
        return cell;
    }

    // The track deleted (from the controller, say), and with it its cell.
    void deleteTrackOf (std::unique_ptr<TrackHex>& cell)
    {
        main->getRoot().getChildWithName (ModelIds::TRACK_LIST).removeChild (cell->getNode(), nullptr);
        cell.reset();
    }

    std::unique_ptr<MainComponent> main;
    juce::File presets, startFolder;
};

// The chooser's start folder is made for it, and goes again unless a preset went into it: a
// cancelled chooser, or a preset saved elsewhere, leaves the preset folders as they were and no
// empty category in the library; folders that were there before stay.
TEST_F (PresetChooserFolders, WhatTheChooserMadeGoesUnlessAPresetWentIn)
{
    auto cell = addCell();
    const auto elsewhere = TestSupport::temporaryHome().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    const struct
    {
        const char* name;
        juce::StringArray there; // below the preset folder, before the chooser opens
        juce::String answer;     // typed into the name box; empty: Cancel
        bool kept;               // the start folder stays: a preset went in, or it was there
    } cases[] = {
        { "cancelled, no preset folder there", {}, {}, false },
        { "cancelled, the bank there", { "User" }, {}, false },
        { "cancelled, the folder there", { "User", "User/Trelin Test Synth" }, {}, true },
        { "saved elsewhere", {}, elsewhere.getChildFile ("Elsewhere").getFullPathName(), false },
        { "saved into it", {}, "Mine", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        presets.deleteRecursively();
        for (const auto& folder : c.there)
            ASSERT_TRUE (presets.getChildFile (folder).createDirectory());
        const auto above = presets.getParentDirectory();
        const auto before = foldersBelow (above);

        cell->menuItemChosen (TrackHex::savePluginPresetItem);
        EXPECT_TRUE (startFolder.isDirectory()) << "the chooser starts there";
        ASSERT_TRUE (TestSupport::pumpUntil ([] { return shownWindowTitled ("Save Preset") != nullptr; }, 5000));
        juce::Component::SafePointer<juce::Component> dialog (shownWindowTitled ("Save Preset"));
        answerInWindow (*dialog, c.answer);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialog == nullptr; }, 5000)) << "the chooser stays open";
        TestSupport::pump (100);

        if (c.answer.isNotEmpty())
        {
            const auto saved = c.kept ? startFolder.getChildFile (c.answer + ".tlnpreset") : juce::File (c.answer + ".tlnpreset");
            EXPECT_TRUE (saved.existsAsFile()) << "no preset written";
        }
        auto after = before;
        if (c.kept)
            after.addArray ({ "Presets", "Presets/User", "Presets/User/Trelin Test Synth" });
        after.removeDuplicates (false);
        after.sort (false);
        EXPECT_EQ (foldersBelow (above).joinIntoString (", "), after.joinIntoString (", "));

        // The library, refreshed, shows no empty category for a chooser that saved nothing there.
        main->getSoundList().scanPresets();
        const auto category = main->getRoot().getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST)
                                  .getChildWithProperty (ModelIds::name, TrackHex::userBank)
                                  .getChildWithName (ModelIds::CATEGORY_LIST).getChildWithProperty (ModelIds::name, "Trelin Test Synth");
        EXPECT_EQ (category.isValid(), c.kept);
    }

    // The track deleted (from the controller) while the chooser is open: its cell takes the
    // chooser and the folders with it.
    presets.deleteRecursively();
    const auto before = foldersBelow (presets.getParentDirectory());
    cell->menuItemChosen (TrackHex::savePluginPresetItem);
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return shownWindowTitled ("Save Preset") != nullptr; }, 5000));
    cell.reset();
    EXPECT_TRUE (TestSupport::pumpUntil ([] { return shownWindowTitled ("Save Preset") == nullptr; }, 3000));
    EXPECT_EQ (foldersBelow (presets.getParentDirectory()), before);
}

// Two tracks of one plugin start their choosers in one folder, and where the system's own
// chooser stands in both are open at once: the folder that one of them made stays while the
// other is open in it, and goes, if still empty, with the last of them.
TEST_F (PresetChooserFolders, AFolderStaysWhileAnotherChooserIsOpenInIt)
{
    const struct
    {
        const char* name;
        bool firstDeleted;   // the first chooser ends with its track; else its cell opens another, which is cancelled
        juce::String answer; // the second chooser's, typed into its name box; empty: Cancel
    } cases[] = {
        { "first track deleted, second saves", true, "Mine" },
        { "first track deleted, second cancelled", true, {} },
        { "first cell's next chooser cancelled, second saves", false, "Mine" },
        { "first cell's next chooser cancelled, second cancelled", false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        presets.deleteRecursively();
        const auto before = foldersBelow (presets.getParentDirectory());
        std::unique_ptr<TrackHex> cells[] = { addCell(), addCell() };
        const auto first = openChooser (*cells[0]);
        ASSERT_NE (first, nullptr);
        ASSERT_TRUE (startFolder.isDirectory());
        const auto second = openChooser (*cells[1]);
        ASSERT_NE (second, nullptr);
        if (c.firstDeleted)
        {
            deleteTrackOf (cells[0]);
        }
        else
        {
            const auto next = openChooser (*cells[0]);
            ASSERT_NE (next, nullptr);
            EXPECT_EQ (first, nullptr) << "the cell's first chooser stays open";
            answerInWindow (*next, {});
            ASSERT_TRUE (TestSupport::pumpUntil ([&] { return next == nullptr; }, 5000)) << "the chooser stays open";
        }
        EXPECT_EQ (shownWindowsTitled ("Save Preset").size(), 1) << "not only the second chooser is open";
        TestSupport::pump (100);
        EXPECT_TRUE (startFolder.isDirectory()) << "the folder went while another chooser was open in it";

        answerInWindow (*second, c.answer);
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return second == nullptr; }, 5000)) << "the chooser stays open";
        TestSupport::pump (100);
        auto after = before;
        if (c.answer.isNotEmpty())
        {
            EXPECT_TRUE (startFolder.getChildFile (c.answer + ProjectFiles::presetExtension).existsAsFile()) << "no preset written";
            after.addArray ({ "Presets", "Presets/User", "Presets/User/Trelin Test Synth" });
            after.removeDuplicates (false);
            after.sort (false);
        }
        EXPECT_EQ (foldersBelow (presets.getParentDirectory()).joinIntoString (", "), after.joinIntoString (", "));
        // A failed save tells so in a window of the chooser's title.
        ASSERT_TRUE (TestSupport::pumpUntil ([] { return shownWindowTitled ("Save Preset") == nullptr; }, 3000)) << "a message shows";

        for (auto& cell : cells)
            if (cell != nullptr)
                deleteTrackOf (cell);
    }
}

// A symbolic link on the way to the start folder (a bank on a drive mounted late, say) is never
// taken for a folder the chooser made, whether its target is there or not: it stays, with what
// came to its target meanwhile; a folder the chooser made below a live link still goes. So does
// a link put in place of a folder the chooser made while it is open.
TEST_F (PresetChooserFolders, ALinkOnTheWayIsNeverTakenForAFolderTheChooserMade)
{
    auto cell = addCell();
    const auto drive = TestSupport::temporaryHome().getChildFile ("drive");

    const struct
    {
        const char* name;
        const char* link;      // below the preset folder, to the target
        const char* target;    // below the drive
        bool targetThere;      // when the chooser opens
        const char* cameBack;  // made below the drive while the chooser is open; "" nothing
        bool cameBackAsFile;   // else as a folder
        bool startFolderAfter; // the start folder is there after the chooser is cancelled
        bool linkedWhileOpen;  // the link replaces the folder the chooser made (and those below it)
    } cases[] = {
        { "the category dangling, a preset comes to its target", "User/Trelin Test Synth", "Synth", false, "Synth/Older.tlnpreset", true, true, false },
        { "the bank dangling, another category comes to its target", "User", "Bank", false, "Bank/Other/Older.tlnpreset", true, false, false },
        { "the bank dangling, the category comes to its target empty", "User", "Bank", false, "Bank/Trelin Test Synth", false, true, false },
        { "the bank a link to a folder there", "User", "Bank", true, "", false, false, false },
        { "the made category replaced by a link to a folder there", "User/Trelin Test Synth", "Synth", true, "", false, true, true },
        { "the made bank replaced by a link to a folder there", "User", "Bank", true, "", false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        presets.deleteRecursively();
        drive.deleteRecursively();
        const auto link = presets.getChildFile (c.link), target = drive.getChildFile (c.target);
        if (c.targetThere)
            ASSERT_TRUE (target.createDirectory());
        if (! c.linkedWhileOpen)
        {
            ASSERT_TRUE (link.getParentDirectory().createDirectory());
            ASSERT_TRUE (target.createSymbolicLink (link, false));
        }

        const auto dialog = openChooser (*cell);
        ASSERT_NE (dialog, nullptr);
        if (c.linkedWhileOpen)
        {
            ASSERT_TRUE (link.isDirectory() && ! link.isSymbolicLink()) << "the chooser made no folder there";
            ASSERT_TRUE (link.deleteRecursively());
            ASSERT_TRUE (target.createSymbolicLink (link, false));
        }
        const auto cameBack = drive.getChildFile (c.cameBack);
        if (*c.cameBack != 0)
            ASSERT_TRUE ((c.cameBackAsFile ? cameBack.create() : cameBack.createDirectory()).wasOk());
        answerInWindow (*dialog, {});
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return dialog == nullptr; }, 5000)) << "the chooser stays open";
        TestSupport::pump (100);

        EXPECT_TRUE (link.isSymbolicLink()) << "the link went";
        EXPECT_EQ (link.getLinkedTarget().getFullPathName(), target.getFullPathName());
        if (*c.cameBack != 0)
            EXPECT_TRUE (c.cameBackAsFile ? cameBack.existsAsFile() : cameBack.isDirectory()) << "what came to the target went";
        EXPECT_EQ (startFolder.isDirectory(), c.startFolderAfter);
    }
}

INSTANTIATE_TEST_SUITE_P (Plugins, PluginWindowTest, testing::ValuesIn (cases),
                          [] (const testing::TestParamInfo<PluginCase>& info) { return std::string (info.param.label); });

// The plugin window follows its editor's size: the fixture's editor grows itself when its "Grow"
// button is clicked with real X input, and the window takes the new size.
TEST (PluginWindowFollowsItsEditor, TheWindowGrowsWithItsEditor)
{
    TRELIN_REQUIRE_X_INPUT();
    TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
    auto main = std::make_unique<MainComponent>();
    addKnown (main->getSoundList(), "VST3", TestSupport::fixturePlugin ("PlainSynth"));
    auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
    main->getRoot().getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);
    auto cell = std::make_unique<TrackHex> (track, main->getUndoManager());
    auto* window = cell->getPluginWindow();
    ASSERT_NE (window, nullptr);
    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return window->isShowing(); }));
    TestSupport::pump (500);

    auto* editor = window->getEditor();
    ASSERT_NE (editor, nullptr);
    const auto before = editor->getBounds();
    const auto windowBefore = window->getBounds();
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), before.getWidth());

    const auto grow = WindowTools::xPointOf (*window, *editor, { before.getWidth() - 40, before.getHeight() - 18 });
    WindowTools::screenshot (*window, WindowTools::screenshotFolder().getChildFile ("plugin-window-before-grow.png"));
    WindowTools::clickAt (grow);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor->getWidth() > before.getWidth(); }, 5000))
        << "the fixture's editor did not grow: " << editor->getBounds().toString() << " clicked at " << grow.toString()
        << " window at " << WindowTools::xPositionOf (*window).toString();
    TestSupport::pump (300);
    WindowTools::screenshot (*window, WindowTools::screenshotFolder().getChildFile ("plugin-window-after-grow.png"));
    EXPECT_EQ (editor->getWidth(), before.getWidth() + 120);
    EXPECT_EQ (editor->getHeight(), before.getHeight() + 60);
    // The window holds the whole editor: it grew by as much, its frame around it.
    EXPECT_EQ (window->getWidth() - windowBefore.getWidth(), 120);
    EXPECT_EQ (window->getHeight() - windowBefore.getHeight(), 60);
    EXPECT_TRUE (window->getLocalBounds().contains (window->getLocalArea (editor, editor->getLocalBounds())));

    cell.reset();
    main.reset();
}

// A plugin that gives no editor (Kars, an instrument without one of its own): "Show Plugin
// Editor" tells the musician so, rather than showing an empty window or nothing at all.
TEST (PluginWindowWithoutEditor, ShowPluginEditorSaysThePluginHasNone)
{
    TRELIN_REQUIRE_DISPLAY();
    const juce::File kars ("/usr/lib/vst/Kars-vst.so");
    if (! kars.existsAsFile())
        GTEST_SKIP() << "needs dpf-plugins-vst";
    auto main = std::make_unique<MainComponent>();
    const auto found = addKnown (main->getSoundList(), "VST", kars);
    ASSERT_EQ (found.size(), 1);
    auto track = ModelDefaults::createTrack (found[0]->name, "VST");
    main->getRoot().getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);
    auto cell = std::make_unique<TrackHex> (track, main->getUndoManager());
    auto* window = cell->getPluginWindow();
    ASSERT_NE (window, nullptr) << "the plugin did not load";

    cell->menuItemChosen (TrackHex::showPluginEditorItem);
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return shownWindowTitled (TrackHex::noEditorTitle) != nullptr; }, 5000))
        << "no message";
    auto* message = dynamic_cast<juce::AlertWindow*> (shownWindowTitled (TrackHex::noEditorTitle));
    ASSERT_NE (message, nullptr);
    EXPECT_FALSE (window->isVisible()) << "an empty window was shown";
    EXPECT_EQ (window->getEditor(), nullptr);
    juce::Component::SafePointer<juce::Component> safeMessage (message);
    message->exitModalState (0);
    TestSupport::pumpUntil ([&] { return safeMessage == nullptr; }, 3000);

    cell.reset();
    main.reset();
}
