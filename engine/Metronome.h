// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"
#include "model/ProcessorBase.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <limits>

class Playhead;

// Clicks on every beat while the transport plays and METRONOME play is true: the bar click
// on the first beat of a bar, the beat click on the others. The clicks bypass the engine's
// audio: they play through a sound player of the metronome's own, which the device manager
// runs as a separate audio callback, so the tracks, the master gain and the meters never see
// them.
class Metronome : public ProcessorBase,
                  public juce::ValueTree::Listener
{
public:
    enum class Click
    {
        none,
        bar,
        beat
    };

    // The two clicks, decoded once, and the voices that play them. The sound player plays it
    // from construction on as an endless source that is silent between clicks, so that
    // starting a click on the audio thread is one atomic store: no stream, reader or source
    // is created there.
    class ClickSource : public juce::PositionableAudioSource
    {
    public:
        static constexpr double clickSampleRate = 48000.0;

        // Message thread: decodes the embedded clicks.
        ClickSource();

        // Audio thread (the root processor's chain): the click to start in the sound player's
        // next callback; a later request in the same block replaces an earlier one.
        void start (Click click) noexcept { pending.store (click); }
        // Audio thread (the sound player): takes the request that start left.
        Click takePending() noexcept { return pending.exchange (Click::none); }

        const juce::AudioBuffer<float>& getClickBuffer (Click click) const noexcept;

        void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
        void releaseResources() override {}
        void getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) override;

        // Endless, so that the sound player never removes it.
        void setNextReadPosition (juce::int64) override {}
        juce::int64 getNextReadPosition() const override { return position; }
        juce::int64 getTotalLength() const override { return std::numeric_limits<juce::int64>::max() / 2; }
        bool isLooping() const override { return true; }

    private:
        static juce::AudioBuffer<float> decode (const void* data, size_t size);

        juce::AudioBuffer<float> barClick, beatClick;

        // Written by the root processor's chain, read by the sound player's callback; both on
        // the device's audio thread, in separate callbacks.
        std::atomic<Click> pending { Click::none };

        // Sound player's callback only: clicks still sounding, which overlap freely.
        struct Voice
        {
            const juce::AudioBuffer<float>* buffer = nullptr;
            int position = 0;
        };
        std::array<Voice, 16> voices {};
        size_t nextVoice = 0;
        juce::int64 position = 0;

        JUCE_DECLARE_NON_COPYABLE (ClickSource)
    };

    Metronome (juce::ValueTree metronomeTree, Playhead& playhead, juce::AudioDeviceManager& deviceManager);
    ~Metronome() override;

    // Audio thread, first stage of the root chain: may start a click. Neither buffer is read
    // or changed.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    ClickSource& getClickSource() noexcept { return *clickSource; }

private:
    juce::ValueTree tree;
    // Written by the message thread (tree), read by the audio thread.
    juce::CachedValue<AtomicWrapper<bool>> play;
    Playhead& playhead;
    juce::SoundPlayer soundPlayer;
    // Owned by the sound player's mixer once playing; lives until the sound player goes.
    ClickSource* clickSource = nullptr;
    juce::AudioDeviceManager& deviceManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Metronome)
};
