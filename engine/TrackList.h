// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"
#include "model/ProcessorBase.h"
#include "model/ValueTreeObjectList.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

class ChoreTimer;
class Clip;
class Keyboard;
class Playhead;
class SceneList;
class SoundList;
class Track;

// The project's mixer: one Track per TRACK child of TRACK_LIST inside a processor graph. Every
// track gets the block's incoming MIDI; their stereo outputs are summed and scaled by the master
// gain. It also keeps PLAYHEAD recordEnable true exactly while recording is possible, and hands
// its tracks out in TRACK_LIST order.
//
// The message thread keeps one slot per TRACK child (the track's node in the graph and the MIDI
// input node that feeds it) and publishes the tracks to the audio thread after every change.
struct TrackSlot
{
    juce::ValueTree tree;
    juce::AudioProcessorGraph::Node::Ptr node;
    // The track's own MIDI input node. The framework's graph hands one source to several nodes
    // by copying the MIDI buffer, and that copy allocates on the audio thread; with one input
    // node per track nothing is copied.
    juce::AudioProcessorGraph::Node::Ptr input;
};

class TrackList : public ProcessorBase,
                  public ValueTreeObjectList<TrackSlot>
{
public:
    TrackList (juce::ValueTree trackListTree,
               juce::UndoManager& undoManager,
               Playhead& playhead,
               SceneList& sceneList,
               SoundList& soundList,
               Keyboard& keyboard,
               ChoreTimer& chores);
    ~TrackList() override;

    // Message thread, with the audio callback stopped.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void reset() override;

    // Audio thread: renders every track and applies the master gain. The MIDI buffer ends
    // empty: the tracks emit no MIDI, so incoming notes are never passed on.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Message thread.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    // Message thread: recordEnable = an armed track exists and holds fewer than 4 clips.
    void updateRecordEnable();

    // The first track in TRACK_LIST order whose arm is true, or nullptr. Either thread.
    Track* getArmedTrack() const;

    // Audio thread (the recorder): the playing clip with the greatest loop end, the earlier
    // one on ties; nullptr when none plays.
    Clip* findLongestPlayingClip() const;
    // Audio thread (the recorder): whether a playing clip is longer than one bar.
    bool hasPlayingClipLongerThanBar() const;

    // The grid index that new recordings are quantised with. Either thread.
    int getQuantization() const noexcept { return quantization.get(); }

    // The tracks in TRACK_LIST order. On the message thread this is the list as it stands;
    // on the audio thread it is the list as it stood when the current block began, and its
    // tracks stay alive until the block after the next has begun.
    int getNumTracks() const;
    Track* getTrack (int index) const;

    SceneList& getSceneList() const noexcept { return sceneList; }

private:
    // An immutable list of the tracks, published by the message thread for the audio thread.
    // The node pointers keep the tracks alive while the audio thread may still walk it.
    struct TrackSnapshot
    {
        std::vector<juce::AudioProcessorGraph::Node::Ptr> nodes;
        std::vector<Track*> tracks;
    };

    // Message thread: the object list's hooks.
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<TrackSlot> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const TrackSlot& slot) const override { return slot.tree; }
    void objectAdded (TrackSlot&) override;
    void objectRemoved (std::unique_ptr<TrackSlot>& slot, int formerIndex) override;
    void objectOrderChanged() override { publishTracks(); }

    void publishTracks();
    void freeRetiredSnapshots();
    const TrackSnapshot& audioSnapshot() const;
    void acquireSnapshot() const;
    void applyMasterGainTarget() noexcept;

    juce::ValueTree tree;
    juce::CachedValue<AtomicWrapper<int>> quantization;
    // Master gain in dB: written by the message thread (tree), read by the audio thread,
    // which sets the ramp's target itself.
    juce::CachedValue<AtomicWrapper<float>> gain;
    juce::CachedValue<bool> panic;
    juce::UndoManager& undoManager;
    Playhead& playhead;
    juce::AudioProcessorGraph graph;
    juce::AudioProcessorGraph::Node::Ptr midiOutputNode, audioOutputNode;
    // Message thread only: set while the constructor and the destructor make or free every
    // slot with no block running; nothing is published per slot then.
    bool quiet = false;
    SceneList& sceneList;
    SoundList& soundList;
    Keyboard& keyboard;
    // The project's chores, handed to every track.
    ChoreTimer& chores;
    // Audio thread only (after prepareToPlay).
    juce::dsp::Gain<float> masterGain;
    float appliedMasterGainDb = 0.0f;

    // Written by the message thread, read by the audio thread at the start of each block.
    std::atomic<const TrackSnapshot*> publishedSnapshot { nullptr };
    // Written by the audio thread (the snapshot it walks), read by the message thread before
    // it frees retired snapshots.
    mutable std::atomic<const TrackSnapshot*> snapshotInUse { nullptr };
    // Audio thread only: the snapshot of the current block.
    mutable const TrackSnapshot* audioThreadSnapshot = nullptr;
    // Message thread only: the published snapshot and those the audio thread may still hold.
    std::unique_ptr<TrackSnapshot> currentSnapshot;
    std::vector<std::unique_ptr<TrackSnapshot>> retiredSnapshots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackList)
};
