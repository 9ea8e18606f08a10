// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteOutput.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "surface/RemoteDialogue.h"

namespace
{
// The node's index in its list when the node is the list's element at that index, else -1.
template <typename List>
int indexIn (const juce::ValueTree& node, const juce::ValueTree& listNode, const List& list)
{
    // A node that is not a direct child of this list node gets -1 here, before any index is read.
    // Otherwise a node from another list could be taken for the element at its own index.
    if (node.getParent() != listNode)
        return -1;
    const int index = listNode.indexOf (node);
    // Tree index and wrapper index are trusted only when the wrapper's element at that index is
    // this very node. In any other case the answer is -1 and nothing is sent, so no control is
    // recoloured under a wrong index.
    return juce::isPositiveAndBelow (index, list.size()) && list[index].tree == node ? index : -1;
}

int sliderZoneIndex (const juce::ValueTree& node, const RemoteSlider& slider)
{
    // The slider's zones answer the index themselves; a negative answer sends nothing in the
    // caller.
    return slider.zones.indexOfNode (node);
}

juce::Colour refreshed (ElementValue<juce::Colour>& colour)
{
    // Every colour sent goes through here, both from the listener and from the dump. Forcing the
    // update reads the tree as it is now, not the value the cache last saw.
    colour.forceUpdateOfCachedValue();
    return colour.get();
}
} // namespace

RemoteOutput::RemoteOutput (juce::ValueTree root, juce::AudioDeviceManager& dm)
    : tree (root),
      buttonListNode (tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST)),
      knobListNode (tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::KNOB_LIST)),
      sliderNode (tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::SLIDER)),
      padListNode (tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::PAD_LIST)),
      keyboardNode (tree.getChildWithName (ModelIds::KEYBOARD)),
      noteListNode (keyboardNode.getChildWithName (ModelIds::NOTE_LIST)),
      buttons (buttonListNode),
      knobs (knobListNode),
      slider (sliderNode),
      pads (padListNode),
      notes (noteListNode),
      deviceManager (dm),
      ports (MidiPorts::forDeviceManager (dm))
{
    // A listener on the root also hears property changes of every node below it, so this one
    // registration covers the controls, the notes and the keyboard node.
    tree.addListener (this);
    // The first dump waits for the first poll, up to 500 ms after construction.
    startTimer (pollIntervalMs);
}

RemoteOutput::~RemoteOutput()
{
    stopTimer();
    tree.removeListener (this);
}

void RemoteOutput::send (const juce::MidiMessage& message)
{
    // Without a default output the message is dropped, not kept for a later one.
    auto& sender = ports->getSender();
    if (sender.hasSink())
        sender.sendFromMessageThread (message);
}

void RemoteOutput::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The values are read now, from the tree: the order in which listeners run is not fixed,
    // so the cached values are refreshed before use.
    if (property == ModelIds::colour)
    {
        // Each chain step finds the node only when its parent is that list's node, so at most one
        // branch sends. For example, a colour change on pad 3 gives -1 for buttons and knobs and 3
        // for pads, which sends setPadColour (3, …).
        int index = -1;
        if ((index = indexIn (node, buttonListNode, buttons)) >= 0)
            send (RemoteDialogue::setButtonColour (index, refreshed (buttons[index].colour)));
        else if ((index = indexIn (node, knobListNode, knobs)) >= 0)
            send (RemoteDialogue::setKnobColour (index, refreshed (knobs[index].colour)));
        else if ((index = indexIn (node, padListNode, pads)) >= 0)
            send (RemoteDialogue::setPadColour (index, refreshed (pads[index].colour)));
        else if ((index = indexIn (node, noteListNode, notes)) >= 0)
            send (RemoteDialogue::setNoteColour (index, refreshed (notes[index].colour)));
        else if ((index = sliderZoneIndex (node, slider)) >= 0)
            send (RemoteDialogue::setSliderZoneColour (index, refreshed (slider.zones[index].colour)));
    }
    else if (property == ModelIds::noteNumber)
    {
        // The number is read from the tree, not from the wrapper, and clamped: a file value of 200
        // is sent as 127, and -4 as 0.
        const int index = indexIn (node, noteListNode, notes);
        if (index >= 0)
            send (RemoteDialogue::setNoteNumber (index, RemoteDialogue::clampedSetting (node[property], 0, RemoteDialogue::maxNoteNumber)));
    }
    else if (node == keyboardNode && property == ModelIds::luminosity)
    {
        // Clamped into [5, 100]: a luminosity of 0 in a file is sent as 5.
        send (RemoteDialogue::setLuminosity (
            RemoteDialogue::clampedSetting (node[property], RemoteDialogue::minLuminosity, RemoteDialogue::maxLuminosity)));
    }
    else if (node == keyboardNode && property == ModelIds::arpMode)
    {
        send (RemoteDialogue::setArpMode (RemoteDialogue::clampedSetting (node[property], 0, RemoteDialogue::maxArpMode)));
    }
    else if (node == tree && property == ModelIds::menuFromRemote)
    {
        // Only the root's own property counts; the same identifier on any other node is ignored.
        send (RemoteDialogue::setMenu (RemoteDialogue::clampedSetting (node[property], 0, RemoteDialogue::maxPage)));
    }
}

juce::String RemoteOutput::controllerOutput()
{
    // No default output means no controller output, whatever ports are listed.
    const auto identifier = ports->getDefaultOutputIdentifier();
    if (identifier.isEmpty())
        return {};

    // Only the default output is checked. If its name is not the controller's port name the answer
    // is empty, even when another output carries that name.
    for (const auto& output : ports->getAvailableOutputs())
        if (output.identifier == identifier)
            return output.name == RemoteDialogue::portName ? identifier : juce::String();

    return {};
}

void RemoteOutput::timerCallback()
{
    const auto identifier = controllerOutput();
    // The dump goes out only on a change to a non-empty identifier. "" to "X" dumps, "X" to "X"
    // does nothing, and "X" to "" to "X" dumps again, because losing the port clears the stored
    // identifier.
    const bool newlyConnected = identifier.isNotEmpty() && identifier != connectedIdentifier;
    connectedIdentifier = identifier;
    if (newlyConnected)
        sendDump();
}

void RemoteOutput::sendDump()
{
    // The page comes first: a surface rebuilt on a project switch finds no output until the
    // new engine takes the port again, so this is the first chance to bring the controller
    // back from whatever page it showed for the old project.
    const int page = RemoteDialogue::clampedSetting (tree[ModelIds::menuFromRemote], 0, RemoteDialogue::maxPage);
    // The pad branch below uses this same clamped page, so the page sent and the pads sent always
    // agree.
    send (RemoteDialogue::setMenu (page));

    for (int i = 0; i < buttons.size(); ++i)
        send (RemoteDialogue::setButtonColour (i, refreshed (buttons[i].colour)));

    for (int i = 0; i < knobs.size(); ++i)
        send (RemoteDialogue::setKnobColour (i, refreshed (knobs[i].colour)));

    for (int i = 0; i < slider.zones.size(); ++i)
        send (RemoteDialogue::setSliderZoneColour (i, refreshed (slider.zones[i].colour)));

    // The keyboard page shows the notes on the pads; every other page its pad colours.
    if (juce::VariantConverter<Page>::fromVar (page) != Page::keyboard)
        for (int i = 0; i < pads.size(); ++i)
            send (RemoteDialogue::setPadColour (i, refreshed (pads[i].colour)));

    // Note numbers go before note colours.
    for (int i = 0; i < notes.size(); ++i)
        send (RemoteDialogue::setNoteNumber (i, RemoteDialogue::clampedSetting (notes[i].tree[ModelIds::noteNumber], 0,
                                                                                 RemoteDialogue::maxNoteNumber)));

    for (int i = 0; i < notes.size(); ++i)
        send (RemoteDialogue::setNoteColour (i, refreshed (notes[i].colour)));

    // Luminosity and arpeggiator mode go last, clamped as in the property listener.
    send (RemoteDialogue::setLuminosity (RemoteDialogue::clampedSetting (keyboardNode[ModelIds::luminosity], RemoteDialogue::minLuminosity,
                                                                         RemoteDialogue::maxLuminosity)));
    send (RemoteDialogue::setArpMode (RemoteDialogue::clampedSetting (keyboardNode[ModelIds::arpMode], 0, RemoteDialogue::maxArpMode)));
}
