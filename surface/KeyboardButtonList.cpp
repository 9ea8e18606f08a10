// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardButtonList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"
#include "surface/KeyboardLayoutChange.h"
#include "surface/ShiftButtons.h"

namespace
{
// An octave shift keeps the lowest pad at 0 or above and the highest at 127 or below.
constexpr int lowestShiftableNote = 12, highestShiftableNote = 115;
} // namespace

KeyboardButtonList::KeyboardButtonList (juce::ValueTree keyboardNode, juce::UndoManager& um, juce::ValueTree buttonList)
    : keyboard (std::move (keyboardNode)),
      undoManager (um),
      buttonListNode (std::move (buttonList)),
      buttons (buttonListNode),
      notes (keyboard.getChildWithName (ModelIds::NOTE_LIST))
{
    // Only octave is written here, through the undo manager, so every shift is an undoable project
    // edit; transpose and mode are only read.
    octave.referTo (keyboard, ModelIds::octave, &undoManager);
    transpose.referTo (keyboard, ModelIds::transpose, nullptr);
    mode.referTo (keyboard, ModelIds::mode, nullptr);
    // This listener stays on for the object's whole life, but valueTreePropertyChanged drops its
    // news while the page is inactive.
    keyboardListener.listenTo (keyboard);
}

KeyboardButtonList::~KeyboardButtonList() = default;

void KeyboardButtonList::enter()
{
    // The colours are refreshed before the buttons are listened to, so the page opens lit as the
    // current layout allows.
    updateColours();
    buttonListener.listenTo (buttonListNode);
}

// Only the button listener stops; since isActive follows it, keyboard changes are then ignored
// too.
void KeyboardButtonList::exit() { buttonListener.reset(); }

void KeyboardButtonList::updateColours()
{
    // Fresh reads, since this can run inside another listener's callback, where the cached values
    // may lag behind the tree.
    mode.forceUpdateOfCachedValue();
    octave.forceUpdateOfCachedValue();
    // A direction is lit only while the octave has room and no pad would leave the MIDI range. For
    // example, a highest pad of 116 keeps up dark at any octave.
    lightShiftButtons (buttons, mode.get(), notes, colourPalette::peach, [this] (int lowest, int highest)
                       { return ShiftAllowed { octave.get() > minOctave && lowest >= lowestShiftableNote,
                                               octave.get() < maxOctave && highest <= highestShiftableNote }; });
}

void KeyboardButtonList::buttonChanged (int index)
{
    auto& down = buttons[index].down;
    down.forceUpdateOfCachedValue();
    mode.forceUpdateOfCachedValue();
    if (mode.get() != KeyboardMode::noteLayout)
        return;

    // On release the lights are recomputed, which replaces the black shown while the button was
    // held.
    if (! down.get())
    {
        updateColours();
        return;
    }

    octave.forceUpdateOfCachedValue();
    const bool up = index == RemoteButtonIndex::up;
    // A press at minOctave or maxOctave changes nothing, but the button still turns black while
    // held.
    if (up ? octave.get() < maxOctave : octave.get() > minOctave)
    {
        // Each press begins its own undo step, so it never joins the edit before it.
        undoManager.beginNewTransaction();
        octave = octave.get() + (up ? 1 : -1);
    }
    ControlColour::set (buttons[index].colour, colourPalette::black);
}

void KeyboardButtonList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! isActive())
        return;

    if (node.getParent() == buttonListNode)
    {
        // The node's place among the button list's children is the button's index.
        const int index = buttonListNode.indexOf (node);
        if (property == ModelIds::down && (index == RemoteButtonIndex::down || index == RemoteButtonIndex::up))
            buttonChanged (index);
        return;
    }

    // Any other keyboard change that moves the layout can change which shifts stay in range.
    if (changesKeyboardLayout (keyboard, node, property))
        updateColours();
}
