// SPDX-License-Identifier: GPL-3.0-or-later
#include "HangingNotes.h"

#include "engine/BlockOffset.h"
#include "engine/Playhead.h"

#include <algorithm>

HangingNotes::HangingNotes (const Playhead& ph)
    : playhead (ph)
{
}

void HangingNotes::noteOn (const juce::MidiMessage& message)
{
    noteOffs.push_back (keyOf (message.getChannel(), message.getNoteNumber()));
}

bool HangingNotes::noteOff (const juce::MidiMessage& message)
{
    const auto key = keyOf (message.getChannel(), message.getNoteNumber());
    const auto found = std::find (noteOffs.begin(), noteOffs.end(), key);
    if (found == noteOffs.end())
        return false;
    // eraseAt shifts the later keys down, so the remaining note-offs keep their order.
    noteOffs.eraseAt ((std::size_t) (found - noteOffs.begin()));
    return true;
}

bool HangingNotes::contains (Key key) const noexcept
{
    return std::find (noteOffs.begin(), noteOffs.end(), key) != noteOffs.end();
}

bool HangingNotes::isSounding (const juce::MidiMessage& noteOn) const noexcept
{
    return contains (keyOf (noteOn.getChannel(), noteOn.getNoteNumber()));
}

void HangingNotes::flush (const juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double ticks, double blockStartTicks)
{
    // Every owed note-off goes out at this one sample offset, counted from the block's first tick.
    const auto offset = blockOffset (ticks, blockStartTicks, buffer.getNumSamples(), playhead.getTempo());

    for (const auto key : noteOffs)
    {
        // The key is split back into status and data: channel 3, note 60 gives key 2 << 7 | 60 =
        // 316, so 316 >> 7 = 2 makes status 0x82 and 316 & 0x7f gives note 60, with velocity 0.
        const juce::uint8 bytes[] { (juce::uint8) (0x80 | (key >> 7)), (juce::uint8) (key & 0x7f), 0 };
        midi.addEvent (bytes, 3, offset);
    }

    noteOffs.clear();
}

void HangingNotes::flush (const juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double ticks)
{
    flush (buffer, midi, ticks, playhead.getWindowStart());
}

void HangingNotes::takeOver (HangingNotes& other)
{
    // Skipping keys already held means the merged list never exceeds the 2048 distinct keys, so no
    // push is refused.
    for (const auto key : other.noteOffs)
        if (! contains (key))
            noteOffs.push_back (key);
    other.noteOffs.clear();
}
