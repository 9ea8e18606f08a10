// SPDX-License-Identifier: GPL-3.0-or-later
// The sound library with real plugin binaries: the project's fixture instruments (VST3) and
// Debian's amsynth (VST), scanned into the known-plugin list, listed by format and created
// by name and format.
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Scans real plugin binaries into a SoundList's known-plugin list and checks what the library then
// offers: the per-format plugin nodes it writes under SOUND_LIST/FORMAT_LIST, its hasPlugin
// lookup, and instances from createPluginInstance that make sound. Each test calls scan first and
// settle second, because the lists are rebuilt only in timerCallback after the known-plugin list
// has changed; lists and instances are queried only after that. The amsynth path is a fixed system
// location, and scan asserts that the file exists there.
const juce::File amsynth ("/usr/lib/vst/amsynth_vst.so");

struct SoundListPlugins : public ::testing::Test
{
    juce::AudioDeviceManager deviceManager;
    juce::ValueTree root = ModelDefaults::createRoot();
    // The common and user preset roots are children of this folder; nothing here creates them, so
    // the preset test makes its own folders below "user".
    juce::File presets = TestSupport::temporaryHome().getChildFile ("presets");
    std::unique_ptr<SoundList> sounds;

    SoundListPlugins()
    {
        // amsynth keeps its files below this folder of a user's home.
        TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
        // The library gets the SOUND_LIST child of root, so the lists it builds appear in the same
        // tree that pluginsListed and the preset test read.
        sounds = std::make_unique<SoundList> (root.getChildWithName (ModelIds::SOUND_LIST),
                                              deviceManager,
                                              SoundList::PresetRoots { presets.getChildFile ("common"), presets.getChildFile ("user") });
    }

    void scan (const juce::File& file, const juce::String& formatName)
    {
        ASSERT_TRUE (file.exists()) << file.getFullPathName();
        // Only the format whose name matches exactly is used. The "true" asks the known-plugin
        // list not to rescan a file it already holds, and "found" receives the descriptions this
        // file yields.
        for (auto* format : sounds->getFormatManager().getFormats())
        {
            if (format->getName() != formatName)
                continue;
            juce::OwnedArray<juce::PluginDescription> found;
            sounds->getKnownPluginList().scanAndAddFile (file.getFullPathName(), true, found, *format);
            // An empty "found" means that this format could not load a plugin from the file.
            ASSERT_FALSE (found.isEmpty()) << file.getFullPathName();
            return;
        }
        // Reached only when no format registered in the library's format manager has this name.
        FAIL() << "no format " << formatName;
    }

    // The library rebuilds its lists on its timer after the known-plugin list changed.
    void settle()
    {
        TestSupport::pump (20);
        // The callback is run by hand after the pump, so the test does not wait for the timer
        // period.
        sounds->timerCallback();
    }

    // Returns "name/format" for each plugin node of the format node named formatName, in tree
    // order. The result is empty when no such format node exists.
    juce::StringArray pluginsListed (const juce::String& formatName)
    {
        juce::StringArray names;
        for (const auto& format : root.getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::FORMAT_LIST))
            if (format[ModelIds::name].toString() == formatName)
                for (const auto& plugin : format.getChildWithName (ModelIds::PLUGIN_LIST))
                    names.add (plugin[ModelIds::name].toString() + "/" + plugin[ModelIds::format].toString());
        return names;
    }
};

// Runs 20 blocks of 512 samples at 48 kHz, about 0.21 s, with a note-on for note 60 at velocity
// 100 on channel 1 at the start of the first block only. It returns the largest magnitude seen on
// any channel in any block.
float peakAfterNoteOn (juce::AudioPluginInstance& plugin)
{
    constexpr int blockSize = 512;
    plugin.enableAllBuses();
    plugin.prepareToPlay (48000.0, blockSize);
    // At least two channels are allocated even when the plugin reports fewer outputs.
    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), blockSize);
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // Clearing before each block leaves only what the plugin wrote in this block in the
        // buffer.
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            peak = juce::jmax (peak, buffer.getMagnitude (c, 0, blockSize));
    }
    // Balances the prepareToPlay above, so the instance can be prepared again or destroyed.
    plugin.releaseResources();
    return peak;
}
} // namespace

TEST_F (SoundListPlugins, ThirdPartyVstIsListedUnderVstAndPlays)
{
    scan (amsynth, "VST");
    settle();

    // The plugin is listed under VST only, with the name from its scanned description.
    EXPECT_EQ (pluginsListed ("VST"), juce::StringArray ("amsynth_vst/VST"));
    EXPECT_TRUE (pluginsListed ("VST3").isEmpty());
    EXPECT_TRUE (sounds->hasPlugin ("amsynth_vst", "VST"));
    EXPECT_FALSE (sounds->hasPlugin ("amsynth_vst", "VST3"));

    auto plugin = sounds->createPluginInstance ("amsynth_vst", "VST");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getPluginDescription().pluginFormatName, "VST");
    // A threshold of 0.01 is about -40 dBFS, so this checks for audible output rather than
    // numerical noise.
    EXPECT_GT (peakAfterNoteOn (*plugin), 0.01f);
}

TEST_F (SoundListPlugins, FixtureInstrumentsAreListedAlphabeticallyUnderVst3AndPlay)
{
    for (const auto* name : { "PlainSynth", "MacroSynth", "DrumSynth" })
        scan (TestSupport::fixturePlugin (name), "VST3");
    settle();

    // The listed names are the plugins' own names rather than the fixture file names, and they are
    // sorted alphabetically whatever the scan order.
    EXPECT_EQ (pluginsListed ("VST3"), juce::StringArray ({ "Speedrum Lite/VST3", "Surge XT/VST3", "Trelin Test Synth/VST3" }));

    for (const auto* name : { "Trelin Test Synth", "Surge XT", "Speedrum Lite" })
    {
        auto plugin = sounds->createPluginInstance (name, "VST3");
        ASSERT_NE (plugin, nullptr) << name;
        EXPECT_EQ (plugin->getName(), name);
        EXPECT_GT (peakAfterNoteOn (*plugin), 0.01f) << name;
    }
}

TEST_F (SoundListPlugins, PresetOfAScannedPluginIsListedAndItsStateLoads)
{
    scan (TestSupport::fixturePlugin ("MacroSynth"), "VST3");
    settle();

    auto plugin = sounds->createPluginInstance ("Surge XT", "VST3");
    ASSERT_NE (plugin, nullptr);
    // Program 2 is chosen so that the saved state differs from a fresh instance's defaults, which
    // the last check relies on.
    plugin->setCurrentProgram (2);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // The path below the user root gives bank "Factory" and category "Leads". Only the final
    // extension is dropped from the preset name, so it stays "Hard.Lead".
    auto file = presets.getChildFile ("user/Factory/Leads/Hard.Lead.tlnpreset");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ModelDefaults::createPresetFromPlugin ("Surge XT", "VST3", state).writeToStream (out);
    }

    sounds->scanPresets();
    // The first child at each level suffices because this is the only preset file written.
    const auto preset = root.getChildWithName (ModelIds::SOUND_LIST)
                            .getChildWithName (ModelIds::BANK_LIST).getChild (0)
                            .getChildWithName (ModelIds::CATEGORY_LIST).getChild (0)
                            .getChildWithName (ModelIds::PRESET_LIST).getChild (0);
    ASSERT_TRUE (preset.isValid());
    EXPECT_EQ (preset[ModelIds::name].toString(), "Hard.Lead");
    EXPECT_EQ (preset[ModelIds::bank].toString(), "Factory");
    EXPECT_EQ (preset[ModelIds::category].toString(), "Leads");

    auto fresh = sounds->createPluginInstance ("Surge XT", "VST3");
    ASSERT_NE (fresh, nullptr);
    // A fresh instance shows "M1: -" as the name of its first parameter, truncated to at most 100
    // characters.
    EXPECT_EQ (fresh->getParameters()[0]->getName (100), "M1: -");
    const auto* stored = preset[ModelIds::pluginState].getBinaryData();
    ASSERT_NE (stored, nullptr);
    fresh->setStateInformation (stored->getData(), (int) stored->getSize());
    // The message loop runs after the state is set, and only then is the parameter name compared
    // against its fresh value.
    TestSupport::pump (50);
    EXPECT_NE (fresh->getParameters()[0]->getName (100), "M1: -");
}
