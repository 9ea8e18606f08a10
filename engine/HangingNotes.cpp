// SPDX-License-Identifier: GPL-3.0-or-later
#include "HangingNotes.h"

#include "engine/Playhead.h"

#include <cmath>

int blockOffset (const Playhead& playhead, double ticks, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0;

    const auto bpm = (double) playhead.getBpm();
    const auto denominator = (double) (int) playhead.getTimeSig().denominator.get();
    const auto seconds = ticks / 960.0 / (4.0 / denominator) / (bpm / 60.0);
    const auto samples = seconds * playhead.getSampleRate();

    // A tempo, denominator or sample rate of 0 (a device not yet prepared, a damaged file)
    // gives no usable position; the start of the block is the safe answer.
    if (! std::isfinite (samples))
        return 0;

    const auto offset = (int) std::round (std::fmod (samples, (double) numSamples));
    return offset >= numSamples || offset < 0 ? 0 : offset;
}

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

void HangingNotes::noteOff (const juce::MidiMessage& message)
{
    const auto channel = message.getChannel();
    const auto note = message.getNoteNumber();

    for (auto it = noteOffs.begin(); it != noteOffs.end(); ++it)
    {
        if (it->getChannel() == channel && it->getNoteNumber() == note)
        {
            noteOffs.erase (it);
            return;
        }
    }
}

void HangingNotes::flush (const juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double ticks)
{
    const auto offset = blockOffset (playhead, ticks, buffer.getNumSamples());

    for (const auto& noteOff : noteOffs)
        midi.addEvent (noteOff, offset);

    noteOffs.clear();
}
