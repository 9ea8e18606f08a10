// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

// Colours shared by the editor and the controller. Derived colours are their base made
// brighter or darker by the framework's default amount (0.4).
namespace colourPalette
{
inline const juce::Colour blue { 0xff00a4da };
inline const juce::Colour blueLight { 0xff48bee4 };
inline const juce::Colour navy { 0xff355eab };
inline const juce::Colour navyLight { 0xff6e8cc3 };
inline const juce::Colour green { 0xff009949 };
inline const juce::Colour greenLight { 0xff48b67d };
inline const juce::Colour greenDark { 0xff006d34 };
inline const juce::Colour orange { 0xffe15d29 };
inline const juce::Colour orangeLight { 0xffe98b66 };
inline const juce::Colour orangeDark { 0xffa0421d };
inline const juce::Colour red { 0xffd9232a };
inline const juce::Colour redLight { 0xffe36166 };
inline const juce::Colour yellow { 0xffd2db2f };
inline const juce::Colour yellowLight { 0xffdee56a };
inline const juce::Colour purple { 0xff713a82 };
inline const juce::Colour peach { 0xffffbf7f };
inline const juce::Colour darkGrey { 0xff343534 };
inline const juce::Colour grey { 0xff6e6e6e };
inline const juce::Colour background { 0xff1a1a18 };
inline const juce::Colour offWhite { 0xfffffffe };
inline const juce::Colour iconInk { 0xff221f20 };
inline const juce::Colour transparent { 0x00000000 };
} // namespace colourPalette

// Logical geometry of the editor; the main component scales the whole editor.
// A row of six pointy-top hexagons of radius 40.
inline const double hexWidth = 6.0 * 40.0 * std::sqrt (3.0);
inline const double editorWidth = hexWidth + 720.0;
constexpr int editorHeight = 830;

// Pitch classes, sharps only; index = KEYBOARD root.
inline const juce::StringArray noteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Index = KEYBOARD scale; five families of seven (index / 7).
inline const juce::StringArray scaleNames {
    "Major", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Natural Minor", "Locrian",
    "Melodic Minor", "Dorian b2", "Lydian Augmented", "Lydian Dominant", "Mixolydian b6", "Semi Locrian", "Super Locrian",
    "Harmonic Minor", "Locrian #6", "Ionian Augmented", "Romanian", "Phrygian Dominant", "Lydian #2", "Ultra Locrian",
    "Harmonic Major", "Dorian b5", "Phrygian b4", "Lydian b3", "Mixolydian b9", "Lydian Augmented #2", "Locrian bb7",
    "Major Pentatonic", "Suspended Pentatonic", "Man Gong", "Ritusen", "Minor Pentatonic", "Major Blues", "Minor Blues"
};

namespace colourPalette
{
// Opaque black: a controller pad, button or knob that is off.
inline const juce::Colour black { 0xff000000 };
} // namespace colourPalette

// The controller's buttons, as BUTTON indexes in REMOTE's BUTTON_LIST. 0-5 are the menu buttons,
// 6 and 7 the arrows that shift octave or transposition, 8 and 9 undo and redo, 10 the metronome.
namespace RemoteButtonIndex
{
constexpr int settings = 0;
constexpr int sound = 1;
constexpr int record = 2;
constexpr int loop = 3;
constexpr int scene = 4;
constexpr int play = 5;
constexpr int down = 6;
constexpr int up = 7;
constexpr int undo = 8;
constexpr int redo = 9;
constexpr int metronome = 10;
} // namespace RemoteButtonIndex

// The controller's colour of each KEYBOARD root (index 0-11): a hue circle in steps of 30
// degrees, red at C.
inline const std::array<juce::Colour, 12> rootColours {
    juce::Colour (0xffff0000), juce::Colour (0xffff8000), juce::Colour (0xffffff00), juce::Colour (0xff80ff00),
    juce::Colour (0xff00ff00), juce::Colour (0xff00ff80), juce::Colour (0xff00ffff), juce::Colour (0xff0080ff),
    juce::Colour (0xff0000ff), juce::Colour (0xff8000ff), juce::Colour (0xffff00ff), juce::Colour (0xffff0080)
};

// The colour of each family of seven scales (index KEYBOARD scale / 7).
inline const std::array<juce::Colour, 5> scaleFamilyColours {
    juce::Colour (0xffff0000), juce::Colour (0xffff8000), juce::Colour (0xffffff00), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff)
};

// The PAD showing each NOTE (index NOTE 0-60): the notes count rows from the bottom, the pads
// from the top, so this is the pad grid flipped vertically.
constexpr std::array<int, 61> settingsPadMap {
    55, 56, 57, 58, 59, 60, 50, 51, 52, 53, 54, 44, 45, 46, 47, 48, 49, 39, 40, 41, 42,
    43, 33, 34, 35, 36, 37, 38, 28, 29, 30, 31, 32, 22, 23, 24, 25, 26, 27, 17, 18, 19,
    20, 21, 11, 12, 13, 14, 15, 16, 6, 7, 8, 9, 10, 0, 1, 2, 3, 4, 5
};
