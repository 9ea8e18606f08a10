// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteInput.h"

#include "model/Pages.h"
#include "model/ModelIds.h"
#include "surface/RemoteDialogue.h"

#include <limits>

namespace
{
// KNOB value accumulates steps while no page applies them; it saturates instead of
// overflowing.
int addSaturating (int value, int steps)
{
    const auto sum = (juce::int64) value + steps;
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), sum);
}
} // namespace

RemoteInput::RemoteInput (juce::ValueTree remote, juce::AudioDeviceManager& dm)
    : tree (remote),
      buttons (tree.getChildWithName (ModelIds::BUTTON_LIST)),
      knobs (tree.getChildWithName (ModelIds::KNOB_LIST)),
      slider (tree.getChildWithName (ModelIds::SLIDER)),
      pads (tree.getChildWithName (ModelIds::PAD_LIST)),
      deviceManager (dm),
      ports (MidiPorts::forDeviceManager (dm))
{
    self = this;
    deviceManager.addChangeListener (this);
    startTimer (pollIntervalMs);
}

RemoteInput::~RemoteInput()
{
    stopTimer();
    deviceManager.removeChangeListener (this);

    // Every registration, wherever it was made: afterwards no MIDI thread is inside
    // handleIncomingMidiMessage any more.
    if (attachedIdentifier.isNotEmpty())
        ports->removeInputCallback (attachedIdentifier, this);
    for (const auto& input : ports->getAvailableInputs())
        ports->removeInputCallback (input.identifier, this);
}

void RemoteInput::detach()
{
    if (attachedIdentifier.isNotEmpty())
        ports->removeInputCallback (attachedIdentifier, this);
    attachedIdentifier = {};
    attached = false;
    releaseHeldControls();
}

void RemoteInput::releaseHeldControls()
{
    // The keyboard page first: every other page lasts only while a menu button is held, and
    // leaving it lets go of its pads (their pending long presses with them), so that the
    // releases below are no gesture: they launch, add and delete nothing.
    auto root = tree.getParent();
    using Pages = juce::VariantConverter<Page>;
    if (root.isValid() && Pages::fromVar (root[ModelIds::menuFromRemote]) != Page::keyboard)
        root.setProperty (ModelIds::menuFromRemote, Pages::toVar (Page::keyboard), nullptr);

    // Each held control once, without undo; the connection dump repaints the controller.
    for (int i = 0; i < buttons.size(); ++i)
        if ((bool) buttons[i].tree[ModelIds::down])
            buttons[i].tree.setProperty (ModelIds::down, false, nullptr);
    for (int i = 0; i < pads.size(); ++i)
        if ((bool) pads[i].tree[ModelIds::down])
            pads[i].tree.setProperty (ModelIds::down, false, nullptr);
    if ((int) slider.tree[ModelIds::position] != 0)
        slider.tree.setProperty (ModelIds::position, 0, nullptr);
}

bool RemoteInput::isAttachedPortListed (const juce::Array<juce::MidiDeviceInfo>& inputs) const
{
    for (const auto& input : inputs)
        if (input.identifier == attachedIdentifier && input.name == RemoteDialogue::portName)
            return true;
    return false;
}

void RemoteInput::timerCallback()
{
    if (attached && ! isAttachedPortListed (ports->getAvailableInputs()))
        detach();
}

void RemoteInput::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &deviceManager)
        return;

    const auto inputs = ports->getAvailableInputs();

    if (attached)
    {
        // Still there under the identifier it was registered on: nothing changes. Gone, or
        // plugged in again under another identifier: the old registration would never
        // deliver again, so it is dropped and the port is looked for afresh below.
        if (isAttachedPortListed (inputs))
            return;

        detach();
    }

    for (const auto& input : inputs)
    {
        if (input.name != RemoteDialogue::portName)
            continue;

        // The first port of that name; until the root processor enables it, stay detached.
        if (ports->isInputEnabled (input.identifier))
        {
            ports->addInputCallback (input.identifier, this);
            attachedIdentifier = input.identifier;
            attached = true;
            releaseHeldControls();
        }
        return;
    }
}

void RemoteInput::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    juce::MessageManager::callAsync ([target = self, copy = message]() mutable
                                     {
                                         if (auto* input = target.get())
                                             input->handleSysEx (copy);
                                     });
}

void RemoteInput::handleSysEx (const juce::MidiMessage& message)
{
    using RemoteDialogue::Command;

    const auto event = RemoteDialogue::parse (message);
    if (! event.has_value())
        return;

    // The parser knows the schema's list sizes; the lists of this tree are checked again, so
    // that a short list can never be indexed out of range.
    switch (event->command)
    {
        case Command::padDown:
            if (event->index < pads.size())
                pads[event->index].down = event->value != 0;
            break;

        case Command::buttonDown:
            if (event->index < buttons.size())
                buttons[event->index].down = event->value != 0;
            break;

        case Command::knobDecrement:
        case Command::knobIncrement:
            if (event->index < knobs.size())
            {
                auto& knob = knobs[event->index];
                // Read as it stands in the tree: a file may hold any number there.
                const int current = RemoteDialogue::clampedSetting (knob.tree[ModelIds::value],
                                                                    std::numeric_limits<int>::min(),
                                                                    std::numeric_limits<int>::max());
                const int steps = event->command == Command::knobIncrement ? event->value : -event->value;
                knob.value.forceUpdateOfCachedValue();
                knob.value = addSaturating (current, steps);
            }
            break;

        case Command::sliderPosition:
            slider.position = event->value;
            break;

        default:
            break;
    }
}
