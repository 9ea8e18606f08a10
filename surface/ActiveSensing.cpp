// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActiveSensing.h"

#include "surface/RemoteDialogue.h"

ActiveSensing::ActiveSensing (juce::AudioDeviceManager& dm)
    : deviceManager (dm),
      ports (MidiPorts::forDeviceManager (dm)),
      keepAlive (RemoteDialogue::keepAlive())
{
    keepAliveDue.store (false);
    deviceManager.addAudioCallback (&player);
    player.setProcessor (this);
    startTimer (intervalMs);
}

ActiveSensing::~ActiveSensing()
{
    stopTimer();
    deviceManager.removeAudioCallback (&player);
    player.setProcessor (nullptr);
}

void ActiveSensing::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The player hands in the device's input in this buffer and plays the buffer back out:
    // left as it is, an enabled audio input would go straight to the speakers.
    buffer.clear();

    if (keepAliveDue.exchange (false))
    {
        auto& sender = ports->getSender();
        if (sender.hasSink())
            sender.sendFromAudioThread (keepAlive);
    }
}

void ActiveSensing::hiResTimerCallback() { keepAliveDue.exchange (true); }
