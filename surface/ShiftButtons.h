// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Constants.h"
#include "model/ElementModels.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"

// The down and up buttons of a page that shifts the keyboard: dark in the drum layout (mode 1);
// while the keyboard plays notes (mode 0), each lit in the page's colour while canShift, given
// the notes of the lowest and highest pad, allows a shift that way. Other modes leave them.
struct ShiftAllowed
{
    bool down, up;
};

template <typename CanShift>
void lightShiftButtons (RemoteButtonList& buttons, int mode, const NoteList& notes, juce::Colour lit, CanShift canShift)
{
    constexpr int lowestPad = 0, highestPad = 60;
    if (mode == 1)
    {
        ControlColour::set (buttons[RemoteButtonIndex::down].colour, colourPalette::black);
        ControlColour::set (buttons[RemoteButtonIndex::up].colour, colourPalette::black);
        return;
    }
    if (mode != 0 || notes.size() <= highestPad)
        return;

    const int lowest = notes[lowestPad].tree[ModelIds::noteNumber];
    const int highest = notes[highestPad].tree[ModelIds::noteNumber];
    const ShiftAllowed allowed = canShift (lowest, highest);
    ControlColour::set (buttons[RemoteButtonIndex::down].colour, allowed.down ? lit : colourPalette::black);
    ControlColour::set (buttons[RemoteButtonIndex::up].colour, allowed.up ? lit : colourPalette::black);
}
