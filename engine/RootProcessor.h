// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Keyboard.h"
#include "engine/Metronome.h"
#include "engine/MidiPorts.h"
#include "engine/Playhead.h"
#include "engine/SceneList.h"
#include "engine/TrackList.h"
#include "model/AudioPropertyWrapper.h"
#include "model/ChoreTimer.h"
#include "model/Pages.h"
#include "model/ProcessorBase.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class SoundList;

// The top of the engine for one project. It owns the note layout, playhead, metronome, track
// list and scene list, plays itself on the audio device through a player of its own, runs
// the chain of those objects for every block, sends what is left of each block's MIDI to the
// default MIDI output, hooks up the controller's MIDI ports as they appear and mirrors the
// controller's page into the editor's.
class RootProcessor : public ProcessorBase,
                      public juce::ValueTree::Listener,
                      public juce::Timer
{
public:
    static constexpr int pollIntervalMs = 500;

    RootProcessor (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager, SoundList& soundList);
    ~RootProcessor() override;

    // Message thread (the player, when the device starts and when it stops): they bracket
    // every run of the device, and the engine hears of it.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    // Audio thread: metronome, scene list, track list, playhead, then the MIDI goes out.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Message thread: the page mirror.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    // Message thread, every 500 ms: the MIDI device poll.
    void timerCallback() override;

    Playhead& getPlayhead() noexcept { return playhead; }
    Metronome& getMetronome() noexcept { return metronome; }
    TrackList& getTrackList() noexcept { return trackList; }
    SceneList& getSceneList() noexcept { return sceneList; }
    juce::AudioProcessorPlayer& getPlayer() noexcept { return player; }
    ChoreTimer& getChores() noexcept { return chores; }

private:
    static bool contains (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier);

    juce::ValueTree tree;
    juce::CachedValue<Page> menu;
    juce::CachedValue<Page> menuFromRemote;
    // First, so that it outlives every object with a chore; the property wrappers' flush is
    // its first chore, so the tree holds the audio thread's values before the others run.
    ChoreTimer chores;
    AudioPropertyWrapperFlusher::Chore wrapperFlush { chores };
    Keyboard keyboard;
    Playhead playhead;
    Metronome metronome;
    TrackList trackList;
    SceneList sceneList;
    juce::AudioProcessorPlayer player;
    juce::Array<juce::MidiDeviceInfo> knownMidiInputs, knownMidiOutputs;
    juce::AudioDeviceManager& deviceManager;
    // The MIDI ports of the device manager; its sender is used by the audio thread (the
    // block's MIDI) and, through the same layer, by the controller link on the message thread.
    std::shared_ptr<MidiPorts> midiPorts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootProcessor)
};
