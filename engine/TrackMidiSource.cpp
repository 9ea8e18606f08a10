// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackMidiSource.h"

TrackMidiSource::TrackMidiSource()
    : ProcessorBase (BusesProperties())
{
}

void TrackMidiSource::reserve (int bytes)
{
    blockMidi.ensureSize ((size_t) bytes);
}

void TrackMidiSource::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // A block that the graph splits into parts has given all its MIDI to the first part.
    if (lentTo != nullptr)
        return;

    // The graph's buffer was just cleared for this node: it comes back empty.
    midi.swapWith (blockMidi);
    lentTo = &midi;
}

void TrackMidiSource::takeBack() noexcept
{
    // The graph's buffer lives as long as the render sequence the graph ran it in, which the
    // graph replaces only at the start of its next block.
    if (lentTo == nullptr)
        return;
    lentTo->swapWith (blockMidi);
    lentTo = nullptr;
}
