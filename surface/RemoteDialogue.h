// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Constants.h"
#include "model/Pages.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <optional>

// The system-exclusive dialogue with the controller: the frame F0, the maker's three-byte
// manufacturer ID, a command, data bytes and F7, in both directions. This is the only place
// that knows the bytes; the link's input, output and keep-alive all build and read messages
// here, so they share one manufacturer ID.
namespace RemoteDialogue
{
// The controller's ports, input and output, carry this exact name.
inline const juce::String portName { "Trelin" };

// The maker's manufacturer ID, the same in both directions and in the keep-alive.
inline constexpr std::array<std::uint8_t, 3> manufacturerId { 0x00, 0x21, 0x5a };

enum class Command : std::uint8_t
{
    setMenu = 0x00,
    setLuminosity = 0x01,
    setArpMode = 0x02,
    setNoteColour = 0x03,
    setNoteNumber = 0x04,
    setPadColour = 0x05,
    padDown = 0x06,
    setButtonColour = 0x07,
    buttonDown = 0x08,
    setKnobColour = 0x09,
    knobDecrement = 0x0a,
    knobIncrement = 0x0b,
    setSliderZoneColour = 0x0c,
    sliderPosition = 0x0d
};

// Ranges of the one-byte settings. The pages keep the values inside them; a project file may
// not, and a value of 128 or more inside a system-exclusive message would end it early, so
// every value is clamped into its range before it is sent.
inline constexpr int maxPage = numPages - 1;
inline constexpr int minLuminosity = 5;
inline constexpr int maxLuminosity = 100;
inline constexpr int maxArpMode = 5;
inline constexpr int maxNoteNumber = 127;

// To the controller. Indices are clamped to a data byte; colour channels are halved (the
// alpha channel is not sent).
juce::MidiMessage keepAlive();
juce::MidiMessage setMenu (int page);
juce::MidiMessage setLuminosity (int luminosity);
juce::MidiMessage setArpMode (int arpMode);
juce::MidiMessage setNoteColour (int index, juce::Colour colour);
juce::MidiMessage setNoteNumber (int index, int noteNumber);
juce::MidiMessage setPadColour (int index, juce::Colour colour);
juce::MidiMessage setButtonColour (int index, juce::Colour colour);
juce::MidiMessage setKnobColour (int index, juce::Colour colour);
juce::MidiMessage setSliderZoneColour (int index, juce::Colour colour);

// A setting read from the tree as it stands (a file may hold any number or text), clamped
// into [low, high]; what cannot be read as a number gives low.
int clampedSetting (const juce::var& value, int low, int high);

// From the controller: one event of the commands 06, 08, 0A, 0B and 0D.
struct ControllerEvent
{
    Command command;
    int index = 0; // pad, button or knob; 0 for the slider
    int value = 0; // pressed, steps or position (0-127)

    bool operator== (const ControllerEvent& other) const noexcept
    {
        return command == other.command && index == other.index && value == other.value;
    }
};

// The event that a message of the controller carries, or nothing: a message that is not one
// whole system-exclusive frame, carries another manufacturer ID or command, has fewer data
// bytes than its command takes (the closing F7 is not a data byte; bytes beyond those are
// not read), holds a byte of 128 or more between F0 and F7, or names a pad, button or knob
// outside its list.
std::optional<ControllerEvent> parse (const std::uint8_t* data, int size);
std::optional<ControllerEvent> parse (const juce::MidiMessage& message);
} // namespace RemoteDialogue
