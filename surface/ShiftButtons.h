// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Constants.h"
#include "model/ElementModels.h"
#include "model/ModelIds.h"
#include "model/Modes.h"
#include "surface/ControlColour.h"

// The down and up buttons of a page that shifts the keyboard: dark in the drum block; while the
// keyboard plays the note layout, each lit in the page's colour while canShift, given
// the notes of the lowest and highest pad, allows a shift that way. Other modes leave them.
struct ShiftAllowed
{
    bool down, up;
};

template <typename CanShift>
void lightShiftButtons (RemoteButtonList& buttons, KeyboardMode mode, const NoteList& notes, juce::Colour lit, CanShift canShift)
{
    constexpr int lowestPad = 0, highestPad = 60;
    if (mode == KeyboardMode::drumBlock)
    {
        ControlColour::set (buttons[RemoteButtonIndex::down].colour, colourPalette::black);
        ControlColour::set (buttons[RemoteButtonIndex::up].colour, colourPalette::black);
        return;
    }
    if (mode != KeyboardMode::noteLayout || notes.size() <= highestPad)
        return;

    const int lowest = notes[lowestPad].tree[ModelIds::noteNumber];
    const int highest = notes[highestPad].tree[ModelIds::noteNumber];
    const ShiftAllowed allowed = canShift (lowest, highest);
    ControlColour::set (buttons[RemoteButtonIndex::down].colour, allowed.down ? lit : colourPalette::black);
    ControlColour::set (buttons[RemoteButtonIndex::up].colour, allowed.up ? lit : colourPalette::black);
}
