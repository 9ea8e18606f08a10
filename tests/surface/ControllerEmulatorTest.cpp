// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator is the judge of what the application sends to the controller: it must reject
// every malformed message and accept the dialogue with the playhead's clock in between.
#include "support/ControllerEmulator.h"
#include "surface/RemoteDialogue.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<std::uint8_t>;

struct ControllerEmulatorTest : public ::testing::Test
{
    ControllerEmulator controller;

    ControllerEmulatorTest() { controller.connect(); }

    // Wraps the raw bytes in one message, so deliberately malformed frames still reach the
    // emulator.
    void send (const Bytes& bytes) { controller.ports().getSender().sendFromMessageThread (juce::MidiMessage (bytes.data(), (int) bytes.size())); }
    void send (const juce::MidiMessage& m) { controller.ports().getSender().sendFromMessageThread (m); }
};

Bytes frame (int command, Bytes data) { return ControllerEmulator::frame (command, data); }
} // namespace

TEST_F (ControllerEmulatorTest, KeepsItsPictureFromTheDialogueAndToleratesTheClock)
{
    // The real-time messages start, clock and stop are interleaved with the frames; they must be
    // tolerated and are not part of the dialogue.
    send (juce::MidiMessage::midiStart());
    send (frame (0x00, { 5 }));
    send (juce::MidiMessage::midiClock());
    send (frame (0x05, { 60, 1, 2, 3 }));
    send (RemoteDialogue::keepAlive());
    send (frame (0x04, { 0, 36 }));
    send (juce::MidiMessage::midiStop());
    send (frame (0x0c, { 5, 127, 0, 64 }));

    EXPECT_EQ (controller.page(), 5);
    EXPECT_EQ (controller.padColour (60), (ControllerEmulator::Rgb { 1, 2, 3 }));
    EXPECT_EQ (controller.noteNumber (0), 36);
    EXPECT_EQ (controller.sliderZoneColour (5), (ControllerEmulator::Rgb { 127, 0, 64 }));
    EXPECT_EQ (controller.numKeepAlives(), 1);
    // Only the four frames count as dialogue; the keep-alive and the three real-time messages do
    // not.
    EXPECT_EQ (controller.dialogue().size(), 4u);
}

TEST_F (ControllerEmulatorTest, FailsTheTestOnEveryMalformedMessage)
{
    const auto id = RemoteDialogue::manufacturerId;
    struct Case
    {
        const char* what;
        Bytes bytes;
    };

    // Each case breaks one rule. "too short" gives the pad colour command three data bytes where
    // the valid frame above has four, and "too long" gives the page command two bytes where it
    // takes one.
    const Case cases[] {
        { "a note-on", { 0x90, 60, 100 } },
        { "missing F7", { 0xf0, id[0], id[1], id[2], 0x00, 1 } },
        { "another manufacturer ID", { 0xf0, 0x7d, id[1], id[2], 0x00, 1, 0xf7 } },
        { "an unknown command", frame (0x06, { 1, 1 }) },
        { "too short", frame (0x05, { 1, 2, 3 }) },
        { "too long", frame (0x00, { 1, 1 }) },
        { "a pad outside the list", frame (0x05, { 61, 0, 0, 0 }) },
        { "a button outside the list", frame (0x07, { 14, 0, 0, 0 }) },
        { "a knob outside the list", frame (0x09, { 4, 0, 0, 0 }) },
        { "a slider zone outside the list", frame (0x0c, { 6, 0, 0, 0 }) },
        { "a page outside 0-6", frame (0x00, { 7 }) },
        { "a luminosity below 5", frame (0x01, { 4 }) },
        { "a luminosity above 100", frame (0x01, { 101 }) },
        { "an arpeggiator mode above 5", frame (0x02, { 6 }) },
        { "a byte of 128 or more", frame (0x04, { 0, 0x80 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        send (c.bytes);
        // Passes only if update raises exactly one non-fatal failure whose message contains this
        // text; that failure is caught, so the test itself still passes.
        EXPECT_NONFATAL_FAILURE (controller.update(), "the controller received");
    }
}
