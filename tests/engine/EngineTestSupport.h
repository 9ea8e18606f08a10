// SPDX-License-Identifier: GPL-3.0-or-later
// A project's engine on a tree of its own, for tests that process blocks directly: sound
// library, keyboard, playhead, track list and scene list, built in the root processor's order.
// Besides the fixture plugins it knows in-process probe instruments (format "Probe") that
// output a constant level and record the MIDI and states they are given.
#pragma once

#include "engine/Keyboard.h"
#include "engine/Playhead.h"
#include "engine/SceneList.h"
#include "engine/Track.h"
#include "engine/TrackList.h"
#include "model/AudioPropertyWrapper.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace EngineTest
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr float probeLevel = 0.5f;

// An instrument that plays a constant level on both channels and keeps what it receives.
class ProbePlugin : public juce::AudioPluginInstance
{
public:
    explicit ProbePlugin (const juce::PluginDescription& d)
        : AudioPluginInstance (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          description (d)
    {
        ++liveInstances;
    }

    ~ProbePlugin() override { --liveInstances; }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d = description; }
    const juce::String getName() const override { return description.name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // A slow plugin: the block is held as long as asked, once.
        if (const auto ms = holdNextBlockMs.exchange (0); ms > 0)
            juce::Thread::sleep (ms);

        playHeadSeen = getPlayHead();
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), level.load(), buffer.getNumSamples());

        if (recordMidi)
        {
            std::vector<Received> block;
            for (const auto metadata : midi)
                block.push_back ({ metadata.getMessage(), metadata.samplePosition });
            blocks.push_back (std::move (block));
        }
    }

    using AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& data) override { data.append ("probe", 5); }

    void setStateInformation (const void* data, int size) override
    {
        states.emplace_back (data, (size_t) size);
        // The host passes a zero byte after the state, for plugins that read it as text.
        statesTerminated.push_back (static_cast<const char*> (data)[size] == 0);
    }

    struct Received
    {
        juce::MidiMessage message;
        int samplePosition;
    };

    // The messages of the last processed block.
    const std::vector<Received>& lastBlock() const
    {
        static const std::vector<Received> none;
        return blocks.empty() ? none : blocks.back();
    }

    juce::PluginDescription description;
    std::atomic<float> level { probeLevel };
    std::atomic<int> holdNextBlockMs { 0 };
    bool recordMidi = true;
    std::vector<std::vector<Received>> blocks;
    std::vector<juce::MemoryBlock> states;
    std::vector<bool> statesTerminated;
    juce::AudioPlayHead* playHeadSeen = nullptr;

    static inline std::atomic<int> liveInstances { 0 };
};

class ProbeFormat : public juce::AudioPluginFormat
{
public:
    juce::String getName() const override { return "Probe"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String& id) override { return id.startsWith ("probe:"); }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override { return id.fromFirstOccurrenceOf (":", false, false); }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    void createPluginInstance (const juce::PluginDescription& d, double, int, PluginCreationCallback callback) override
    {
        callback (std::make_unique<ProbePlugin> (d), {});
    }
};

inline juce::PluginDescription probeDescription (const juce::String& name)
{
    juce::PluginDescription d;
    d.name = name;
    d.descriptiveName = name;
    d.pluginFormatName = "Probe";
    d.fileOrIdentifier = "probe:" + name;
    d.uniqueId = name.hashCode();
    d.isInstrument = true;
    d.numInputChannels = 0;
    d.numOutputChannels = 2;
    return d;
}

// The probes every project knows; "Speedrum Lite" and "Surge XT" also exist as probes, so that
// the names' rules can be tested without the fixtures' sound.
inline const juce::StringArray& probeNames()
{
    static const juce::StringArray names { "Probe A", "Probe B", "Speedrum Lite", "Surge XT" };
    return names;
}

// The fixture plugins' descriptions, scanned once per process.
inline const juce::Array<juce::PluginDescription>& fixtureDescriptions()
{
    static const juce::Array<juce::PluginDescription> descriptions = [] {
        juce::Array<juce::PluginDescription> result;
        juce::VST3PluginFormat vst3;
        juce::KnownPluginList known;
        for (const auto* file : { "PlainSynth", "MacroSynth", "DrumSynth" })
        {
            juce::OwnedArray<juce::PluginDescription> found;
            known.scanAndAddFile (TestSupport::fixturePlugin (file).getFullPathName(), true, found, vst3);
        }
        result = known.getTypes();
        return result;
    }();
    return descriptions;
}

// Debian's amsynth (VST), scanned once per process; none when it is not installed.
inline const juce::Array<juce::PluginDescription>& amsynthDescriptions()
{
    static const juce::Array<juce::PluginDescription> descriptions = [] {
        const juce::File file ("/usr/lib/vst/amsynth_vst.so");
        juce::KnownPluginList known;
        if (file.existsAsFile())
        {
            // amsynth keeps its files below this folder of the (temporary) home.
            TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
            juce::VSTPluginFormat vst;
            juce::OwnedArray<juce::PluginDescription> found;
            known.scanAndAddFile (file.getFullPathName(), true, found, vst);
        }
        return known.getTypes();
    }();
    return descriptions;
}

// Adds the probe format and the known plugins to the sound library before the tracks are built.
struct PluginInstaller
{
    PluginInstaller (SoundList& soundList, bool withFixtures)
    {
        soundList.getFormatManager().addFormat (new ProbeFormat());
        for (const auto& name : probeNames())
            soundList.getKnownPluginList().addType (probeDescription (name));
        if (withFixtures)
        {
            for (const auto& d : fixtureDescriptions())
                soundList.getKnownPluginList().addType (d);
            for (const auto& d : amsynthDescriptions())
                soundList.getKnownPluginList().addType (d);
        }
    }
};

inline juce::ValueTree makeRoot (std::initializer_list<juce::ValueTree> tracks = {})
{
    auto root = ModelDefaults::createRoot();
    auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    for (const auto& track : tracks)
        trackList.appendChild (track, nullptr);
    return root;
}

// The plugin names of the plain and the macro fixture synths.
inline const juce::String plainSynthName ("Trelin Test Synth");
inline const juce::String macroSynthName ("Surge XT");

// A project of eleven tracks of one fixture synth (VST3), the given track armed.
inline juce::ValueTree rootWithSynthTracks (int armedTrack, const juce::String& synth = plainSynthName)
{
    auto root = makeRoot();
    auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    for (int i = 0; i < 11; ++i)
    {
        auto track = ModelDefaults::createTrack (synth, "VST3");
        track.setProperty (ModelIds::arm, i == armedTrack, nullptr);
        trackList.appendChild (track, nullptr);
    }
    return root;
}

inline juce::ValueTree probeTrack (const juce::String& name = "Probe A")
{
    return ModelDefaults::createTrack (name, "Probe");
}

// The engine objects of one project, in the root processor's order of construction.
struct Project
{
    explicit Project (juce::ValueTree rootTree, bool withFixtures = false)
        : root (rootTree),
          soundList (root.getChildWithName (ModelIds::SOUND_LIST), deviceManager, presetRoots()),
          installer (soundList, withFixtures),
          keyboard (root.getChildWithName (ModelIds::KEYBOARD)),
          playhead (root.getChildWithName (ModelIds::PLAYHEAD), &trackList, &sceneList),
          trackList (root.getChildWithName (ModelIds::TRACK_LIST), undoManager, playhead, sceneList, soundList, keyboard, chores),
          sceneList (root.getChildWithName (ModelIds::SCENE_LIST), undoManager, playhead, trackList, chores)
    {
    }

    static SoundList::PresetRoots presetRoots()
    {
        const auto folder = TestSupport::temporaryHome().getChildFile ("presets");
        return { folder.getChildFile ("common"), folder.getChildFile ("user") };
    }

    void prepare (double rate = sampleRate, int size = blockSize)
    {
        playhead.prepareToPlay (rate, size);
        trackList.prepareToPlay (rate, size);
    }

    // Processes one block of the track list with the given live MIDI; returns the audio.
    juce::AudioBuffer<float> render (const juce::MidiBuffer& live = {}, int numSamples = blockSize)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        lastMidiOut = live;
        trackList.processBlock (buffer, lastMidiOut);
        return buffer;
    }

    juce::ValueTree trackListTree() const { return root.getChildWithName (ModelIds::TRACK_LIST); }
    juce::ValueTree trackTree (int index) const { return trackListTree().getChild (index); }
    Track& track (int index) const
    {
        auto* t = trackList.getTrack (index);
        EXPECT_NE (t, nullptr) << "no track " << index;
        return *t;
    }

    juce::ValueTree root;
    juce::UndoManager undoManager;
    ChoreTimer chores;
    AudioPropertyWrapperFlusher::Chore wrapperFlush { chores };
    juce::AudioDeviceManager deviceManager; // no device is opened
    SoundList soundList;
    PluginInstaller installer;
    Keyboard keyboard;
    Playhead playhead;
    TrackList trackList;
    SceneList sceneList;
    juce::MidiBuffer lastMidiOut;
};

inline juce::AudioProcessorGraph::Node::Ptr pluginNodeOf (const juce::ValueTree& trackTree)
{
    return dynamic_cast<juce::AudioProcessorGraph::Node*> (trackTree[ModelIds::pluginNode].getObject());
}

inline juce::AudioProcessor* pluginOf (const juce::ValueTree& trackTree)
{
    auto node = pluginNodeOf (trackTree);
    return node != nullptr ? node->getProcessor() : nullptr;
}

inline ProbePlugin* probeOf (const juce::ValueTree& trackTree)
{
    return dynamic_cast<ProbePlugin*> (pluginOf (trackTree));
}

inline juce::MidiBuffer single (const juce::MidiMessage& message, int position = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, position);
    return midi;
}
} // namespace EngineTest
