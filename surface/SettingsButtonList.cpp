// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsButtonList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"
#include "surface/KeyboardLayoutChange.h"
#include "surface/ShiftButtons.h"

namespace
{
// This is the highest MIDI note number, and the up shift is allowed only while the highest note
// lies below it.
constexpr int highestMidiNote = 127;
} // namespace

// Octave, transposition and metronome are written through the undo manager, while mode and
// menuFromRemote are not. The keyboard is heard from construction, and the buttons only between
// enter and exit.
SettingsButtonList::SettingsButtonList (juce::ValueTree root, juce::UndoManager& um)
    : keyboard (root.getChildWithName (ModelIds::KEYBOARD)),
      undoManager (um),
      buttonListNode (root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST)),
      buttons (buttonListNode),
      notes (keyboard.getChildWithName (ModelIds::NOTE_LIST))
{
    octave.referTo (keyboard, ModelIds::octave, &undoManager);
    transposition.referTo (keyboard, ModelIds::transpose, &undoManager);
    mode.referTo (keyboard, ModelIds::mode, nullptr);
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
    auto metronomeNode = root.getChildWithName (ModelIds::METRONOME);
    metronome.referTo (metronomeNode, ModelIds::play, &undoManager);
    keyboardListener.listenTo (keyboard);
}

SettingsButtonList::~SettingsButtonList() = default;

void SettingsButtonList::enter()
{
    updateColours();
    buttonListener.listenTo (buttonListNode);
}

void SettingsButtonList::exit() { buttonListener.reset(); }

void SettingsButtonList::updateColours()
{
    mode.forceUpdateOfCachedValue();
    // The lambda allows a shift down while the lowest note is above 0, and a shift up while the
    // highest note is below 127.
    lightShiftButtons (buttons, mode.get(), notes, colourPalette::purple,
                       [] (int lowest, int highest) { return ShiftAllowed { lowest > 0, highest < highestMidiNote }; });
}

void SettingsButtonList::transpose (int direction)
{
    transposition.forceUpdateOfCachedValue();
    octave.forceUpdateOfCachedValue();
    // Both writes fall in this one transaction, so an octave wrap undoes as a single step.
    undoManager.beginNewTransaction();
    // At the limit in the direction of travel, the semitone wraps instead of clamping. For
    // example, at +maxTranspose an up press gives 0 and one octave higher, and at -maxTranspose a
    // down press gives 0 and one octave lower.
    if (transposition.get() == direction * maxTranspose)
    {
        // Past the last semitone: one octave further and the semitone back to 0, in one step.
        transposition = 0;
        octave = octave.get() + direction;
    }
    else
    {
        transposition = juce::jlimit (-maxTranspose, maxTranspose, transposition.get() + direction);
    }
}

bool SettingsButtonList::anyOtherMenuButtonHeld()
{
    // Every button from record through play is read afresh, so a stale cached value cannot hide a
    // held button.
    for (int b = RemoteButtonIndex::record; b <= RemoteButtonIndex::play; ++b)
    {
        buttons[b].down.forceUpdateOfCachedValue();
        if (buttons[b].down.get())
            return true;
    }
    return false;
}

void SettingsButtonList::buttonChanged (int index)
{
    auto& down = buttons[index].down;
    down.forceUpdateOfCachedValue();
    const bool pressed = down.get();

    if (index == RemoteButtonIndex::settings)
    {
        // As the menu-button bar: while another menu button is held, its release decides.
        if (! pressed && ! anyOtherMenuButtonHeld())
        {
            menuFromRemote.forceUpdateOfCachedValue();
            menuFromRemote = Page::keyboard; // leaves the page
        }
        return;
    }

    if (index == RemoteButtonIndex::metronome)
    {
        // The metronome toggles on the press alone, as its own undo step.
        if (pressed)
        {
            metronome.forceUpdateOfCachedValue();
            undoManager.beginNewTransaction();
            metronome = ! metronome.get();
        }
        return;
    }

    mode.forceUpdateOfCachedValue();
    // Up and down act only in the note-layout mode; in any other mode their presses and releases
    // are ignored here.
    if (mode.get() != KeyboardMode::noteLayout)
        return;

    // A release relights the shift buttons from the current notes. A press transposes and then
    // darkens the pressed button.
    if (! pressed)
    {
        updateColours();
        return;
    }

    transpose (index == RemoteButtonIndex::up ? 1 : -1);
    ControlColour::set (buttons[index].colour, colourPalette::black);
}

void SettingsButtonList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! isActive())
        return;

    // Changes on button nodes never reach the keyboard-layout check; only down changes of the
    // settings, up, down and metronome buttons are acted on.
    if (node.getParent() == buttonListNode)
    {
        const int index = buttonListNode.indexOf (node);
        if (property == ModelIds::down
            && (index == RemoteButtonIndex::settings || index == RemoteButtonIndex::down || index == RemoteButtonIndex::up
                || index == RemoteButtonIndex::metronome))
            buttonChanged (index);
        return;
    }

    if (changesKeyboardLayout (keyboard, node, property))
        updateColours();
}
