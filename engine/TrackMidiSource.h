// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ProcessorBase.h"

// Where a track's plugin takes its MIDI from: a node at the MIDI input of the track's graph that
// hands the graph the track's own buffer of the block's MIDI, without copying it.
//
// The framework's graph gives each node a MIDI buffer of its own, made with room for 512 bytes
// and made anew at every change of the graph (a plugin swap); a block larger than that (a new
// plugin's set-up messages with notes, a release of many notes) copied into it would grow it on
// the audio thread. The track's buffer has room for the largest block the engine writes: in
// each block this node swaps it into the graph's buffer, the plugin reads it there, and the
// track takes it back once the graph has run. Neither buffer grows.
class TrackMidiSource : public ProcessorBase
{
public:
    TrackMidiSource();

    const juce::String getName() const override { return "Track MIDI"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return true; }

    // Message thread, with no block running: room for `bytes` of MIDI in one block.
    void reserve (int bytes);

    // Audio thread: the block's MIDI, which the track fills before its graph runs.
    juce::MidiBuffer& getBlockMidi() noexcept { return blockMidi; }

    // Audio thread, called by the track's graph: lends the block's MIDI to the graph.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Audio thread, once the track's graph has run: the block's buffer comes back.
    void takeBack() noexcept;

private:
    // Audio thread only (reserve: with no block running).
    juce::MidiBuffer blockMidi;
    // The graph's buffer that holds the block's MIDI until it is taken back; null otherwise.
    juce::MidiBuffer* lentTo = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackMidiSource)
};
