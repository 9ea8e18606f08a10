// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/ClipList.h"
#include "engine/HangingNotes.h"
#include "engine/PluginStateWatch.h"
#include "engine/Recorder.h"
#include "engine/TrackList.h"
#include "engine/TrackLevelMeter.h"
#include "engine/TrackMacroList.h"
#include "engine/TrackMidiSource.h"
#include "engine/TrackSnapList.h"
#include "model/AtomicWrapper.h"
#include "model/AudioPropertyWrapper.h"
#include "model/ChoreTimer.h"
#include "model/Modes.h"
#include "model/ProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

class Keyboard;
class Playhead;
class SoundList;
class TrackList;

// One instrument of the project: a processor graph of its own hosting one plugin (MIDI in,
// plugin, stereo out), followed by gain, pan and a level meter. Only the armed track hears the
// live MIDI; the recorder and the clip list add their notes. The plugin follows TRACK
// pluginName, pluginFormat and pluginState.
class Track : public ProcessorBase,
              public juce::ValueTree::Listener
{
public:
    Track (juce::ValueTree trackTree,
           juce::UndoManager& undoManager,
           Playhead& playhead,
           TrackList& trackList,
           SoundList& soundList,
           Keyboard& keyboard,
           ChoreTimer& chores);
    ~Track() override;

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    // Message thread, with the track not being processed.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void reset() override;

    // Audio thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Message thread.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    // Message thread, every chore tick (10 ms) while a stored state waits to be taken by
    // "Surge XT".
    void offerStoredState();
    bool isOfferingStoredState() const noexcept { return stateRefresh.isRunning(); }

    // Message thread.
    void loadPlugin();
    void updateKeyboardMode();
    void disarmOthers();
    void selectSound();
    void startStateRefresh();

    // Message thread: whether the plugin's own state has changed since it was loaded, given
    // its stored state, or markPluginStateSaved was called.
    bool hasPluginStateChanged() { return pluginStateWatch.hasChanged(); }
    void markPluginStateSaved() { pluginStateWatch.takeBaseline(); }

    // Message thread: the track's TRACK node has left TRACK_LIST. The framework's graph may keep
    // the track alive for a while; from now on it no longer reacts to its node.
    void detachFromModel();

    // Any thread: consumed by the next block.
    void requestFlush() noexcept { flushRequested.store (true); }
    void requestPanic() noexcept { panicRequested.store (true); }

    // Any thread: writes arm through the mirror (the tree follows within 10 ms).
    void setArm (bool shouldBeArmed) noexcept { arm.set (shouldBeArmed); }
    bool isArmed() const noexcept { return arm.get(); }
    TrackMode getMode() const noexcept { return mode.get(); }

    const juce::ValueTree& getTree() const noexcept { return tree; }
    ClipList& getClipList() noexcept { return clipList; }
    Recorder& getRecorder() noexcept { return recorder; }
    TrackSnapList& getTrackSnapList() noexcept { return trackSnapList; }
    TrackList& getTrackList() const noexcept { return trackList; }
    TrackLevelMeter& getLevelMeter() noexcept { return levelMeter; }

    // Linear factor of a track gain in dB: silence at -60 dB and below.
    static float gainFromDecibels (float decibels) noexcept;

    // How often, at most, a stored state is offered again to "Surge XT" (every 10 ms).
    static constexpr int maxStateRefreshOffers = 100;

    // Room for the MIDI of one block that the track gives its plugin. A message takes 9 bytes
    // there: this holds the set-up and panic messages (77), a note-off for every key of every
    // channel three times over (the live notes', a removed clip's and a cut clip's) and the
    // notes that the live input and the clips bring in a busy block.
    static constexpr int maxBlockMidiBytes = 1 << 16;

private:
    // Who owns a plugin's editor: the window that shows it holds it, through a pointer that
    // clears itself when the component goes (juce::ResizableWindow does). The track owns the
    // plugin, and an editor must never outlive its plugin, so the track deletes the open editor
    // whenever it drops a plugin; the window then finds its content gone and builds anew.
    static void deleteEditorOf (juce::AudioProcessor& plugin);

    juce::AudioProcessor* getPlugin() const;
    juce::MemoryBlock getStoredState() const;
    void applyStoredState();
    bool wantsStateRefresh() const;
    void applyGainAndPanTargets() noexcept;
    bool isAnotherTrackArmed() const;
    void applyGainAndPan (juce::AudioBuffer<float>& buffer) noexcept;
    void addRpnMessages (juce::MidiBuffer& midi) const;
    void addPanicMessages (juce::MidiBuffer& midi) const;

    juce::ValueTree tree;
    // Written by the message thread (tree, disarmOthers of other tracks) and the audio thread
    // (scene player); read by the audio thread (gate).
    AudioPropertyWrapper<bool> arm;
    juce::CachedValue<juce::String> presetName, presetCategory, presetBank, pluginName, pluginFormat;
    juce::CachedValue<juce::var> pluginNode;
    // Written by the message thread, read by the audio thread (clip list).
    juce::CachedValue<AtomicWrapper<TrackMode>> mode;
    // dB and pan position: written by the message thread (tree), read by the audio thread,
    // which sets the smoothers' targets itself.
    juce::CachedValue<AtomicWrapper<float>> gain;
    juce::CachedValue<AtomicWrapper<float>> pan;
    juce::CachedValue<bool> panic;
    Recorder recorder;
    ClipList clipList;
    TrackSnapList trackSnapList;
    Playhead& playhead;
    TrackList& trackList;
    SoundList& soundList;
    Keyboard& keyboard;
    juce::AudioProcessorGraph graph;
    // The graph's MIDI input is a TrackMidiSource: the block's MIDI reaches the plugin in the
    // track's own buffer, which never grows on the audio thread.
    juce::AudioProcessorGraph::Node::Ptr midiInputNode, audioOutputNode;
    TrackMidiSource* midiSource = nullptr;
    TrackLevelMeter levelMeter;
    TrackMacroList macroList;
    // Message thread; follows the hosted plugin.
    PluginStateWatch pluginStateWatch;
    // Raised by the message thread (or any thread for flush and panic), cleared by the audio
    // thread when the next block has sent the messages.
    std::atomic<bool> rpnRequested { false };
    std::atomic<bool> flushRequested { false };
    std::atomic<bool> panicRequested { false };
    // Audio thread only (after construction).
    HangingNotes hangingNotes;
    bool armedInLastBlock = false;
    juce::dsp::Panner<float> panner;
    juce::dsp::Gain<float> gainProcessor;
    float appliedGainDb = 0.0f;
    float appliedPan = 0.0f;
    // The framework's panner does not tell whether it is still smoothing: samples it may still
    // ramp for after the last pan change, and the length of a ramp (0.05 s at the 44,100 Hz it
    // assumes until prepared).
    int panRampSamplesLeft = 0;
    int panRampLength = 2205;
    // Message thread only: offers of the stored state since the refresh started.
    int stateRefreshOffers = 0;
    ChoreTimer::Chore stateRefresh;

    // Message thread: hears every write of TRACK arm, the mirror's own included, which the
    // track as the mirror's owner does not hear (the scene player arms through the mirror), so
    // that the note layout follows the armed track whichever way it was armed.
    struct ArmFollower : juce::ValueTree::Listener
    {
        explicit ArmFollower (Track& t) : track (t) {}
        void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
        Track& track;
    };
    ArmFollower armFollower { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};

// Calls f (clip) for every clip of every track, in track and clip order; on whichever thread
// may read the track list and the clip lists.
template <typename Function>
void forEachClip (const TrackList& tracks, Function&& f)
{
    for (int t = 0; t < tracks.getNumTracks(); ++t)
        if (auto* track = tracks.getTrack (t))
            for (int c = 0; c < track->getClipList().getNumClips(); ++c)
                if (auto* clip = track->getClipList().getClip (c))
                    f (*clip);
}
