// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FixedList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class Playhead;

// The note-offs still owed to a plugin: one per note-on that it received and whose note-off
// has not come yet. Audio thread only (or the message thread standing in for it). Its room is
// fixed: its users never record a key that already sounds, so it holds at most one entry per
// key and channel, and it never grows on the audio thread.
class HangingNotes
{
public:
    // One entry for every key of every channel.
    static constexpr int room = 16 * 128;

    explicit HangingNotes (const Playhead& playhead);

    // Remembers the note-off of a note-on; forgotten when the room is full.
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
    // Remembers every note-off that `other` remembers and this one does not yet, then empties
    // `other`.
    void takeOver (HangingNotes& other);

    int size() const noexcept { return (int) noteOffs.size(); }

private:
    // A note-off owed, as its channel nibble and note: (channel - 1) << 7 | note.
    using Key = std::uint16_t;
    static Key keyOf (int channel, int note) noexcept { return (Key) (((channel - 1) & 0x0f) << 7 | (note & 0x7f)); }
    bool contains (Key key) const noexcept;

    FixedList<Key, (std::size_t) room> noteOffs;
    const Playhead& playhead;
};
