// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SpecialFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Builds a plugin description with a made-up file path and a uniqueId taken from the name's hash,
// so two descriptions with the same name get the same id.
juce::PluginDescription description (const juce::String& name, const juce::String& format)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = format;
    d.fileOrIdentifier = "/nowhere/" + name;
    d.uniqueId = name.hashCode();
    return d;
}

// Counts only direct children of the root, so a SOUND_LIST nested deeper is not counted.
int countSoundLists (const juce::ValueTree& root)
{
    int n = 0;
    for (const auto& child : root)
        n += child.hasType (ModelIds::SOUND_LIST) ? 1 : 0;
    return n;
}

// A project as a file holds it: no SOUND_LIST.
juce::ValueTree projectWithTracks (std::initializer_list<std::pair<const char*, const char*>> plugins)
{
    auto root = ModelDefaults::createRoot();
    root.removeChild (root.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    auto tracks = root.getChildWithName (ModelIds::TRACK_LIST);
    // Appends one track per pair, in order; repeated pairs become separate tracks, which the
    // refusal test relies on to get duplicate lines.
    for (const auto& [name, format] : plugins)
        tracks.appendChild (ModelDefaults::createTrack (name, format), nullptr);
    return root;
}

// Each test gets a fresh MainComponent, and refusals collects every text it would have shown.
struct MainComponentTest : public ::testing::Test
{
    MainComponent main;
    juce::StringArray refusals;

    MainComponentTest()
    {
        // Replaces the refusal hook, so each refusal text is appended to refusals instead of being
        // shown in a dialog.
        main.showRefusal = [this] (const juce::String& text) { refusals.add (text); };
    }
};
} // namespace

TEST_F (MainComponentTest, StartsWithTheDefaultProjectAndOneSoundList)
{
    EXPECT_TRUE (main.getRoot().hasType (ModelIds::ROOT));
    EXPECT_EQ (countSoundLists (main.getRoot()), 1);
    EXPECT_NE (main.getRootEditor(), nullptr);
    EXPECT_NE (main.getRootProcessor(), nullptr);
    EXPECT_NE (main.getRemote(), nullptr);
    // The settings folder must already exist and lie under the test's temporary home, so tests
    // never touch the real settings.
    EXPECT_TRUE (SpecialFolders::settingsFolder().isDirectory());
    EXPECT_TRUE (SpecialFolders::settingsFolder().isAChildOf (TestSupport::temporaryHome()));
}

TEST_F (MainComponentTest, RefusesMissingPluginsWithOneLineEachAndKeepsTheProject)
{
    // A juce ValueTree compares equal only to a handle on the same shared tree, so the later check
    // proves the very same root was kept, not an equal copy.
    const auto before = main.getRoot();
    auto* editorBefore = main.getRootEditor();
    // An undoable change is made first, so canUndo afterwards shows that a refused load leaves the
    // undo history alone.
    main.getUndoManager().beginNewTransaction();
    main.getRoot().setProperty (ModelIds::menu, 3, &main.getUndoManager());

    // Two identical missing tracks and one other give three lines in one refusal: each track is
    // listed as name.format, and duplicates are not merged.
    main.loadProject (projectWithTracks ({ { "Missing", "VST3" }, { "Missing", "VST3" }, { "Other", "VST" } }));

    ASSERT_EQ (refusals.size(), 1);
    EXPECT_EQ (refusals[0], "Some plugins could not be located\nMissing.VST3\nMissing.VST3\nOther.VST");
    EXPECT_EQ (main.getRoot(), before);
    EXPECT_EQ (main.getRootEditor(), editorBefore);
    EXPECT_TRUE (main.getUndoManager().canUndo());
}

TEST_F (MainComponentTest, RefusalTextCutsEachLineTo100Characters)
{
    // 150 characters plus ".VST3" make a 155-character line; cut to 100 it keeps only the first
    // 100 'n's and loses the extension.
    const auto longName = juce::String::repeatedString ("n", 150);
    const auto text = MainComponent::missingPluginsText ({ longName + ".VST3" });
    EXPECT_EQ (text, "Some plugins could not be located\n" + longName.substring (0, 100));
}

TEST_F (MainComponentTest, RefusesTreesThatAreNotACompleteProject)
{
    const auto before = main.getRoot();

    auto truncatedPads = projectWithTracks ({});
    auto pads = truncatedPads.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::PAD_LIST);
    // Removes the pad at index 60, so the pad list is one short of the default.
    pads.removeChild (60, nullptr);

    auto trackWithoutSnapshots = projectWithTracks ({});
    auto track = ModelDefaults::createTrack ("A", "VST3");
    track.removeChild (track.getChildWithName (ModelIds::TRACK_SNAP_LIST), nullptr);
    trackWithoutSnapshots.getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);

    auto noTrackList = projectWithTracks ({});
    noTrackList.removeChild (noTrackList.getChildWithName (ModelIds::TRACK_LIST), nullptr);

    // The six cases are an invalid tree, a bare ROOT, a PLAYHEAD with no root, a short pad list, a
    // track without snapshots and a root without a track list.
    const juce::ValueTree cases[] = { juce::ValueTree(),
                                      juce::ValueTree (ModelIds::ROOT),
                                      ModelDefaults::createPlayhead(),
                                      truncatedPads,
                                      trackWithoutSnapshots,
                                      noTrackList };

    for (const auto& tree : cases)
        main.loadProject (tree);

    // Each case gives exactly one refusal, and every refusal has the same incomplete-project text.
    EXPECT_EQ (refusals.size(), (int) std::size (cases));
    for (const auto& text : refusals)
        EXPECT_EQ (text, MainComponent::incompleteProjectText());
    EXPECT_EQ (main.getRoot(), before);
}

TEST_F (MainComponentTest, SwitchAdoptsTheTreeWithOneFreshSoundListAndClearsUndo)
{
    // The plugin is registered so the loaded track finds it and no refusal follows.
    main.getSoundList().getKnownPluginList().addType (description ("Synth", "VST3"));

    main.getUndoManager().beginNewTransaction();
    main.getRoot().setProperty (ModelIds::menu, 3, &main.getUndoManager());
    ASSERT_TRUE (main.getUndoManager().canUndo());

    auto fromFile = projectWithTracks ({ { "Synth", "VST3" } });
    main.loadProject (fromFile);
    EXPECT_TRUE (refusals.isEmpty());
    // The loaded tree itself is adopted, not copied, because ValueTree equality is identity.
    EXPECT_EQ (main.getRoot(), fromFile);
    EXPECT_EQ (countSoundLists (main.getRoot()), 1);
    EXPECT_FALSE (main.getUndoManager().canUndo());

    // New: a default ROOT already holds one SOUND_LIST; it is replaced, not doubled.
    auto fresh = ModelDefaults::createRoot();
    // The default root's own SOUND_LIST is kept here, so the next checks can show that it is
    // replaced by a new one added as the last child.
    const auto oldSoundList = fresh.getChildWithName (ModelIds::SOUND_LIST);
    main.loadProject (fresh);
    EXPECT_EQ (main.getRoot(), fresh);
    EXPECT_EQ (countSoundLists (main.getRoot()), 1);
    EXPECT_NE (main.getRoot().getChildWithName (ModelIds::SOUND_LIST), oldSoundList);
    EXPECT_EQ (main.getRoot().getChild (main.getRoot().getNumChildren() - 1).getType(), ModelIds::SOUND_LIST);

    // The editor is rebuilt and keeps its logical size.
    ASSERT_NE (main.getRootEditor(), nullptr);
    EXPECT_EQ (main.getRootEditor()->getParentComponent(), &main);
    // The editor keeps its logical 1135x830 bounds after the rebuild; only a transform would
    // change how large it shows.
    EXPECT_EQ (main.getRootEditor()->getBounds(), juce::Rectangle<int> (0, 0, 1135, 830));
}

TEST_F (MainComponentTest, KnownPluginsSurviveASwitchEvenWhenTheListFileCannotBeWritten)
{
    main.getSoundList().getKnownPluginList().addType (description ("Synth", "VST3"));

    // A folder where the file should be makes every write of it fail.
    const auto file = SoundList::knownPluginListFile();
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory());

    main.loadProject (projectWithTracks ({}));
    // The plugin stays known in memory even though the list could not be written.
    EXPECT_TRUE (main.getSoundList().hasPlugin ("Synth", "VST3"));

    main.loadProject (projectWithTracks ({ { "Synth", "VST3" } }));
    EXPECT_TRUE (refusals.isEmpty());
}

TEST_F (MainComponentTest, TheNextLibraryReadsWhatItsPredecessorWrote)
{
    main.getSoundList().getKnownPluginList().addType (description ("Synth", "VST3"));
    // Switching writes the known-plugin list to its file; a fresh KnownPluginList parses that file
    // back.
    main.loadProject (projectWithTracks ({}));

    const auto xml = juce::parseXML (SoundList::knownPluginListFile());
    ASSERT_NE (xml, nullptr);
    juce::KnownPluginList list;
    list.recreateFromXml (*xml);
    ASSERT_EQ (list.getNumTypes(), 1);
    EXPECT_EQ (list.getTypes()[0].name, "Synth");
}

TEST_F (MainComponentTest, ResizeScalesTheEditorWithoutChangingItsLayout)
{
    // 415/830 is exactly 0.5 and 568/1135 is just above it, so the expected scale of 0.5 is the
    // height's ratio, and the bounds stay unscaled.
    main.setSize (568, 415);
    auto* editor = main.getRootEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1135, 830));
    const auto t = editor->getTransform();
    EXPECT_FLOAT_EQ (t.mat00, 0.5f);
    EXPECT_FLOAT_EQ (t.mat11, 0.5f);
}

// Closing while a take records ends the take first. An empty take brings no clip: with the
// device running the answer comes once the take has ended, and a second request meanwhile adds
// none; with none running, no block can end it, and the answer comes at once with the record
// switch off.
TEST (MainComponentTakes, ClosingEndsATakeFirstAndWithoutAudioDoesNotWait)
{
    // The same steps run once with a running device and once with the device closed.
    for (const bool audio : { true, false })
    {
        SCOPED_TRACE (audio ? "device running" : "no device");
        MainComponent main;
        main.getSoundList().getKnownPluginList().addType (description ("Synth", "VST3"));
        main.loadProject (projectWithTracks ({ { "Synth", "VST3" } }));
        if (audio)
            TRELIN_REQUIRE_AUDIO_DEVICE (main.getDeviceManager());
        else
            main.getDeviceManager().closeAudioDevice();
        auto playhead = main.getRoot().getChildWithName (ModelIds::PLAYHEAD);
        // Switching record on starts a take, which isTakeInProgress must report before closing is
        // asked for.
        playhead.setProperty (ModelIds::record, true, nullptr);
        ASSERT_TRUE (main.isTakeInProgress());

        int proceeded = 0;
        // The request switches record off at once; with a device running, the callback waits until
        // the take has ended.
        main.whenChangesAreSaved ([&] { ++proceeded; });
        EXPECT_FALSE ((bool) playhead[ModelIds::record]);
        if (audio)
        {
            EXPECT_EQ (proceeded, 0) << "asked before the take ended";
            // A second request while the first is still waiting must not add a second call, as the
            // final count of 1 checks.
            main.whenChangesAreSaved ([&] { ++proceeded; });
            EXPECT_TRUE (TestSupport::pumpUntil ([&] { return proceeded > 0; }, 5000));
            // Pumping a little longer gives any late extra callback a chance to arrive before the
            // count is checked.
            TestSupport::pump (100);
            EXPECT_FALSE (main.isTakeInProgress());
        }
        EXPECT_EQ (proceeded, 1);
    }
}
