// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ProcessorBase.h"

#include <gtest/gtest.h>

// A default processor has one enabled stereo bus each way, named Input and Output, and answers
// every query empty: no name, no MIDI, no editor, no programs, no tail and a zero-byte state.
TEST (ProcessorBase, StereoBusesAndEmptyAnswers)
{
    ProcessorBase processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    const auto* input = processor.getBus (true, 0);
    const auto* output = processor.getBus (false, 0);
    EXPECT_EQ (input->getName(), "Input");
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (input->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (input->isEnabled());
    EXPECT_TRUE (output->isEnabled());

    EXPECT_TRUE (processor.getName().isEmpty());
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_EQ (processor.getNumPrograms(), 0);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);

    // The block passes through untouched.
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // After the call the marked sample still holds 0.5 and the MIDI buffer still holds its one
    // event.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
    EXPECT_EQ (midi.getNumEvents(), 1);
}
