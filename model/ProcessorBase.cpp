// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessorBase.h"

// Both stereo buses are enabled by default; a processor needing other buses uses the protected
// constructor instead.
ProcessorBase::ProcessorBase()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}
