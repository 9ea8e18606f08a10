// SPDX-License-Identifier: GPL-3.0-or-later
#include "HangingNotes.h"

#include "engine/BlockOffset.h"
#include "engine/Playhead.h"

#include <algorithm>
#include <cmath>

HangingNotes::HangingNotes (const Playhead& ph)
    : playhead (ph)
{
    // Room for more notes than hands and pads hold at once, so that playing does not allocate.
    noteOffs.reserve (256);
}

void HangingNotes::noteOn (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const auto channelNibble = data[0] & 0x0f;
    const auto note = data[1] & 0x7f;
    noteOffs.push_back (juce::MidiMessage ((0x80 | channelNibble), note, 0, 0.0));
}

bool HangingNotes::noteOff (const juce::MidiMessage& message)
{
    const auto channel = message.getChannel();
    const auto note = message.getNoteNumber();

    for (auto it = noteOffs.begin(); it != noteOffs.end(); ++it)
    {
        if (it->getChannel() == channel && it->getNoteNumber() == note)
        {
            noteOffs.erase (it);
            return true;
        }
    }
    return false;
}

bool HangingNotes::isSounding (const juce::MidiMessage& noteOn) const noexcept
{
    const auto channel = noteOn.getChannel();
    const auto note = noteOn.getNoteNumber();
    return std::any_of (noteOffs.begin(), noteOffs.end(), [&] (const auto& off) { return off.getChannel() == channel && off.getNoteNumber() == note; });
}

void HangingNotes::flush (const juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double ticks, double blockStartTicks)
{
    const auto offset = blockOffset (ticks, blockStartTicks, buffer.getNumSamples(), playhead.getTempo());

    for (const auto& noteOff : noteOffs)
        midi.addEvent (noteOff, offset);

    noteOffs.clear();
}

void HangingNotes::takeOver (HangingNotes& other)
{
    for (const auto& noteOff : other.noteOffs)
        noteOffs.push_back (noteOff);
    other.noteOffs.clear();
}

void HangingNotes::flush (const juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double ticks)
{
    flush (buffer, midi, ticks, playhead.getWindowStart());
}
