// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoteDialogue.h"

#include "model/ModelDefaults.h"

#include <cmath>
#include <initializer_list>

namespace RemoteDialogue
{
namespace
{
constexpr std::uint8_t sysExStart = 0xf0;
constexpr std::uint8_t sysExEnd = 0xf7;
// Counts F0 and the manufacturer ID bytes, so the command follows immediately after.
constexpr int headerSize = 1 + (int) manufacturerId.size(); // F0 and the ID
constexpr int commandByte = headerSize;
constexpr int firstDataByte = commandByte + 1;

// Out-of-range values are clamped, not wrapped: 200 against a range of 0 to 127 becomes 127, and
// -5 becomes 0.
std::uint8_t dataByte (int value, int low, int high) noexcept
{
    return (std::uint8_t) juce::jlimit (low, high, value);
}

std::uint8_t index7 (int index) noexcept { return dataByte (index, 0, 127); }

juce::MidiMessage message (Command command, std::initializer_list<std::uint8_t> data)
{
    // The frame is F0, the ID bytes, the command byte, the data bytes and F7, written into a fixed
    // 16-byte buffer.
    std::uint8_t bytes[16];
    int size = 0;
    bytes[size++] = sysExStart;
    for (auto b : manufacturerId)
        bytes[size++] = b;
    bytes[size++] = (std::uint8_t) command;
    for (auto b : data)
        bytes[size++] = b;
    bytes[size++] = sysExEnd;
    return juce::MidiMessage (bytes, size);
}

juce::MidiMessage colourMessage (Command command, int index, juce::Colour colour)
{
    // Each 8-bit channel is halved to fit a 7-bit data byte: 255 becomes 127 and 128 becomes 64.
    return message (command,
                    { index7 (index),
                      (std::uint8_t) (colour.getRed() >> 1),
                      (std::uint8_t) (colour.getGreen() >> 1),
                      (std::uint8_t) (colour.getBlue() >> 1) });
}
} // namespace

juce::MidiMessage keepAlive()
{
    // The keep-alive frame has no command byte: F0, the first three ID bytes, then F7.
    const std::uint8_t bytes[] { sysExStart, manufacturerId[0], manufacturerId[1], manufacturerId[2], sysExEnd };
    return juce::MidiMessage (bytes, (int) sizeof (bytes));
}

juce::MidiMessage setMenu (int page) { return message (Command::setMenu, { dataByte (page, 0, maxPage) }); }

juce::MidiMessage setLuminosity (int luminosity)
{
    return message (Command::setLuminosity, { dataByte (luminosity, minLuminosity, maxLuminosity) });
}

juce::MidiMessage setArpMode (int arpMode) { return message (Command::setArpMode, { dataByte (arpMode, 0, maxArpMode) }); }

juce::MidiMessage setNoteColour (int index, juce::Colour colour) { return colourMessage (Command::setNoteColour, index, colour); }

juce::MidiMessage setNoteNumber (int index, int noteNumber)
{
    return message (Command::setNoteNumber, { index7 (index), dataByte (noteNumber, 0, maxNoteNumber) });
}

juce::MidiMessage setPadColour (int index, juce::Colour colour) { return colourMessage (Command::setPadColour, index, colour); }

juce::MidiMessage setButtonColour (int index, juce::Colour colour) { return colourMessage (Command::setButtonColour, index, colour); }

juce::MidiMessage setKnobColour (int index, juce::Colour colour) { return colourMessage (Command::setKnobColour, index, colour); }

juce::MidiMessage setSliderZoneColour (int index, juce::Colour colour)
{
    return colourMessage (Command::setSliderZoneColour, index, colour);
}

int clampedSetting (const juce::var& value, int low, int high)
{
    // Through double: a file may hold a number beyond int, where a direct conversion is
    // undefined.
    const auto number = static_cast<double> (value);
    // NaN falls to the low end; a value such as 1e12 against a range of 0 to 10 clamps to 10.
    if (std::isnan (number))
        return low;
    return (int) juce::jlimit ((double) low, (double) high, number);
}

std::optional<ControllerEvent> parse (const std::uint8_t* data, int size)
{
    // The shortest frame accepted is F0, the ID, the command byte and F7, with no data; the data
    // count is checked per command below.
    if (data == nullptr || size < firstDataByte + 1 || data[0] != sysExStart || data[size - 1] != sysExEnd)
        return std::nullopt;

    for (int i = 0; i < (int) manufacturerId.size(); ++i)
        if (data[1 + i] != manufacturerId[(size_t) i])
            return std::nullopt;

    // Between F0 and F7 only data bytes: a status byte there means a broken frame.
    for (int i = 1; i < size - 1; ++i)
        if (data[i] >= 0x80)
            return std::nullopt;

    const auto command = (Command) data[commandByte];
    // The count leaves out the closing F7.
    const int numDataBytes = size - 1 - firstDataByte;

    int expectedDataBytes = 0, numIndices = 0;
    switch (command)
    {
        // Two-byte commands carry an index followed by a value; the index is checked against that
        // element type's count.
        case Command::padDown:        expectedDataBytes = 2; numIndices = ModelDefaults::numPads; break;
        case Command::buttonDown:     expectedDataBytes = 2; numIndices = ModelDefaults::numButtons; break;
        case Command::knobDecrement:
        case Command::knobIncrement:  expectedDataBytes = 2; numIndices = ModelDefaults::numKnobs; break;
        // The slider carries one value byte and no index, so the event's index keeps its default.
        case Command::sliderPosition: expectedDataBytes = 1; break;
        default:                      return std::nullopt;
    }

    // Bytes beyond what the command needs are not read.
    if (numDataBytes < expectedDataBytes)
        return std::nullopt;

    ControllerEvent event { command };
    if (expectedDataBytes == 2)
    {
        event.index = data[firstDataByte];
        event.value = data[firstDataByte + 1];
        // Every byte is below 0x80 by now, so the index is 0 to 127; an index past the element
        // count rejects the whole message.
        if (event.index >= numIndices)
            return std::nullopt;
    }
    else
    {
        event.value = data[firstDataByte];
    }
    return event;
}

std::optional<ControllerEvent> parse (const juce::MidiMessage& message)
{
    // Parses the message's raw bytes, including F0 and F7.
    return parse (message.getRawData(), message.getRawDataSize());
}
} // namespace RemoteDialogue
