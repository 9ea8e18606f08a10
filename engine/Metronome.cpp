// SPDX-License-Identifier: GPL-3.0-or-later
#include "Metronome.h"

#include "engine/Playhead.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <BinaryData.h>

namespace
{
using MusicalTime::barGrid;
using MusicalTime::beatGrid;
} // namespace

Metronome::ClickSource::ClickSource()
    : barClick (decode (BinaryData::barClick_wav, (size_t) BinaryData::barClick_wavSize)),
      beatClick (decode (BinaryData::beatClick_wav, (size_t) BinaryData::beatClick_wavSize))
{
}

juce::AudioBuffer<float> Metronome::ClickSource::decode (const void* data, size_t size)
{
    juce::WavAudioFormat wav;
    // The stream wraps the embedded bytes without copying them, and the reader takes ownership of
    // the stream.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    // A sound that cannot be decoded stays empty and is skipped.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1)
        return {};

    // One channel only: the reader's left channel is read, and the mono click is later added to
    // every output channel.
    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return buffer;
}

const juce::AudioBuffer<float>& Metronome::ClickSource::getClickBuffer (Click click) const noexcept
{
    return click == Click::bar ? barClick : beatClick;
}

void Metronome::ClickSource::prepareToPlay (int, double)
{
    // Clicks still sounding from before a restart are dropped.
    for (auto& voice : voices)
        voice = {};
}

void Metronome::ClickSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    info.clearActiveBufferRegion();
    // The count of rendered samples only serves getNextReadPosition; reads never seek.
    position += info.numSamples;

    // At most one click starts per callback, since start keeps only the latest request.
    if (const auto click = takePending(); click != Click::none)
    {
        const auto& buffer = getClickBuffer (click);
        if (buffer.getNumSamples() > 0)
        {
            // With every voice busy the oldest one gives way.
            voices[nextVoice] = { &buffer, 0 };
            // The ring wraps after the last of the 16 voices, so index 15 is followed by 0.
            nextVoice = (nextVoice + 1) % voices.size();
        }
    }

    for (auto& voice : voices)
    {
        if (voice.buffer == nullptr)
            continue;

        // Each voice plays as much as remains, up to one block. For example, a 4800-sample click
        // at position 4608 in a 512-sample block plays 192 samples and then frees its voice.
        const int count = juce::jmin (info.numSamples, voice.buffer->getNumSamples() - voice.position);
        for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
            info.buffer->addFrom (channel, info.startSample, *voice.buffer, 0, voice.position, count);

        voice.position += count;
        if (voice.position >= voice.buffer->getNumSamples())
            voice = {};
    }
}

Metronome::Metronome (juce::ValueTree metronomeTree, Playhead& ph, juce::AudioDeviceManager& dm)
    : tree (metronomeTree),
      play (tree, ModelIds::play, nullptr, false),
      playhead (ph),
      deviceManager (dm)
{
    auto source = std::make_unique<ClickSource>();
    // The raw pointer is taken before release hands ownership to the sound player.
    clickSource = source.get();
    // Played at the clicks' own rate: the sound player resamples them to the device rate.
    soundPlayer.play (source.release(), true, ClickSource::clickSampleRate);
    deviceManager.addAudioCallback (&soundPlayer);
}

Metronome::~Metronome()
{
    // The callback is removed before the sound player member is destroyed, so the device never
    // calls into a dead player.
    deviceManager.removeAudioCallback (&soundPlayer);
}

void Metronome::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    if (! play.get())
        return;

    const double s = playhead.getWindowStart();
    const double e = playhead.getWindowEnd();
    const auto& timeSig = playhead.getTimeSig();
    // These are the first bar and beat grid points at or after the window start. A click fires
    // only if that point falls in the half-open window [s, e).
    const double bar = MusicalTime::quantiseUp (barGrid, s, timeSig, MusicalTime::fullStrength);
    const double beat = MusicalTime::quantiseUp (beatGrid, s, timeSig, MusicalTime::fullStrength);

    // A bar line is also a beat, so the bar test comes first and one block starts at most one
    // click.
    if (s <= bar && bar < e)
        clickSource->start (Click::bar);
    else if (s <= beat && beat < e)
        clickSource->start (Click::beat);
}
