// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// One MIDI_MESSAGE of a clip's loop. The values are written by the message thread (the
// cached values follow the tree) and read by the audio thread through their atomics.
struct MidiMessageNode
{
    explicit MidiMessageNode (const juce::ValueTree& node);

    juce::ValueTree tree;
    juce::CachedValue<AtomicWrapper<int>> byte1;
    juce::CachedValue<AtomicWrapper<int>> byte2;
    juce::CachedValue<AtomicWrapper<int>> byte3;
    juce::CachedValue<AtomicWrapper<double>> timestamp;

    JUCE_DECLARE_NON_COPYABLE (MidiMessageNode)
};

// A clip's MIDI_MESSAGE_LOOP, read out of the tree as a sequence in loop ticks with the
// three text markers that the player and the quantiser steer by.
class MidiMessageLoop
{
public:
    // Which of the loop's text markers a message is. `none` for every message that is not
    // a text-class meta event (status 0xFF, type 1-15); `otherText` for other texts.
    enum class Marker
    {
        none,
        start,
        end,
        sync,
        otherText
    };

    static constexpr const char* startText = "START";
    static constexpr const char* endText = "END";
    static constexpr const char* syncText = "SYNC";

    // A pass must move the loop on by at least this many ticks. A shorter (or negative, or
    // non-finite) end, which only a damaged file can hold, would leave a player rendering
    // the END marker over and over without ever leaving the block.
    static constexpr double minimumLength = 1.0;

    // The node's children are read once: the system never edits a loop's messages after
    // its clip exists. The marker positions and the message fields follow the tree.
    explicit MidiMessageLoop (const juce::ValueTree& node);

    // False when the markers cannot be placed: endTicks below minimumLength or any marker
    // position not finite.
    bool isPlayable() const noexcept;

    // How far one pass moves the loop on: endTicks, but never below minimumLength, so that
    // a sequence built while the loop was playable still advances if endTicks is damaged
    // later.
    double getLength() const noexcept;

    // The loop as a sequence in loop ticks: "START", "END" and "SYNC" at their positions,
    // then every message in child order (events at equal times keep that order), with
    // note-ons linked to their note-offs. An unplayable loop gives an empty sequence, which
    // never loops and sounds nothing. Messages that cannot be sent are left out: a first
    // byte that is not a status byte (0x80-0xFF), a lone system-exclusive byte (0xF0,
    // 0xF7), or a timestamp that is not finite; data bytes keep their low seven bits.
    // Called on the message thread when the clip player builds its pattern; it reads only
    // atomics.
    juce::MidiMessageSequence toSequence() const;

    static Marker markerOf (const juce::MidiMessage& message) noexcept;

    juce::ValueTree tree;

    // Written by the message thread, read by the audio thread (atomics).
    juce::CachedValue<AtomicWrapper<double>> startTicks;
    juce::CachedValue<AtomicWrapper<double>> endTicks;
    juce::CachedValue<AtomicWrapper<double>> syncTicks;

    // Built at construction and never changed, so the audio thread walks it freely.
    std::vector<std::unique_ptr<MidiMessageNode>> messages;

private:
    JUCE_DECLARE_NON_COPYABLE (MidiMessageLoop)
};
