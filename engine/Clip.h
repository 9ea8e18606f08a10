// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/ClipLauncher.h"
#include "engine/ClipPlayer.h"
#include "engine/ClipSnapList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

class ClipList;
class Playhead;

// A recorded MIDI loop of a track: its launcher, player and scene snapshot entries.
// Built on the message thread (a finished recording's too) and always
// destroyed on the message thread.
class Clip : public juce::ValueTree::Listener
{
public:
    Clip (juce::ValueTree clipTree, juce::UndoManager* undoManager, Playhead& playhead, ClipList* clipList);
    ~Clip() override;

    // Either thread (atomics).
    double getSyncTicks() const noexcept { return player.getSyncTicks(); }
    double getLoopLength() const noexcept { return player.getLoopLength(); }
    bool isPlaying() const noexcept { return player.isPlaying(); }
    void setNotPlaying() noexcept { player.setNotPlaying(); }
    bool isLaunched() const noexcept { return launcher.isLaunched(); }
    void clearLaunch() noexcept { launcher.setLaunch (false); }
    void clearRemoteLaunch() noexcept { launcher.setLaunchFromRemote (false); }

    // Audio thread. blockStart: the first tick of the block being rendered.
    void flushHangingNotes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart);
    void stop (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart);
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart);
    void start (double tick, bool sync);

    // Set by the message thread when the CLIP node has left the tree, read by the audio
    // thread, which then drops every reference to the clip.
    bool isRemoved() const noexcept { return removed.load(); }
    void markRemoved() noexcept { removed.store (true); }

    const juce::ValueTree& getTree() const noexcept { return tree; }
    ClipLauncher& getLauncher() noexcept { return launcher; }
    ClipPlayer& getPlayer() noexcept { return player; }
    ClipSnapList& getSnaps() noexcept { return snaps; }
    ClipList* getClipList() const noexcept { return clipList; }

    bool operator== (const Clip& other) const noexcept { return tree == other.tree; }
    bool operator!= (const Clip& other) const noexcept { return ! operator== (other); }

private:
    juce::ValueTree tree;
    ClipLauncher launcher;
    ClipPlayer player;
    ClipSnapList snaps;
    ClipList* clipList;
    std::atomic<bool> removed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Clip)
};
