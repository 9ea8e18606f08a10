// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ProjectFiles.h"
#include "engine/EngineTestSupport.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/resource.h>

namespace
{
// Returns the "files" folder under the test home, creating it first so callers can write into it
// at once; when the folder already exists it is left as it is.
juce::File filesFolder()
{
    auto folder = TestSupport::temporaryHome().getChildFile ("files");
    folder.createDirectory();
    return folder;
}

// Reads the first clip through the track's CLIP_LIST child, and gives an invalid tree when the
// track has no clip list or the list is empty.
juce::ValueTree clipOf (const juce::ValueTree& track)
{
    return track.getChildWithName (ModelIds::CLIP_LIST).getChild (0);
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Finds where a property sits in the tree's ordered property list, or -1 when it is absent. The
// save test uses it to show a reset value keeps its slot: setting an existing property keeps its
// place, while removing and adding it again would move it to the end.
int propertyIndex (const juce::ValueTree& tree, const juce::Identifier& id)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (tree.getPropertyName (i) == id)
            return i;
    return -1;
}

// Files in the folder besides the ones named, such as temporary files left behind.
juce::StringArray othersIn (const juce::File& folder, const juce::StringArray& names)
{
    // Only the folder's direct children are listed, symlinks not followed, and names are compared
    // without their paths.
    juce::StringArray others;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (! names.contains (f.getFileName()))
            others.add (f.getFileName());
    return others;
}
} // namespace

// Checks that createProjectTree returns a copy rather than resetting the live tree. In the copy,
// the menu pages, the remote connection and the playhead's transport and position are reset with
// their value types kept. The live plugin node is replaced by the state the plugin reports, and
// the sound list is left out.
TEST (ProjectFiles, SaveResetsRunTimeStateInACopyAndTakesThePluginsState)
{
    // The probe track hosts a plugin whose state, as read back below, is the text "probe".
    auto track = EngineTest::probeTrack();
    // An empty message loop is enough here: the clip only has to exist so that its flags can be
    // set and found after the save.
    track.getChildWithName (ModelIds::CLIP_LIST).appendChild (
        ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop ({}, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0), nullptr);
    EngineTest::Project project (EngineTest::makeRoot ({ track }));
    auto root = project.root;
    // Asserted before saving, because pluginState can only be taken from a plugin that is actually
    // hosted.
    ASSERT_NE (EngineTest::probeOf (project.trackTree (0)), nullptr);
    // One scene is added so the scene flags below have a node to live on.
    root.getChildWithName (ModelIds::SCENE_LIST).appendChild (ModelDefaults::createScene(), nullptr);

    auto playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    // Each value set here differs from its reset value, so a reset that was skipped shows up in
    // the checks.
    root.setProperty (ModelIds::menu, 3, nullptr);
    root.setProperty (ModelIds::menuFromRemote, 5, nullptr);
    root.setProperty (ModelIds::remoteConnected, true, nullptr);
    playhead.setProperty (ModelIds::play, true, nullptr);
    playhead.setProperty (ModelIds::record, true, nullptr);
    playhead.setProperty (ModelIds::ticks, 1234.0, nullptr);
    auto clip = clipOf (project.trackTree (0));
    for (const auto* id : { &ModelIds::launch, &ModelIds::launchFromRemote, &ModelIds::play })
    {
        clip.setProperty (*id, true, nullptr);
        root.getChildWithName (ModelIds::SCENE_LIST).getChild (0).setProperty (*id, true, nullptr);
    }
    // A deep copy, so the comparison after the save cannot see changes made through shared nodes.
    const auto before = root.createCopy();
    const int connectedAt = propertyIndex (root, ModelIds::remoteConnected);

    const auto saved = ProjectFiles::createProjectTree (root);

    EXPECT_TRUE (root.isEquivalentTo (before)) << "the live tree is not touched";
    // isInt checks the type as well as the value, so a reset to false or 0.0 would fail here.
    EXPECT_TRUE (saved[ModelIds::menu].isInt());
    EXPECT_EQ ((int) saved[ModelIds::menu], 0);
    EXPECT_EQ ((int) saved[ModelIds::menuFromRemote], 0);
    // remoteConnected was set to the bool true above, yet the saved copy must hold the int 0.
    EXPECT_TRUE (saved[ModelIds::remoteConnected].isInt());
    EXPECT_EQ ((int) saved[ModelIds::remoteConnected], 0);
    // The same index proves the property was overwritten in place, not removed and appended.
    EXPECT_EQ (propertyIndex (saved, ModelIds::remoteConnected), connectedAt);

    const auto savedPlayhead = saved.getChildWithName (ModelIds::PLAYHEAD);
    // The playhead values keep their own types: play stays a bool and ticks stays a double.
    EXPECT_TRUE (savedPlayhead[ModelIds::play].isBool());
    EXPECT_FALSE ((bool) savedPlayhead[ModelIds::play]);
    EXPECT_FALSE ((bool) savedPlayhead[ModelIds::record]);
    EXPECT_TRUE (savedPlayhead[ModelIds::ticks].isDouble());
    EXPECT_EQ ((double) savedPlayhead[ModelIds::ticks], 0.0);

    const auto savedTrack = saved.getChildWithName (ModelIds::TRACK_LIST).getChild (0);
    // The node that holds the live plugin is not written. Its state goes into pluginState instead.
    EXPECT_FALSE (savedTrack.hasProperty (ModelIds::pluginNode));
    ASSERT_TRUE (savedTrack[ModelIds::pluginState].isBinaryData());
    EXPECT_EQ (savedTrack[ModelIds::pluginState].getBinaryData()->toString(), "probe");
    EXPECT_FALSE (saved.getChildWithName (ModelIds::SOUND_LIST).isValid());

    // Clip and scene flags are stored as they are.
    for (const auto* id : { &ModelIds::launch, &ModelIds::launchFromRemote, &ModelIds::play })
    {
        EXPECT_TRUE ((bool) clipOf (savedTrack)[*id]) << id->toString();
        EXPECT_TRUE ((bool) saved.getChildWithName (ModelIds::SCENE_LIST).getChild (0)[*id]) << id->toString();
    }

    // A track whose plugin could not be loaded keeps the state it has.
    auto unknown = ModelDefaults::createTrack ("Nowhere", "VST3");
    unknown.setProperty (ModelIds::pluginState, juce::var (juce::MemoryBlock ("kept", 4)), nullptr);
    root.getChildWithName (ModelIds::TRACK_LIST).appendChild (unknown, nullptr);
    // This is the second track in the list, so it is read at index 1.
    const auto withUnknown = ProjectFiles::createProjectTree (root).getChildWithName (ModelIds::TRACK_LIST).getChild (1);
    EXPECT_EQ (withUnknown[ModelIds::pluginState].getBinaryData()->toString(), "kept");
    EXPECT_FALSE (withUnknown.hasProperty (ModelIds::pluginNode));
}

// Checks that savePreset writes a PRESET tree with no children and exactly five properties in a
// fixed order, and that a track with no hosted plugin produces a failed result and no file.
TEST (ProjectFiles, PresetHoldsItsFivePropertiesInOrder)
{
    EngineTest::Project project (EngineTest::makeRoot ({ EngineTest::probeTrack ("Probe B") }));
    const auto file = filesFolder().getChildFile ("p.tlnpreset");
    ASSERT_TRUE (ProjectFiles::savePreset (project.trackTree (0), file).wasOk());

    juce::FileInputStream in (file);
    // The preset is read back with ValueTree::readFromStream, so the file is in the binary form
    // that writeToStream produces.
    const auto preset = juce::ValueTree::readFromStream (in);
    EXPECT_EQ (preset.getType(), ModelIds::PRESET);
    EXPECT_EQ (preset.getNumChildren(), 0);
    ASSERT_EQ (preset.getNumProperties(), 5);
    // Order is checked by index because a ValueTree keeps its properties in the order they were
    // set.
    const juce::Identifier order[] = { ModelIds::name, ModelIds::pluginName, ModelIds::pluginFormat, ModelIds::pluginState, ModelIds::select };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (preset.getPropertyName (i), order[i]);
    EXPECT_EQ (preset[ModelIds::name].toString(), "");
    EXPECT_EQ (preset[ModelIds::pluginName].toString(), "Probe B");
    EXPECT_EQ (preset[ModelIds::pluginFormat].toString(), "Probe");
    EXPECT_EQ (preset[ModelIds::pluginState].getBinaryData()->toString(), "probe");
    // Only the type of select is checked, not its value.
    EXPECT_TRUE (preset[ModelIds::select].isBool());

    // Without a hosted plugin there is nothing to save, and nothing is written.
    const auto none = filesFolder().getChildFile ("none.tlnpreset");
    const auto result = ProjectFiles::savePreset (ModelDefaults::createTrack ("Nowhere", "VST3"), none);
    EXPECT_TRUE (result.failed());
    // No file is created at all, not even an empty one.
    EXPECT_FALSE (none.exists());
}

// Checks that withExtension appends the extension only when the name does not already end with it,
// comparing without regard to case.
TEST (ProjectFiles, TheExtensionIsAppendedWhenTheNameLacksIt)
{
    const auto folder = filesFolder();
    // "Set 1.2" shows that a dot inside the name is not taken for an extension. "Song.tlnpreset"
    // shows that a different extension is kept and the project one is added after it.
    const struct { const char* typed; const char* saved; } cases[] = {
        { "Song", "Song.tlnproject" },
        { "Song.tlnproject", "Song.tlnproject" },
        { "Song.TLNPROJECT", "Song.TLNPROJECT" },
        { "Set 1.2", "Set 1.2.tlnproject" },
        { "Song.tlnpreset", "Song.tlnpreset.tlnproject" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ProjectFiles::withExtension (folder.getChildFile (c.typed), ProjectFiles::projectExtension).getFileName(), c.saved) << c.typed;
    EXPECT_EQ (ProjectFiles::withExtension (folder.getChildFile ("Bass"), ProjectFiles::presetExtension).getFileName(), "Bass.tlnpreset");
    // A default File has no path and comes back unchanged, rather than becoming a file named only
    // by the extension.
    EXPECT_EQ (ProjectFiles::withExtension (juce::File(), ProjectFiles::projectExtension), juce::File());
}

// Checks that saveProject never damages the existing file when a write fails, and never leaves a
// temporary file beside it. A folder with the target's name and a missing parent folder both make
// the save fail, and once there is room the save replaces the old file.
TEST (ProjectFiles, AFailedSaveReportsItAndKeepsTheOldFile)
{
    EngineTest::Project project (EngineTest::makeRoot ({ EngineTest::probeTrack() }));
    const auto folder = filesFolder().getChildFile ("failing");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("Song.tlnproject");
    ASSERT_TRUE (target.replaceWithText ("the old project"));

    // A long clip, so that the file is well above the size limit set below.
    juce::MidiMessageSequence notes;
    // There are 2000 note-ons 10 apart, at times 0 to 19990, all inside the 20000-long loop.
    // Together they make a file far beyond 4096 bytes.
    for (int i = 0; i < 2000; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i * 10.0);
    project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST).appendChild (
        ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 20000.0, 0.0), ModelDefaults::createTimeSig(), 0), nullptr);

    {
        // The disk fills up during the write: the process may write no more than 4 kB per file.
        const auto previous = std::signal (SIGXFSZ, SIG_IGN);
        rlimit old {};
        getrlimit (RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered, and the hard limit is kept, so the old limits can be
        // restored afterwards.
        small.rlim_cur = 4096;
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
        const auto result = ProjectFiles::saveProject (project.root, target);
        // The limit is restored right after the save, before any check, so the checks and later
        // writes are not bound by it.
        setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, previous);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }
    // The old text is intact only if the save never opened the target itself for writing.
    EXPECT_EQ (target.loadFileAsString(), "the old project");
    // Any name other than the target is a file the failed save left behind.
    EXPECT_EQ (othersIn (folder, { "Song.tlnproject" }), juce::StringArray()) << "no temporary file is left";

    // A target that cannot be replaced (a folder of that name) and one in a missing folder.
    const auto folderNamedLikeAFile = folder.getChildFile ("Folder.tlnproject");
    // A folder carries the project's file name and has a file inside it. The save must fail and
    // leave that file in place.
    ASSERT_TRUE (folderNamedLikeAFile.getChildFile ("inside").create().wasOk());
    EXPECT_TRUE (ProjectFiles::saveProject (project.root, folderNamedLikeAFile).failed());
    EXPECT_TRUE (folderNamedLikeAFile.getChildFile ("inside").existsAsFile());
    // The parent folder does not exist, and the save fails rather than creating it.
    EXPECT_TRUE (ProjectFiles::saveProject (project.root, folder.getChildFile ("missing/Song.tlnproject")).failed());
    EXPECT_EQ (othersIn (folder, { "Song.tlnproject", "Folder.tlnproject" }), juce::StringArray());

    // And the same save where there is room replaces the old file.
    ASSERT_TRUE (ProjectFiles::saveProject (project.root, target).wasOk());
    const auto reread = ProjectFiles::readProject (target);
    ASSERT_TRUE (reread.wasOk()) << reread.error;
    // The reread tree holds the clip added above, so it is the new project and not the old text.
    EXPECT_EQ (reread.tree.getChildWithName (ModelIds::TRACK_LIST).getChild (0).getChildWithName (ModelIds::CLIP_LIST).getNumChildren(), 1);
}

// Checks that readProject clears state that only a connected controller would hold: menuFromRemote
// returns to 0 and the REMOTE subtree matches a fresh default. The file is written with writeTree,
// so no save-time reset runs first. A tree of another type is refused with a message.
TEST (ProjectFiles, OpeningReleasesWhatOnlyALiveControllerHolds)
{
    auto root = ModelDefaults::createRoot();
    // The sound list is removed, as the saved projects above hold none.
    root.removeChild (root.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    root.setProperty (ModelIds::menuFromRemote, 3, nullptr);
    auto remote = root.getChildWithName (ModelIds::REMOTE);
    // Pad 7 and button 3 are left held down, knob 2 and the slider are moved, and menuFromRemote
    // is 3, so each part of the reset is visible.
    remote.getChildWithName (ModelIds::PAD_LIST).getChild (7).setProperty (ModelIds::down, true, nullptr);
    remote.getChildWithName (ModelIds::BUTTON_LIST).getChild (3).setProperty (ModelIds::down, true, nullptr);
    remote.getChildWithName (ModelIds::KNOB_LIST).getChild (2).setProperty (ModelIds::value, 5, nullptr);
    remote.getChildWithName (ModelIds::SLIDER).setProperty (ModelIds::position, 4, nullptr);
    const auto file = filesFolder().getChildFile ("held.tlnproject");
    ASSERT_TRUE (ProjectFiles::writeTree (root, file).wasOk());

    const auto opened = ProjectFiles::readProject (file);
    ASSERT_TRUE (opened.wasOk()) << opened.error;
    const auto expected = ModelDefaults::createRoot();
    EXPECT_EQ (opened.tree[ModelIds::menuFromRemote], juce::var (0));
    EXPECT_TRUE (opened.tree.getChildWithName (ModelIds::REMOTE).isEquivalentTo (expected.getChildWithName (ModelIds::REMOTE)));

    // Another kind of tree is refused with a message.
    const auto preset = filesFolder().getChildFile ("preset.tlnproject");
    // A preset tree is written under a project name, so the refusal below comes from the tree's
    // type and not from the extension.
    ASSERT_TRUE (ProjectFiles::writeTree (ModelDefaults::createPresetFromPlugin ("A", "VST3", {}), preset).wasOk());
    const auto refused = ProjectFiles::readProject (preset);
    EXPECT_FALSE (refused.wasOk());
    EXPECT_TRUE (refused.error.isNotEmpty());
}

namespace
{
// Pairs a plugin name with its format. A VST3 entry always counts as available; a VST entry counts
// only when the fixture finds VST descriptions.
struct RealPlugin
{
    const char* name;
    const char* format;
    bool available() const
    {
        return juce::String (format) != "VST" || ! EngineTest::amsynthDescriptions().isEmpty();
    }
};

// Sets a plugin's parameters to values away from their defaults (bypass excepted, and the
// fixture synth's noise source, whose output is random).
void setParameters (juce::AudioProcessor& plugin)
{
    // Each parameter gets 0.3 + 0.5 × (i % 5) / 4, which cycles through 0.3, 0.425, 0.55, 0.675
    // and 0.8, all inside the normalised range and clear of its ends. Names are matched without
    // regard to case, using up to 100 characters.
    const auto& parameters = plugin.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (const auto name = parameters[i]->getName (100); ! name.containsIgnoreCase ("noise") && ! name.containsIgnoreCase ("bypass"))
            parameters[i]->setValueNotifyingHost (0.3f + 0.5f * (float) (i % 5) / 4.0f);
}

// What the armed track plays for a held note, block by block, from its quiet state.
std::vector<float> playNote (EngineTest::Project& project)
{
    // Over 24 blocks, the note starts at sample 0 of block 0 and is released in block 16. The last
    // blocks capture the release. Each level adds the RMS of channels 0 and 1, so a rendered block
    // needs at least two channels.
    std::vector<float> levels;
    for (int block = 0; block < 24; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        if (block == 16)
            midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0);
        const auto audio = project.render (midi);
        levels.push_back (audio.getRMSLevel (0, 0, audio.getNumSamples()) + audio.getRMSLevel (1, 0, audio.getNumSamples()));
    }
    return levels;
}

// Takes the ValueTree by value, which still refers to the same shared node, so the arm flag is set
// on the caller's track.
juce::ValueTree armed (juce::ValueTree track)
{
    track.setProperty (ModelIds::arm, true, nullptr);
    return track;
}
} // namespace

// For each plugin, three projects play the same note. The source has changed parameters and is
// saved, a fresh instance uses the defaults, and the third is opened from the saved file. The
// opened one must sound like the source, while the defaults must sound clearly different.
TEST (ProjectFiles, RealPluginsPlayTheSameAfterSaveAndOpen)
{
    for (const auto plugin : { RealPlugin { "Trelin Test Synth", "VST3" }, RealPlugin { "amsynth_vst", "VST" } })
    {
        SCOPED_TRACE (plugin.name);
        if (! plugin.available())
        {
            // A missing VST plugin counts as a failure, not as a skipped case.
            ADD_FAILURE() << "amsynth is not installed";
            continue;
        }
        const auto file = filesFolder().getChildFile (juce::String (plugin.format) + ".tlnproject");

        std::vector<float> asSaved, withDefaults;
        juce::ValueTree savedTree;
        {
            EngineTest::Project source (EngineTest::makeRoot ({ armed (ModelDefaults::createTrack (plugin.name, plugin.format)) }), true);
            source.prepare();
            source.render();
            auto* instance = EngineTest::pluginOf (source.trackTree (0));
            ASSERT_NE (instance, nullptr);
            setParameters (*instance);
            source.render();
            ASSERT_TRUE (ProjectFiles::saveProject (source.root, file).wasOk());
            // The tree as it is saved, kept so the tree read back from the file can be compared
            // with it.
            savedTree = ProjectFiles::createProjectTree (source.root);
            // The reference levels are played only after the save, so the save happens before any
            // note changes the voices.
            asSaved = playNote (source);
        }
        {
            EngineTest::Project fresh (EngineTest::makeRoot ({ armed (ModelDefaults::createTrack (plugin.name, plugin.format)) }), true);
            fresh.prepare();
            // Two renders match the source's two, so all three projects play the note from the
            // same point.
            fresh.render();
            fresh.render();
            withDefaults = playNote (fresh);
        }

        auto opened = ProjectFiles::readProject (file);
        ASSERT_TRUE (opened.wasOk()) << opened.error;
        EXPECT_TRUE (opened.tree.isEquivalentTo (savedTree));
        // The saved tree holds no sound list, so one is added back before building the project.
        opened.tree.appendChild (ModelDefaults::createSoundList(), nullptr);
        EngineTest::Project target (opened.tree, true);
        target.prepare();
        target.render();
        target.render();
        const auto reopened = playNote (target);

        ASSERT_EQ (reopened.size(), asSaved.size());
        // The sums use absolute differences per block, so blocks that differ in opposite
        // directions cannot cancel out. Total is the reference's summed level.
        float difference = 0.0f, fromDefaults = 0.0f, total = 0.0f;
        for (size_t i = 0; i < asSaved.size(); ++i)
        {
            difference += std::abs (reopened[i] - asSaved[i]);
            fromDefaults += std::abs (withDefaults[i] - asSaved[i]);
            total += asSaved[i];
        }
        EXPECT_GT (total, 0.1f) << "the note sounds";
        // amsynth's voices differ a little from one instance to the next.
        EXPECT_LT (difference, 0.05f * total) << "the opened project plays as the saved one";
        EXPECT_GT (fromDefaults, 0.2f * total) << "the state makes a difference";
        EXPECT_GT (fromDefaults, 5.0f * difference);
    }
}

namespace
{
// Counts one for each node plus one for each of its properties, recursively. A node with 2
// properties and one child with 1 property gives 1+2+1+1 = 5.
int elementsIn (const juce::ValueTree& tree)
{
    int n = 1 + tree.getNumProperties();
    for (const auto& child : tree)
        n += elementsIn (child);
    return n;
}

// The largest project the program makes, as its file holds it: every track, each with the clips
// it records, each of the largest take (every captured event a note-on still held when the take
// ends, each with its closing note-off: pressure, bend and the timbre controller make no larger
// events), every macro named, every scene, and a large plugin state on every track.
juce::ValueTree largestProject()
{
    auto root = ModelDefaults::createRoot();
    root.removeChild (root.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    root.setProperty (ModelIds::remoteConnected, 0, nullptr);

    juce::MidiMessageSequence take;
    // Note-ons fall at 2 × i, so the last one still comes before end, and every note-off lands
    // exactly at end.
    const double end = 4.0 * ModelDefaults::maxTakeEvents;
    for (int i = 0; i < ModelDefaults::maxTakeEvents; ++i)
        take.addEvent (juce::MidiMessage::noteOn (8 + i % 9, i % 128, (juce::uint8) (1 + i % 127)), 2.0 * i);
    for (int i = 0; i < ModelDefaults::maxTakeEvents; ++i)
        take.addEvent (juce::MidiMessage::noteOff (8 + i % 9, i % 128, (juce::uint8) 0), end);
    const auto loop = ModelDefaults::createMidiMessageLoop (take, end, 120.0);

    // Each track gets one mebibyte of plugin state, filled with bytes that change along the block.
    juce::MemoryBlock state (1 << 20);
    for (size_t i = 0; i < state.getSize(); ++i)
        state[i] = (char) (i * 7919 >> 3);

    auto tracks = root.getChildWithName (ModelIds::TRACK_LIST);
    for (int t = 0; t < ModelDefaults::maxTracks; ++t)
    {
        auto track = ModelDefaults::createTrack ("Synth", "VST3");
        // The node for a live plugin is removed, as a saved tree holds none, so the tree matches
        // what the file keeps.
        track.removeProperty (ModelIds::pluginNode, nullptr);
        track.setProperty (ModelIds::pluginState, state, nullptr);
        for (auto macro : track.getChildWithName (ModelIds::MACRO_LIST))
            macro.setProperty (ModelIds::name, "Cutoff", nullptr);
        for (int c = 0; c < ModelDefaults::maxClipsPerTrack; ++c)
            track.getChildWithName (ModelIds::CLIP_LIST).appendChild (ModelDefaults::createClip (loop, ModelDefaults::createTimeSig(), 10), nullptr);
        tracks.appendChild (track, nullptr);
    }
    for (int s = 0; s < ModelDefaults::numSnapshots; ++s)
        root.getChildWithName (ModelIds::SCENE_LIST).appendChild (ModelDefaults::createScene(), nullptr);
    return root;
}
} // namespace

TEST (ProjectFiles, TheLargestProjectTheProgramMakesSavesAndOpensEqual)
{
    const auto root = largestProject();
    // The count must equal the reader's own largestProjectElements, so any change to the model's
    // maximums or to that constant fails here.
    EXPECT_EQ (elementsIn (root), TreeReader::largestProjectElements());

    const auto file = filesFolder().getChildFile ("Largest.tlnproject");
    const auto began = juce::Time::getMillisecondCounterHiRes();
    const auto saved = ProjectFiles::saveProject (root, file);
    ASSERT_TRUE (saved.wasOk()) << saved.getErrorMessage();
    const auto savedAt = juce::Time::getMillisecondCounterHiRes();
    const auto opened = ProjectFiles::readProject (file);
    ASSERT_TRUE (opened.wasOk()) << opened.error;
    const auto openedAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (opened.tree.isEquivalentTo (root));
    // The timings are printed only and are not checked.
    std::cout << "largest project: " << elementsIn (root) << " elements, " << file.getSize() / 1024 << " kB, saved in "
              << juce::roundToInt (savedAt - began) << " ms, opened in " << juce::roundToInt (openedAt - savedAt) << " ms" << std::endl;
}

// Checks that writeTree, given explicit limits, refuses every tree the reader would refuse under
// the same limits. It keeps the old file and leaves no temporary file, and a tree exactly at the
// limits is written and then read back equal.
TEST (ProjectFiles, WhatOpenWouldRefuseSaveDoesNotWrite)
{
    const auto folder = filesFolder().getChildFile ("refused by save");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("Song.tlnproject");
    const TreeReader::Limits limits { 4096, 8, 100, 16 };

    // Builds n nodes in all: a root with n - 1 empty children and no properties.
    const auto nodes = [] (int n)
    {
        juce::ValueTree tree ("N");
        for (int i = 1; i < n; ++i)
            tree.appendChild (juce::ValueTree ("C"), nullptr);
        return tree;
    };
    // Nine levels, one more than allowed.
    juce::ValueTree nested ("N");
    auto inner = nested;
    // Each pass adds one level below the last, so the 8 passes give 9 nodes nested.
    for (int level = 1; level < 9; ++level)
    {
        juce::ValueTree child ("N");
        inner.appendChild (child, nullptr);
        inner = child;
    }
    juce::ValueTree manyProperties ("N");
    // Seventeen properties, p0 to p16, one more than the 16 in the limits.
    for (int i = 0; i < 17; ++i)
        manyProperties.setProperty ("p" + juce::String (i), i, nullptr);
    juce::ValueTree largeState ("N");
    // A 4096-byte block alone reaches the 4096 in the limits, so with the rest of the tree it
    // cannot fit.
    largeState.setProperty ("pluginState", juce::MemoryBlock (4096), nullptr);
    juce::ValueTree nameInALongerForm (juce::Identifier (juce::String::fromUTF8 ("N\xc1\xb7", 3)));
    juce::ValueTree arrayTooLong ("N");
    juce::Array<juce::var> elements;
    // A hundred array elements on top of the node itself go past the 100 elements allowed.
    for (int i = 0; i < 100; ++i)
        elements.add (i);
    arrayTooLong.setProperty ("p", elements, nullptr);

    const std::pair<const char*, juce::ValueTree> refused[] = {
        { "more elements than allowed", nodes (101) },
        { "nested deeper than allowed", nested },
        { "more properties on a node than allowed", manyProperties },
        { "larger than allowed", largeState },
        { "a name the file cannot keep", nameInALongerForm },
        { "an array beyond the elements allowed", arrayTooLong },
    };
    for (const auto& [what, tree] : refused)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (target.replaceWithText ("the old project"));
        const auto result = ProjectFiles::writeTree (tree, target, limits);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (target.loadFileAsString(), "the old project");
        EXPECT_EQ (othersIn (folder, { "Song.tlnproject" }), juce::StringArray()) << "no temporary file is left";
        // Open would have refused it.
        juce::MemoryOutputStream out;
        // Written with plain writeToStream, without writeTree's checks, so the reader's own
        // refusal can be tested.
        tree.writeToStream (out);
        EXPECT_FALSE (TreeReader::readData (out.getData(), out.getDataSize(), limits).wasOk());
    }

    // At the limits, what is written is read.
    const auto atLimit = nodes (100);
    ASSERT_TRUE (ProjectFiles::writeTree (atLimit, target, limits).wasOk());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    const auto read = TreeReader::readData (bytes.getData(), bytes.getSize(), limits);
    ASSERT_TRUE (read.wasOk()) << read.error;
    EXPECT_TRUE (read.tree.isEquivalentTo (atLimit));
}
