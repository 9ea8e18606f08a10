// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiPorts.h"

#include <map>

namespace
{
struct Registry
{
    // The override is held strongly, but the per-device layers only weakly, so a layer goes away
    // when its last user lets go.
    std::shared_ptr<MidiPorts> override;
    std::map<juce::AudioDeviceManager*, std::weak_ptr<MidiPorts>> layers;
};

Registry& registry()
{
    // The registry is built on first use and has no lock, which is why every access is on the
    // message thread.
    static Registry r;
    return r;
}
} // namespace

std::shared_ptr<MidiPorts> MidiPorts::forDeviceManager (juce::AudioDeviceManager& deviceManager)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& r = registry();

    // While an override is set, every device manager gets the same layer.
    if (r.override != nullptr)
        return r.override;

    // Entries whose layer is gone are pruned; erase returns the next iterator.
    for (auto it = r.layers.begin(); it != r.layers.end();)
        it = it->second.expired() ? r.layers.erase (it) : std::next (it);

    // operator[] inserts an empty entry when none exists, and lock on it yields null, which leads
    // on to creating a layer.
    if (auto existing = r.layers[&deviceManager].lock())
        return existing;

    auto layer = std::make_shared<DeviceMidiPorts> (deviceManager);
    r.layers[&deviceManager] = layer;
    return layer;
}

// The replaced override is kept and put back by the destructor, so nested overrides unwind in
// reverse order.
MidiPorts::ScopedOverride::ScopedOverride (std::shared_ptr<MidiPorts> layer)
    : previous (std::exchange (registry().override, std::move (layer)))
{
}

MidiPorts::ScopedOverride::~ScopedOverride()
{
    registry().override = std::move (previous);
}

DeviceMidiPorts::DeviceMidiPorts (juce::AudioDeviceManager& dm)
    : deviceManager (dm)
{
    // Device manager changes re-check the default output.
    deviceManager.addChangeListener (this);
    followDefaultOutput();
}

DeviceMidiPorts::~DeviceMidiPorts()
{
    deviceManager.removeChangeListener (this);
    // The sink is detached before the port closes with this object, so no delivery reaches a
    // destroyed output.
    sender.setSink (nullptr);
}

juce::Array<juce::MidiDeviceInfo> DeviceMidiPorts::getAvailableInputs() { return juce::MidiInput::getAvailableDevices(); }

juce::Array<juce::MidiDeviceInfo> DeviceMidiPorts::getAvailableOutputs() { return juce::MidiOutput::getAvailableDevices(); }

void DeviceMidiPorts::setInputEnabled (const juce::String& identifier, bool shouldBeEnabled)
{
    deviceManager.setMidiInputDeviceEnabled (identifier, shouldBeEnabled);
}

bool DeviceMidiPorts::isInputEnabled (const juce::String& identifier) { return deviceManager.isMidiInputDeviceEnabled (identifier); }

void DeviceMidiPorts::addInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    deviceManager.addMidiInputDeviceCallback (identifier, callback);
}

void DeviceMidiPorts::removeInputCallback (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    deviceManager.removeMidiInputDeviceCallback (identifier, callback);
}

void DeviceMidiPorts::setDefaultOutput (const juce::String& identifier)
{
    deviceManager.setDefaultMidiOutputDevice (identifier);
    followDefaultOutput(); // the change message normally did it already
}

juce::String DeviceMidiPorts::getDefaultOutputIdentifier() { return deviceManager.getDefaultMidiOutputIdentifier(); }

void DeviceMidiPorts::changeListenerCallback (juce::ChangeBroadcaster*) { followDefaultOutput(); }

void DeviceMidiPorts::followDefaultOutput()
{
    const auto identifier = deviceManager.getDefaultMidiOutputIdentifier();
    // The method returns early only when nothing would change. An identifier that is set with no
    // open port, because opening failed, tries again; an empty identifier with no port returns.
    if (identifier == outputIdentifier && (output != nullptr) == identifier.isNotEmpty())
        return;

    // The new port is opened before the old one is detached, so sending stops only for the swap
    // itself.
    auto newOutput = identifier.isNotEmpty() ? juce::MidiOutput::openDevice (identifier) : nullptr;

    sender.setSink (nullptr); // waits for a delivery in progress on the old port
    output = std::move (newOutput);
    outputIdentifier = identifier;
    // With no port open the sender is left without a sink.
    if (output != nullptr)
        sender.setSink (this);
}

void DeviceMidiPorts::sendMessageNow (const juce::MidiMessage& message)
{
    // output is open whenever this object is the sender's sink, because followDefaultOutput
    // attaches it only then.
    output->sendMessageNow (message);
}
