// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/RemoteDialogue.h"

#include <gtest/gtest.h>

#include <vector>

using RemoteDialogue::Command;
using RemoteDialogue::ControllerEvent;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// The three manufacturer ID bytes are read from RemoteDialogue itself, so every expected frame
// below follows whatever ID it defines instead of repeating it.
const auto id0 = RemoteDialogue::manufacturerId[0];
const auto id1 = RemoteDialogue::manufacturerId[1];
const auto id2 = RemoteDialogue::manufacturerId[2];

// Copies the message's raw bytes into a vector, so an encoded message can be compared with an
// expected byte list by EXPECT_EQ.
Bytes bytesOf (const juce::MidiMessage& m) { return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize()); }

// Builds an expected frame: 0xf0, the three ID bytes, the given command and data bytes in their
// order, then 0xf7; for example, frame ({ 0x00, 3 }) gives seven bytes.
Bytes frame (std::initializer_list<std::uint8_t> commandAndData)
{
    Bytes b { 0xf0, id0, id1, id2 };
    for (auto byte : commandAndData)
        b.push_back (byte);
    b.push_back (0xf7);
    return b;
}

// Hands the vector's data and size to RemoteDialogue::parse; an empty vector passes a size of 0.
std::optional<ControllerEvent> parse (const Bytes& b) { return RemoteDialogue::parse (b.data(), (int) b.size()); }
} // namespace

// Each case pairs an encoder with its exact bytes. The colour cases show each 8-bit channel
// shifted right by one: 0xff009949 becomes 0x00, 0x4c, 0x24 (0x99 >> 1 = 0x4c, 0x49 >> 1 = 0x24),
// and a channel of 0xfe becomes 0x7f.
TEST (RemoteDialogue, EncodesEveryCommandToTheController)
{
    const juce::Colour orange { 0xffe15d29 };
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        Bytes expected;
    };

    // The keep-alive is the bare frame with no command byte, five bytes in all.
    const Case cases[] {
        { "keep-alive", RemoteDialogue::keepAlive(), { 0xf0, id0, id1, id2, 0xf7 } },
        { "page", RemoteDialogue::setMenu (3), frame ({ 0x00, 3 }) },
        { "luminosity", RemoteDialogue::setLuminosity (20), frame ({ 0x01, 20 }) },
        { "arpeggiator mode", RemoteDialogue::setArpMode (1), frame ({ 0x02, 1 }) },
        { "note colour", RemoteDialogue::setNoteColour (60, juce::Colour (0xffffbf7f)), frame ({ 0x03, 60, 0x7f, 0x5f, 0x3f }) },
        { "note number", RemoteDialogue::setNoteNumber (5, 64), frame ({ 0x04, 5, 64 }) },
        { "pad colour", RemoteDialogue::setPadColour (0, juce::Colour (0xff009949)), frame ({ 0x05, 0, 0x00, 0x4c, 0x24 }) },
        { "button colour", RemoteDialogue::setButtonColour (5, orange), frame ({ 0x07, 5, 0x70, 0x2e, 0x14 }) },
        { "knob colour", RemoteDialogue::setKnobColour (3, juce::Colour (0xff00a4da)), frame ({ 0x09, 3, 0x00, 0x52, 0x6d }) },
        { "slider-zone colour", RemoteDialogue::setSliderZoneColour (5, juce::Colour (0xfffffffe)), frame ({ 0x0c, 5, 0x7f, 0x7f, 0x7f }) },
        // Alpha is not sent.
        { "transparent black", RemoteDialogue::setPadColour (60, juce::Colour()), frame ({ 0x05, 60, 0, 0, 0 }) },
    };

    // The case's name is streamed into the failure message, so a failing row can be told from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (c.message), c.expected) << c.what;
}

TEST (RemoteDialogue, KeepsEveryDataByteBelow128)
{
    // Values outside the ranges (from a damaged or foreign project file) are clamped into
    // them; a byte of 128 or more would break the frame.
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        Bytes expected;
    };

    // The cases show each range: page 0 to 6, luminosity 5 to 100, arpeggiator mode 0 to 5, note
    // number 0 to 127. An index of 300 is clamped to 127, and white's channels give 127 through
    // the one-bit shift, not through clamping.
    const Case cases[] {
        { "page 200", RemoteDialogue::setMenu (200), frame ({ 0x00, 6 }) },
        { "page -1", RemoteDialogue::setMenu (-1), frame ({ 0x00, 0 }) },
        { "luminosity 300", RemoteDialogue::setLuminosity (300), frame ({ 0x01, 100 }) },
        { "luminosity 0", RemoteDialogue::setLuminosity (0), frame ({ 0x01, 5 }) },
        { "luminosity 101", RemoteDialogue::setLuminosity (101), frame ({ 0x01, 100 }) },
        { "luminosity 5", RemoteDialogue::setLuminosity (5), frame ({ 0x01, 5 }) },
        { "arpeggiator mode 130", RemoteDialogue::setArpMode (130), frame ({ 0x02, 5 }) },
        { "arpeggiator mode -3", RemoteDialogue::setArpMode (-3), frame ({ 0x02, 0 }) },
        { "note number 200", RemoteDialogue::setNoteNumber (0, 200), frame ({ 0x04, 0, 127 }) },
        { "note number -12", RemoteDialogue::setNoteNumber (0, -12), frame ({ 0x04, 0, 0 }) },
        { "index 300", RemoteDialogue::setPadColour (300, juce::Colour (0xffffffff)), frame ({ 0x05, 127, 127, 127, 127 }) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (c.message), c.expected) << c.what;
}

// clampedSetting takes a var as read from a file, with the bounds of its range (here 5 and 100),
// and always returns an int inside them.
TEST (RemoteDialogue, ReadsSettingsAsTheyStandInAFile)
{
    struct Case
    {
        const char* what;
        juce::var value;
        int expected;
    };

    // Values beyond int, and an int64 of 2^40, clamp to the nearest bound; numeric text is read as
    // its number; NaN, non-numeric text and a missing var all fall to the minimum.
    const Case cases[] {
        { "in range", 42, 42 },
        { "below", -7, 5 },
        { "above", 1000, 100 },
        { "beyond int", 1.0e300, 100 },
        { "below int", -1.0e300, 5 },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), 5 },
        { "text", "abc", 5 },
        { "numeric text", "57", 57 },
        { "missing", juce::var(), 5 },
        { "int64", (juce::int64) 1 << 40, 100 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RemoteDialogue::clampedSetting (c.value, 5, 100), c.expected) << c.what;
}

// Each case gives a frame and the event parse must return, as command, index and value; the slider
// has no index, so it reports 0 there and its position as the value.
TEST (RemoteDialogue, DecodesTheControllersCommands)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        ControllerEvent expected;
    };

    // A pad release is still a padDown event; its value byte of 0 is what marks the pad as up.
    const Case cases[] {
        { "pad pressed", frame ({ 0x06, 60, 0x7f }), { Command::padDown, 60, 0x7f } },
        { "pad released", frame ({ 0x06, 0, 0 }), { Command::padDown, 0, 0 } },
        { "button pressed", frame ({ 0x08, 13, 1 }), { Command::buttonDown, 13, 1 } },
        { "knob down", frame ({ 0x0a, 3, 5 }), { Command::knobDecrement, 3, 5 } },
        { "knob up", frame ({ 0x0b, 0, 127 }), { Command::knobIncrement, 0, 127 } },
        { "slider", frame ({ 0x0d, 100 }), { Command::sliderPosition, 0, 100 } },
        // Bytes beyond those a command needs are not read.
        { "extra data byte, pad", frame ({ 0x06, 5, 0x7f, 0 }), { Command::padDown, 5, 0x7f } },
        { "extra data bytes, knob", frame ({ 0x0b, 2, 3, 9, 9 }), { Command::knobIncrement, 2, 3 } },
        { "extra data byte, slider", frame ({ 0x0d, 5, 6 }), { Command::sliderPosition, 0, 5 } },
    };

    // ASSERT_TRUE ends the test before *event could be read from an empty optional.
    for (const auto& c : cases)
    {
        const auto event = parse (c.bytes);
        ASSERT_TRUE (event.has_value()) << c.what;
        EXPECT_EQ (*event, c.expected) << c.what;
    }
}

// None of these may yield an event: broken framing, a foreign or truncated ID, too few data bytes,
// a command meant for the controller, an unknown command, an index past the last pad (60), button
// (13) or knob (3), a byte of 0x80 or more inside the frame, or a message that is no SysEx at all.
TEST (RemoteDialogue, IgnoresMalformedMessages)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };

    const Case cases[] {
        { "empty", {} },
        { "a lone start byte", { 0xf0 } },
        { "frame without command", { 0xf0, id0, id1, id2, 0xf7 } },
        { "no data bytes", frame ({ 0x06 }) },
        // The closing F7 is no data byte.
        { "one data byte of two", frame ({ 0x06, 5 }) },
        { "knob with one data byte", frame ({ 0x0b, 1 }) },
        { "slider without position", frame ({ 0x0d }) },
        { "missing F7", { 0xf0, id0, id1, id2, 0x06, 5, 0x7f } },
        { "missing F7, extra byte instead", { 0xf0, id0, id1, id2, 0x06, 5, 0x7f, 0x00 } },
        { "missing F0", { 0x00, id0, id1, id2, 0x06, 5, 0x7f, 0xf7 } },
        { "another manufacturer ID (first byte)", { 0xf0, (std::uint8_t) (id0 + 1), id1, id2, 0x06, 5, 0x7f, 0xf7 } },
        { "another manufacturer ID (last byte)", { 0xf0, id0, id1, (std::uint8_t) (id2 ^ 1), 0x06, 5, 0x7f, 0xf7 } },
        { "truncated ID", { 0xf0, id0, 0xf7 } },
        { "a command to the controller", frame ({ 0x05, 0, 1, 2, 3 }) },
        { "unknown command", frame ({ 0x0e, 0, 0 }) },
        { "unknown command 7F", frame ({ 0x7f, 0, 0 }) },
        { "pad 61", frame ({ 0x06, 61, 0x7f }) },
        { "button 14", frame ({ 0x08, 14, 0x7f }) },
        { "knob 4 up", frame ({ 0x0b, 4, 1 }) },
        { "knob 4 down", frame ({ 0x0a, 4, 1 }) },
        { "status byte inside", frame ({ 0x06, 5, 0x90 }) },
        { "status byte as command", frame ({ 0x86, 5, 1 }) },
        { "nested start", frame ({ 0x06, 0xf0, 1 }) },
        { "note-on", { 0x90, 60, 100 } },
        { "clock", { 0xf8 } },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (parse (c.bytes).has_value()) << c.what;

    // A null pointer with a size of 0 must also give no event, without being read.
    EXPECT_FALSE (RemoteDialogue::parse (nullptr, 0).has_value());
}
