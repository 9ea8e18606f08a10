// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/HangingNotes.h"
#include "engine/MidiMessageLoop.h"
#include "engine/Quantizer.h"
#include "model/AudioPropertyWrapper.h"
#include "model/ElementModels.h"
#include "model/MusicalTime.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ClipLauncher;
class Playhead;

// Plays one clip: places its loop at absolute ticks, quantises it and renders the part that
// falls into each block, looping at the "END" marker. The clip list decides when it starts
// and stops.
//
// The quantised loop (the pattern) is built on the message thread, when the clip is made and
// whenever its loop or QUANTIZER changes, so that starting, looping and stopping allocate
// nothing on the audio thread: a start only places the pattern at an offset.
class ClipPlayer : public juce::ValueTree::Listener
{
public:
    // One event of the quantised loop, in loop ticks: a MIDI message of up to three bytes or
    // one of the loop's markers.
    using Step = Quantizer::Step;
    using Pattern = Quantizer::Steps;

    ClipPlayer (juce::ValueTree clipTree, Playhead& playhead, ClipLauncher& launcher);
    ~ClipPlayer() override;

    // Message thread: a change of the loop or the QUANTIZER builds a new pattern, which the
    // audio thread takes at the next render or start.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    // Audio thread. blockStart is the first tick of the block being rendered: sample offsets
    // are measured from it.
    void start (double tick, bool sync);
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart);
    // Takes over a loop that already plays from the same pattern (a finished take, played by
    // its clip list until its clip arrived): its tick 0 at `offset`, its sync point as it
    // stands, and the notes it still owes, which this player now ends. `startTick` is where
    // the loop was started.
    void continueFrom (double startTick, double offset, double syncTicks, HangingNotes& sounding);
    // Plays late, at the block's first sample, what the pass in progress at `until` holds
    // from `since` to `until`: a take's clip that reaches the block after its loop end goes
    // on in phase without losing the notes that fell due meanwhile. Passes already over stay
    // unplayed.
    void catchUp (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double since, double until, double blockStart);
    // Whether a start in sync at the tick leaves the loop where it plays now (a restart of a
    // clip already on the loop grid): such a start keeps its notes sounding.
    bool keepsPhaseOnSyncedStart (double tick) const noexcept;
    void stop (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart);
    void flushHangingNotes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart);
    // Audio thread, or the message thread standing in for it: the note-offs this player still
    // owes pass to `owed`, which sends them in a later block.
    void handOverHangingNotes (HangingNotes& owed) { owed.takeOver (hangingNotes); }

    // Either thread (atomics).
    bool isPlaying() const noexcept { return play.get(); }
    void setNotPlaying() noexcept { play.set (false); }
    double getStartTicks() const noexcept { return startTicks.get(); }
    double getSyncTicks() const noexcept { return syncTicks.get(); }
    double getLoopLength() const noexcept { return loop.endTicks.get(); }
    int getNumHangingNotes() const noexcept { return hangingNotes.size(); }

    // Audio thread: renders a placed pattern, looping at its "END": the loop's tick 0 lies at
    // `offset` and moves on a loop length at each pass; `sync` follows the sync point passed.
    static void renderPattern (const Pattern& steps, double length, double& offset, double& sync, HangingNotes& hanging,
                               juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart,
                               const MusicalTime::Tempo& tempo);
    // Where a start in sync at tick x puts the tick 0 of a loop of this length and sync point.
    static double syncedOffset (double x, double length, double sync) noexcept;

    // Tests only: called on the audio thread between its reading of the pattern slot and its
    // taking of what it read, so that a test can publish a pattern in exactly that gap.
    static inline std::atomic<void (*)()> afterPatternSlotRead { nullptr };

private:
    // Message thread.
    std::unique_ptr<Pattern> buildPattern() const;
    void publishPattern();
    // Audio thread: takes a newly built pattern, if any; true when it did.
    bool takeNewPattern() noexcept;
    // Audio thread: where a start in sync at the tick puts the loop's tick 0.
    double syncedOffset (double tick) const noexcept;
    // Audio thread: what a start writes besides the place.
    void markStarted (double tick);

    juce::ValueTree tree;
    MidiMessageLoop loop;
    TimeSig timeSig;
    // Written by the audio thread, flushed into the tree by the message thread.
    AudioPropertyWrapper<bool> play;
    AudioPropertyWrapper<double> startTicks;
    AudioPropertyWrapper<double> syncTicks;
    Quantizer quantizer;
    Playhead& playhead;
    // The pattern hand-over, one slot written by both threads. The message thread puts each
    // new pattern in, marked new (lowest bit set), and deletes what it takes out: a pattern
    // the audio thread never took, or one it let go of. The audio thread takes a pattern
    // marked new by putting the one it played in its place, unmarked (compare and swap, so a
    // newer pattern that came meanwhile is never overwritten). The newest pattern therefore
    // always waits in the slot until the audio thread takes it, and nothing is freed there.
    static constexpr std::uintptr_t newPatternMark = 1;
    std::atomic<std::uintptr_t> patternSlot { 0 };
    // Audio thread only (built by the constructor before any block): the pattern played, where
    // its tick 0 lies now, and whether a start has placed it.
    std::unique_ptr<Pattern> pattern;
    double offset = 0.0;
    bool placed = false;
    HangingNotes hangingNotes;
    ClipLauncher& launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipPlayer)
};
