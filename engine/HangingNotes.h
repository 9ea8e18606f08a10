// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class Playhead;

// The note-offs still owed to a plugin: one per note-on that it received and whose note-off
// has not come yet. Audio thread only.
class HangingNotes
{
public:
    explicit HangingNotes (const Playhead& playhead);

    // Remembers the note-off of a note-on.
    void noteOn (const juce::MidiMessage& message);
    // Forgets the first remembered note-off of the same channel and note; false when none
    // was remembered.
    bool noteOff (const juce::MidiMessage& message);
    // Whether a note-off of this note-on's channel and note is still owed.
    bool isSounding (const juce::MidiMessage& noteOn) const noexcept;
    // Sends every remembered note-off at the tick's offset from the block's first tick, then
    // forgets them all.
    void flush (const juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double ticks, double blockStartTicks);
    // The same, with the playhead's window start as the block's first tick.
    void flush (const juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double ticks);

    int size() const noexcept { return (int) noteOffs.size(); }

    // Owes what the other owed, which then owes nothing; what this one owed is dropped.
    // Allocates nothing: the two lists trade their storage.
    void takeOver (HangingNotes& other) noexcept
    {
        noteOffs.swap (other.noteOffs);
        other.noteOffs.clear();
    }

private:
    std::vector<juce::MidiMessage> noteOffs;
    const Playhead& playhead;
};
