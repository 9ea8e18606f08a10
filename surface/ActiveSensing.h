// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MidiPorts.h"
#include "model/ProcessorBase.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>

// Sends the controller's keep-alive on the default MIDI output every 300 ms, from an audio
// callback of its own, so that the controller hears it only while an audio device runs.
// A high-resolution timer raises a flag; the first audio block after each tick sends.
class ActiveSensing : public ProcessorBase,
                      public juce::HighResolutionTimer
{
public:
    static constexpr int intervalMs = 300;

    // Message thread.
    explicit ActiveSensing (juce::AudioDeviceManager& deviceManager);
    ~ActiveSensing() override;

    // Audio thread: silences the block and sends the keep-alive when one is due.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    // Timer thread: marks a keep-alive as due.
    void hiResTimerCallback() override;

private:
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager& deviceManager;
    // Set on the message thread before the player is registered and never changed; the audio
    // thread uses its sender.
    std::shared_ptr<MidiPorts> ports;
    // Built once, on the message thread, so that the audio thread never builds a message.
    const juce::MidiMessage keepAlive;
    // Written (set) by the timer thread, read and cleared by the audio thread.
    std::atomic<bool> keepAliveDue { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActiveSensing)
};
