// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The embedded icons. Each is drawn in colourPalette::iconInk, which the users replace with the
// colour they want (the redo outline alone is drawn in a fixed grey).
enum class Icon
{
    settingsIconFilled, settingsIconRing,
    soundIconFilled, soundIconRing,
    loopIconFilled, loopIconRing,
    snapIconFilled, snapIconRing,
    menuIconFilled, menuIconRing,
    metronomeIconFilled, metronomeIconRing,
    transportIconPlay, transportIconStop, transportIconBackdrop,
    recordIconFilled, recordIconRing,
    panicIcon,
    undoIcon, redoIcon,
    undoRedoDividerIcon,
    halfStadiumLeftIcon, halfStadiumRightIcon,
    arrowUpIcon, arrowDownIcon,
    playIcon, stopIcon,
    plusIcon,
    sliderBarIcon,
    count
};

namespace Icons
{
// Message thread. The documents are parsed once per process; each call returns a fresh copy.
std::unique_ptr<juce::Drawable> create (Icon icon);

// A copy with the ink replaced by the given colour.
std::unique_ptr<juce::Drawable> create (Icon icon, juce::Colour ink);

// The icon's name, as its file is named.
const char* name (Icon icon);
} // namespace Icons
