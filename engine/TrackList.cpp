// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackList.h"

#include "engine/Clip.h"
#include "engine/GainStage.h"
#include "engine/GraphNodes.h"
#include "engine/MessageThread.h"
#include "engine/Playhead.h"
#include "engine/Track.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace
{
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;
using Node = juce::AudioProcessorGraph::Node;

// The graph's processor of every node passed here is a Track: the list only ever builds track
// nodes through createObject, so the static cast relies on callers never passing the IO nodes.
Track* trackOf (const Node::Ptr& node)
{
    return static_cast<Track*> (node->getProcessor());
}

// The conversion is 10^(dB/20): for example -6 dB gives about 0.501 and 0 dB gives 1. Anything at
// or below -100 dB is treated as full silence rather than a tiny factor.
float masterGainFromDecibels (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
}

using GraphNodes::connect;

constexpr int midiChannel = juce::AudioProcessorGraph::midiChannelIndex;
} // namespace

TrackList::TrackList (juce::ValueTree trackListTree,
                      juce::UndoManager& um,
                      Playhead& ph,
                      SceneList& scenes,
                      SoundList& sounds,
                      Keyboard& kb,
                      ChoreTimer& choreTimer)
    : ValueTreeObjectList<TrackSlot> (trackListTree),
      tree (std::move (trackListTree)),
      undoManager (um),
      playhead (ph),
      sceneList (scenes),
      soundList (sounds),
      keyboard (kb),
      chores (choreTimer)
{
    // Quantization and gain fall back to 0 when the tree has no property yet; panic has no
    // default, so an absent property reads as false.
    quantization.referTo (tree, ModelIds::quantization, nullptr, AtomicWrapper<int> (0));
    gain.referTo (tree, ModelIds::gain, nullptr, AtomicWrapper<float> (0.0f));
    panic.referTo (tree, ModelIds::panic, nullptr);

    midiOutputNode = graph.addNode (std::make_unique<IOProcessor> (IOProcessor::midiOutputNode));
    audioOutputNode = graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioOutputNode));
    audioOutputNode->getProcessor()->enableAllBuses();

    // While quiet, objectAdded does not publish, so building every initial slot costs one
    // publication instead of one per track.
    quiet = true;
    rebuildObjects();
    quiet = false;
    publishTracks();

    masterGain.setRampDurationSeconds (0.03);
    // Recording the applied dB here means applyMasterGainTarget leaves the ramp alone until the
    // tree's gain actually changes.
    appliedMasterGainDb = gain.get();
    masterGain.setGainLinear (masterGainFromDecibels (appliedMasterGainDb));
}

TrackList::~TrackList()
{
    // No block runs any more: every snapshot can go, then the graph destroys the tracks.
    publishedSnapshot.store (nullptr);
    snapshotInUse.store (nullptr);
    audioThreadSnapshot = nullptr;
    retiredSnapshots.clear();
    currentSnapshot.reset();
    // With quiet set, objectRemoved skips detaching and removing each node, and graph.clear below
    // removes them all at once.
    quiet = true;
    freeObjects();
    midiOutputNode = nullptr;
    audioOutputNode = nullptr;
    graph.clear();
}

bool TrackList::isSuitableType (const juce::ValueTree& node) const
{
    return node.hasType (ModelIds::TRACK);
}

std::unique_ptr<TrackSlot> TrackList::createObject (const juce::ValueTree& trackTree)
{
    auto slot = std::make_unique<TrackSlot>();
    slot->tree = trackTree;
    // If the graph refuses the node, the slot is still kept without one. Every walk over the slots
    // skips a null node, so such a track is simply absent from playback.
    slot->node = graph.addNode (std::make_unique<Track> (trackTree, undoManager, playhead, *this, soundList, keyboard, chores));
    if (slot->node == nullptr)
        return slot;

    // Without an input node the track still plays and sends audio, but it receives no incoming
    // MIDI.
    slot->input = graph.addNode (std::make_unique<IOProcessor> (IOProcessor::midiInputNode));

    auto& node = *slot->node;
    if (slot->input != nullptr)
        connect (graph, *slot->input, midiChannel, node, midiChannel);
    // All tracks feed the same two output channels, and the graph sums them there before
    // processBlock applies the master gain.
    connect (graph, node, midiChannel, *midiOutputNode, midiChannel);
    connect (graph, node, 0, *audioOutputNode, 0);
    connect (graph, node, 1, *audioOutputNode, 1);
    return slot;
}

void TrackList::objectAdded (TrackSlot&)
{
    if (! quiet)
        publishTracks();
}

void TrackList::objectRemoved (std::unique_ptr<TrackSlot>& slot, int)
{
    // A slot whose node was never created has nothing in the graph to remove.
    if (quiet || slot->node == nullptr)
        return;

    // The framework's graph and the audio thread may hold the track a little longer; it must
    // not go on reacting to a node that has left the project.
    trackOf (slot->node)->detachFromModel();
    graph.removeNode (slot->node.get());
    if (slot->input != nullptr)
        graph.removeNode (slot->input.get());
    publishTracks();
}

void TrackList::publishTracks()
{
    auto next = std::make_unique<TrackSnapshot>();
    next->nodes.reserve ((size_t) size());
    next->tracks.reserve ((size_t) size());
    for (const auto& slot : getObjects())
    {
        if (slot->node == nullptr)
            continue;
        next->nodes.push_back (slot->node);
        next->tracks.push_back (trackOf (slot->node));
    }

    // The new snapshot must be stored before freeRetiredSnapshots reads snapshotInUse. Otherwise
    // the audio thread could pick up the old one after the check and find it freed.
    publishedSnapshot.store (next.get());

    if (currentSnapshot != nullptr)
        retiredSnapshots.push_back (std::move (currentSnapshot));

    currentSnapshot = std::move (next);
    // The snapshot just replaced survives this call only if the audio thread has announced it;
    // later calls free it once the announcement has moved on.
    freeRetiredSnapshots();
}

void TrackList::freeRetiredSnapshots()
{
    // The audio thread announces the snapshot it walks before it checks that it is still the
    // published one, and this thread reads that announcement only after publishing a newer
    // one: a retired snapshot that is not announced can no longer be picked up.
    const auto* inUse = snapshotInUse.load();
    // Every retired snapshot except the announced one is freed, so at most one retired snapshot is
    // kept alive at a time.
    retiredSnapshots.erase (std::remove_if (retiredSnapshots.begin(),
                                            retiredSnapshots.end(),
                                            [inUse] (const auto& snapshot) { return snapshot.get() != inUse; }),
                            retiredSnapshots.end());
}

void TrackList::acquireSnapshot() const
{
    const TrackSnapshot* snapshot = nullptr;

    // If the message thread publishes between the load and the announcement, the re-check fails
    // and the loop retries with the newer snapshot. The snapshot it ends with was still published
    // after it was announced.
    do
    {
        snapshot = publishedSnapshot.load();
        snapshotInUse.store (snapshot);
    } while (snapshot != publishedSnapshot.load());

    // Every call made during this block, including calls from tracks inside the graph, sees this
    // same snapshot.
    audioThreadSnapshot = snapshot;
}

const TrackList::TrackSnapshot& TrackList::audioSnapshot() const
{
    // This only happens before the first block. The constructor's publishTracks has already stored
    // a snapshot by then, so the acquired pointer is not null.
    if (audioThreadSnapshot == nullptr)
        acquireSnapshot();

    return *audioThreadSnapshot;
}

void TrackList::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    graph.setPlayConfigDetails (2, 2, sampleRate, maximumBlockSize);
    graph.prepareToPlay (sampleRate, maximumBlockSize);

    // Preparing makes the ramp jump to the current target.
    applyMasterGainTarget();
    // A zero block size is raised to 1 for the gain's spec.
    masterGain.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 });
}

void TrackList::reset()
{
    masterGain.reset();
}

void TrackList::applyMasterGainTarget() noexcept
{
    // The message thread only changes the atomic; the ramp's target is set here, on the thread
    // that runs the ramp.
    const float decibels = gain.get();
    if (decibels != appliedMasterGainDb)
    {
        appliedMasterGainDb = decibels;
        masterGain.setGainLinear (masterGainFromDecibels (decibels));
    }
}

void TrackList::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The snapshot is taken before the graph runs, so tracks that query the list during the block
    // see a fixed list.
    acquireSnapshot();

    graph.processBlock (buffer, midi);

    applyMasterGainTarget();
    // The master gain runs after the graph, so it scales the summed output of all tracks.
    applyGainStage (masterGain, buffer);
}

void TrackList::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree == tree)
    {
        if (property == ModelIds::gain)
        {
            // Refreshing the cache here makes the new dB visible to the audio thread, which
            // applies it at its next block.
            gain.forceUpdateOfCachedValue();
        }
        else if (property == ModelIds::panic)
        {
            panic.forceUpdateOfCachedValue();

            if (panic.get())
            {
                for (const auto& slot : getObjects())
                    if (slot->node != nullptr)
                        trackOf (slot->node)->requestPanic();

                // Writing false calls this method again; with panic false that call does nothing,
                // so the flag acts as a one-shot trigger.
                panic = false;
            }
        }
        return;
    }

    // Arm changes come from any track inside the list, so they are not checked against this tree.
    if (property == ModelIds::arm)
        updateRecordEnable();
}

void TrackList::valueTreeChildAdded (juce::ValueTree& parentTree, juce::ValueTree& child)
{
    // The base class runs first, so a newly added track already has its slot when the armed track
    // is looked up.
    ValueTreeObjectList<TrackSlot>::valueTreeChildAdded (parentTree, child);

    // Adding a clip to any track changes its clip count, which can turn recording on or off.
    if (parentTree == tree || parentTree.hasType (ModelIds::CLIP_LIST))
        updateRecordEnable();
}

void TrackList::valueTreeChildRemoved (juce::ValueTree& parentTree, juce::ValueTree& child, int index)
{
    ValueTreeObjectList<TrackSlot>::valueTreeChildRemoved (parentTree, child, index);

    if (parentTree == tree || parentTree.hasType (ModelIds::CLIP_LIST))
        updateRecordEnable();
}

void TrackList::updateRecordEnable()
{
    // This gives retired snapshots another chance to be freed between publications.
    freeRetiredSnapshots();

    bool enable = false;

    if (auto* armed = getArmedTrack())
        enable = armed->getTree().getChildWithName (ModelIds::CLIP_LIST).getNumChildren() < ModelDefaults::maxClipsPerTrack;

    playhead.setRecordEnable (enable);
}

int TrackList::getNumTracks() const
{
    if (isMessageThread())
        return size();

    // Other threads read the block's snapshot, so the count matches what getTrack serves during
    // that block.
    return (int) audioSnapshot().tracks.size();
}

Track* TrackList::getTrack (int index) const
{
    if (isMessageThread())
    {
        auto* slot = (*this)[index];
        return slot != nullptr && slot->node != nullptr ? trackOf (slot->node) : nullptr;
    }

    const auto& tracks = audioSnapshot().tracks;
    // On the audio thread, an index outside the snapshot yields nullptr.
    return juce::isPositiveAndBelow (index, (int) tracks.size()) ? tracks[(size_t) index] : nullptr;
}

Track* TrackList::getArmedTrack() const
{
    // Each iteration goes through getNumTracks and getTrack, so this works on either thread, each
    // thread seeing its own list.
    for (int i = 0; i < getNumTracks(); ++i)
        if (auto* track = getTrack (i); track != nullptr && track->isArmed())
            return track;

    return nullptr;
}

Clip* TrackList::findLongestPlayingClip() const
{
    Clip* longest = nullptr;
    double longestEnd = 0.0;

    for (auto* track : audioSnapshot().tracks)
    {
        auto& clips = track->getClipList();

        for (int i = 0; i < clips.getNumClips(); ++i)
        {
            auto* clip = clips.getClip (i);

            // Whole ticks: of two clips of the same length the first found stays.
            if (clip != nullptr && clip->isPlaying() && clip->getLoopLength() > std::trunc (longestEnd))
            {
                longest = clip;
                longestEnd = clip->getLoopLength();
            }
        }
    }

    return longest;
}

bool TrackList::hasPlayingClipLongerThanBar() const
{
    const auto& timeSig = playhead.getTimeSig();
    // A bar is the grid length of index 5 times the time signature's numerator. A clip only counts
    // when it is strictly longer than that.
    const auto bar = MusicalTime::gridLengthTicks (5, timeSig) * (int) timeSig.numerator.get();

    for (auto* track : audioSnapshot().tracks)
    {
        auto& clips = track->getClipList();

        for (int i = 0; i < clips.getNumClips(); ++i)
            if (auto* clip = clips.getClip (i); clip != nullptr && clip->isPlaying() && clip->getLoopLength() > bar)
                return true;
    }

    return false;
}
