// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

// Audio thread: runs a gain over the buffer in place. Only a ramp goes sample by sample; a
// steady gain is one vector multiply per channel, the same product the framework's gain would
// compute sample by sample, and unity leaves the buffer alone.
inline void applyGainStage (juce::dsp::Gain<float>& gain, juce::AudioBuffer<float>& buffer) noexcept
{
    if (gain.isSmoothing())
    {
        juce::dsp::AudioBlock<float> block (buffer);
        gain.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    else if (const auto factor = gain.getGainLinear(); factor != 1.0f)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), factor, buffer.getNumSamples());
    }
}
