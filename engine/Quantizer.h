// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"
#include "model/ElementModels.h"
#include "model/ProcessorBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Moves a clip's notes onto its QUANTIZER's grid when the clip is played. The recording is
// never changed; only the playback sequence that the clip player builds from it is rewritten.
// Never put into a processing graph.
class Quantizer : public ProcessorBase
{
public:
    explicit Quantizer (const juce::ValueTree& node);
    ~Quantizer() override;

    // Rewrites the sequence in place: notes (with the expression that lies inside them) move
    // to the nearest grid point counted from the "SYNC" marker, the markers stay, and every
    // other event is dropped; a note pulled before "START" comes back "END" - "START" later.
    // The sequence must be in time order, as every sequence that addEvent built is.
    // A note-on without a note-off is closed at the time of the sequence's last event.
    // Message thread (the clip player builds its pattern with it): reads the five values
    // once through their atomics; allocates one event per kept event.
    void quantise (juce::MidiMessageSequence& sequence, const TimeSig& timeSig) const;

    juce::ValueTree tree;

    // Written by the message thread (editors change the tree), read by the audio thread.
    juce::CachedValue<AtomicWrapper<int>> quantization;
    juce::CachedValue<AtomicWrapper<bool>> adjustNoteStart;
    juce::CachedValue<AtomicWrapper<bool>> adjustNoteEnd;
    juce::CachedValue<AtomicWrapper<bool>> adjustNoteExpression;
    juce::CachedValue<AtomicWrapper<int>> amount;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quantizer)
};
