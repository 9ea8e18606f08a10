// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace TestSupport
{
// Opens the default output device (stereo, no input). The JACK server refuses a client kept from
// answering it for two seconds (a machine loaded well past its cores), whether it opens the
// device or lists the devices, so both are done again while no device opened.
inline void openDefaultDevice (juce::AudioDeviceManager& deviceManager)
{
    for (int attempt = 0; attempt < 3 && deviceManager.getCurrentAudioDevice() == nullptr; ++attempt)
    {
        if (attempt > 0)
            for (auto* type : deviceManager.getAvailableDeviceTypes())
                type->scanForDevices();
        deviceManager.initialiseWithDefaultDevices (0, 2);
    }
}
} // namespace TestSupport
