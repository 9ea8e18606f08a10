// SPDX-License-Identifier: GPL-3.0-or-later
// Changes made inside the tracks' plugins are changes of the project. For every plugin this
// machine has (the project's fixture synths, Debian's amsynth and dpf plugins), a project saved
// with it and opened again reads as unchanged while nobody touches the plugin, changed once one
// of its parameters is turned as its editor turns it, and unchanged again after Save.
#include "app/MainComponent.h"
#include "editor/ProjectFiles.h"
#include "editor/RootEditor.h"
#include "engine/RootProcessor.h"
#include "engine/Track.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace PluginChanges
{
// The plugins the machine's set-up installs, scanned as the plugin list's scan does.
juce::Array<juce::PluginDescription> installedPlugins()
{
    juce::Array<juce::PluginDescription> all;
    const auto scan = [&] (juce::AudioPluginFormat& format, const juce::File& file)
    {
        juce::KnownPluginList list;
        juce::OwnedArray<juce::PluginDescription> found;
        list.scanAndAddFile (file.getFullPathName(), true, found, format);
        for (const auto* d : found)
            all.add (*d);
    };
    juce::VST3PluginFormat vst3;
    for (const auto* fixture : { "PlainSynth", "MacroSynth", "DrumSynth" })
        scan (vst3, TestSupport::fixturePlugin (fixture));
    juce::VSTPluginFormat vst;
    const juce::File debianVst ("/usr/lib/vst");
    // amsynth, and dpf's plugins: "<name>-vst.so", and a bundle folder "<name>.vst".
    juce::Array<juce::File> files { debianVst.getChildFile ("amsynth_vst.so") };
    for (const auto& file : debianVst.findChildFiles (juce::File::findFiles, false, "*-vst.so"))
        files.addIfNotAlreadyThere (file);
    for (const auto& bundle : debianVst.findChildFiles (juce::File::findDirectories, false, "*.vst"))
        files.addArray (bundle.findChildFiles (juce::File::findFiles, false, "*.so"));
    for (const auto& file : files)
        if (file.existsAsFile())
            scan (vst, file);
    return all;
}
} // namespace PluginChanges

TEST (PluginChanges, EveryInstalledPluginUntouchedReadsUnchangedTurnedReadsChangedSavedReadsUnchanged)
{
    // The OpenGL driver that dpf's visualisers load for their editors stays mapped: unloaded,
    // it leaves what it keeps for the process unreachable, reported as leaks of no module.
    for (const auto* module : { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so" })
        TestSupport::keepMappedForLeakReports (module);
    // amsynth keeps its files below this folder of a user's home.
    TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
    const auto plugins = PluginChanges::installedPlugins();
    ASSERT_GE (plugins.size(), 4) << "the fixtures and amsynth at least";

    MainComponent main;
    juce::StringArray messages;
    main.showRefusal = [&] (const juce::String& text) { messages.add (text); };
    for (const auto& d : plugins)
        main.getSoundList().getKnownPluginList().addType (d);

    const auto folder = TestSupport::temporaryHome().getChildFile ("plugin-changes");
    ASSERT_TRUE (folder.createDirectory());
    int untouched = 0, checked = 0;

    for (const auto& plugin : plugins)
    {
        SCOPED_TRACE (plugin.name + " (" + plugin.pluginFormatName + ", " + plugin.fileOrIdentifier + ")");
        const auto file = folder.getChildFile (juce::String (untouched) + ".tlnproject");

        // A new project with a track of the plugin, saved as the toolbar saves it, opened again.
        auto fresh = ModelDefaults::createRoot();
        fresh.getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack (plugin.name, plugin.pluginFormatName), nullptr);
        main.loadProject (fresh);
        ASSERT_TRUE (ProjectFiles::saveProject (main.getRoot(), file).wasOk());
        const auto opened = ProjectFiles::readProject (file);
        ASSERT_TRUE (opened.wasOk());
        main.loadProject (opened.tree, file);
        ASSERT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
        auto* track = main.getRootProcessor()->getTrackList().getTrack (0);
        ASSERT_NE (track, nullptr);
        const auto node = main.getRoot().getChildWithName (ModelIds::TRACK_LIST).getChild (0)[ModelIds::pluginNode];
        auto* instance = dynamic_cast<juce::AudioProcessorGraph::Node*> (node.getObject());
        ASSERT_NE (instance, nullptr) << "not loaded";
        auto& processor = *instance->getProcessor();

        // At rest, as long as a user would take to reach for it.
        TestSupport::pump (400);
        EXPECT_FALSE (main.hasUnsavedChanges()) << "untouched";

        ++untouched;

        // A parameter turned through the plugin's own parameter, as its editor turns it, from
        // one end of its range to the other (a switch or a choice moves too). A plugin without
        // parameters (a visualiser) has nothing to turn.
        auto* turned = processor.getParameters()[0];
        if (turned == nullptr)
            continue;
        const auto before = turned->getValue();
        turned->setValueNotifyingHost (before < 0.5f ? 1.0f : 0.0f);
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return main.hasUnsavedChanges(); }, 3000)) << "turned from " << before;

        // Saved: unchanged again.
        main.getRootEditor()->getToolbar().save();
        EXPECT_FALSE (main.hasUnsavedChanges()) << "saved";
        ++checked;
    }
    EXPECT_EQ (untouched, plugins.size());
    EXPECT_GE (checked, plugins.size() - 1) << "more than one plugin without parameters";
}
