// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControllerEmulator.h"

#include "support/TestSupport.h"
#include "surface/RemoteDialogue.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Written from the dialogue's tables, apart from the maker's ID, which both sides share.
struct CommandShape
{
    int command;
    int length; // whole message, F0 to F7
    int numIndices; // 0: no index byte
};

// Each shape the application may send to the controller. A length of 7 is F0, three ID bytes, the
// command, one data byte and F7; 8 adds an index before the value; 10 is an index followed by
// three colour bytes. Commands absent here, such as 0x06 and 0x08, are ones the emulator itself
// sends, so receiving them fails as unknown.
constexpr CommandShape toController[] {
    { 0x00, 7, 0 },                                  // SetMenu
    { 0x01, 7, 0 },                                  // SetLuminosity
    { 0x02, 7, 0 },                                  // SetArpMode
    { 0x03, 10, ControllerEmulator::numNotes },      // SetNoteColour
    { 0x04, 8, ControllerEmulator::numNotes },       // SetNoteNumber
    { 0x05, 10, ControllerEmulator::numPads },       // SetPadColour
    { 0x07, 10, ControllerEmulator::numButtons },    // SetButtonColour
    { 0x09, 10, ControllerEmulator::numKnobs },      // SetKnobColour
    { 0x0c, 10, ControllerEmulator::numSliderZones } // SetSliderZoneColour
};

// Renders a rejected message for the failure report, byte by byte in hexadecimal.
juce::String hex (const std::vector<std::uint8_t>& bytes)
{
    return juce::String::toHexString (bytes.data(), (int) bytes.size());
}
} // namespace

ControllerEmulator::Rgb ControllerEmulator::Rgb::of (juce::Colour colour)
{
    // JUCE's 8-bit channels halved to the controller's 7 bits: 255 becomes 127, 200 becomes 100,
    // and an odd value loses its low bit.
    return { colour.getRed() / 2, colour.getGreen() / 2, colour.getBlue() / 2 };
}

std::ostream& operator<< (std::ostream& os, const ControllerEmulator::Rgb& rgb)
{
    // Lets gtest print an Rgb when a comparison fails, tagged as 7-bit.
    return os << "rgb7(" << rgb.red << ", " << rgb.green << ", " << rgb.blue << ")";
}

// Members initialise in declaration order, so the layer exists before the override that installs
// it; the ports are then plugged in so that they are there before any device manager looks for
// them.
ControllerEmulator::ControllerEmulator()
    : layer (std::make_shared<VirtualMidiPorts>()),
      installed (layer)
{
    plugIn();
}

ControllerEmulator::~ControllerEmulator()
{
    // The notifier holds a reference to a device manager; clearing it keeps the shared layer from
    // calling it once the emulator is gone.
    layer->setChangeNotifier (nullptr);
}

void ControllerEmulator::forwardChangesTo (juce::AudioDeviceManager& deviceManager)
{
    // The device manager is captured by reference, so it has to live until this emulator is
    // destroyed, whose destructor removes the notifier.
    layer->setChangeNotifier ([&deviceManager] { deviceManager.sendChangeMessage(); });
}

void ControllerEmulator::connect()
{
    layer->setInputEnabled (input, true);
    layer->setDefaultOutput (output);
}

void ControllerEmulator::unplug()
{
    // Messages already sent to the old output are checked before its identifier is forgotten;
    // afterwards update returns early because output is empty.
    update();
    layer->unplugInput (input);
    layer->unplugOutput (output);
    input = {};
    output = {};
}

void ControllerEmulator::plugIn()
{
    // Powered up again, the controller shows nothing until the application paints it.
    currentPage = currentLuminosity = currentArpMode = -1;
    // Rgb's defaults of -1 mark every colour unknown, as -1 marks every note number unknown.
    pads.fill ({});
    buttons.fill ({});
    knobs.fill ({});
    zones.fill ({});
    noteColours.fill ({});
    noteNumbers.fill (-1);

    // New ports come with new identifiers, so handled starts counting from zero for the new
    // output.
    input = layer->plugInput (RemoteDialogue::portName);
    output = layer->plugOutput (RemoteDialogue::portName);
}

std::vector<std::uint8_t> ControllerEmulator::frame (int command, const std::vector<std::uint8_t>& data)
{
    // Example: command 0x08 with data {3, 0x7f} becomes F0, the ID bytes, 08, 03, 7F, F7.
    std::vector<std::uint8_t> bytes { 0xf0 };
    for (auto byte : RemoteDialogue::manufacturerId)
        bytes.push_back (byte);
    bytes.push_back ((std::uint8_t) command);
    for (auto byte : data)
        bytes.push_back (byte);
    bytes.push_back (0xf7);
    return bytes;
}

void ControllerEmulator::deliver (const std::vector<juce::MidiMessage>& messages)
{
    // The driver's MIDI thread, which stamps each message with the time of its arrival in
    // seconds, as the framework's MIDI inputs do (the player's MIDI collector places the
    // messages in the audio block by that time).
    std::thread midiThread ([this, messages, id = input]
                            {
                                for (auto m : messages)
                                {
                                    // Stamped per message rather than once for the batch, so
                                    // messages of one call carry arrival times that never go
                                    // backwards.
                                    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
                                    layer->receive (id, m);
                                }
                            });
    // Joining makes delivery synchronous: on return every message has reached the layer, though
    // handlers it posted to the message loop may not have run yet.
    midiThread.join();
}

void ControllerEmulator::settle()
{
    // The flag lives in a shared pointer so that a call still queued when pumpUntil gives up
    // writes to memory that still exists. Calls posted earlier run before this one, so once it has
    // run, they have too.
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    EXPECT_TRUE (TestSupport::pumpUntil ([done] { return *done; })) << "posted calls did not run";
}

void ControllerEmulator::sendBytes (const std::vector<std::uint8_t>& bytes)
{
    // The whole byte vector becomes one MidiMessage, well-formed or not.
    deliver ({ juce::MidiMessage (bytes.data(), (int) bytes.size()) });
    settle();
}

void ControllerEmulator::sendCommand (int command, const std::vector<std::uint8_t>& data) { sendBytes (frame (command, data)); }

// Pads and buttons each use one command, 0x06 and 0x08, with a value of 0 meaning release.
void ControllerEmulator::pressPad (int pad, int pressed) { sendCommand (0x06, { (std::uint8_t) pad, (std::uint8_t) pressed }); }
void ControllerEmulator::releasePad (int pad) { sendCommand (0x06, { (std::uint8_t) pad, 0 }); }
void ControllerEmulator::pressButton (int button) { sendCommand (0x08, { (std::uint8_t) button, 0x7f }); }
void ControllerEmulator::releaseButton (int button) { sendCommand (0x08, { (std::uint8_t) button, 0 }); }

void ControllerEmulator::turnKnob (int knob, int steps)
{
    while (steps != 0)
    {
        // Clamped to 7 bits per message: 300 steps go out as increments of 127, 127 and 46; -5 as
        // one decrement of 5; 0 sends nothing.
        const int now = juce::jlimit (-127, 127, steps);
        sendCommand (now > 0 ? 0x0b : 0x0a, { (std::uint8_t) knob, (std::uint8_t) std::abs (now) });
        steps -= now;
    }
}

void ControllerEmulator::moveSlider (int position) { sendCommand (0x0d, { (std::uint8_t) position }); }

void ControllerEmulator::noteOn (int noteNumber, int velocity, int channel)
{
    deliver ({ juce::MidiMessage::noteOn (channel, noteNumber, (juce::uint8) velocity) });
    settle();
}

void ControllerEmulator::noteOff (int noteNumber, int channel)
{
    deliver ({ juce::MidiMessage::noteOff (channel, noteNumber) });
    settle();
}

void ControllerEmulator::update()
{
    // Before the first plug-in, or after an unplug, there is no output to read.
    if (output.isEmpty())
        return;

    // Waits for the layer's sender so that everything the application has queued is in sentTo's
    // list before it is read.
    layer->getSender().waitUntilDelivered();
    const auto all = layer->sentTo (output);
    // A reference into handled, so the count of messages read persists between calls; keyed by
    // identifier, each new output starts again at zero.
    auto& count = handled[output];
    for (; count < all.size(); ++count)
        receive (all[count]);
}

bool ControllerEmulator::accept (const std::vector<std::uint8_t>& bytes, juce::String& problem)
{
    const auto size = (int) bytes.size();
    // Five bytes is the smallest frame: F0, the three ID bytes and F7.
    if (size < 5 || bytes.front() != 0xf0 || bytes.back() != 0xf7)
        return (problem = "not one system-exclusive frame"), false;

    for (int i = 0; i < 3; ++i)
        if (bytes[(size_t) (1 + i)] != RemoteDialogue::manufacturerId[(size_t) i])
            return (problem = "another manufacturer ID"), false;

    // Every byte between F0 and F7 must be 7-bit, ID and command included.
    for (int i = 1; i < size - 1; ++i)
        if (bytes[(size_t) i] >= 0x80)
            return (problem = "a byte of 128 or more inside the frame"), false;

    // ID with no command is a keep-alive: counted, never logged.
    if (size == 5)
    {
        ++keepAlives;
        return true;
    }

    const int command = bytes[4];
    const CommandShape* shape = nullptr;
    for (const auto& s : toController)
        if (s.command == command)
            shape = &s;

    if (shape == nullptr)
        return (problem = "an unknown command"), false;
    // The whole-frame length is checked before data is sliced, so data holds exactly length minus
    // 6 bytes (1 for a length of 7, 4 for 10), and the indexing below stays in range.
    if (size != shape->length)
        return (problem = "a length of " + juce::String (size) + " instead of " + juce::String (shape->length)), false;

    const std::vector<std::uint8_t> data (bytes.begin() + 5, bytes.end() - 1);
    // The index is the first data byte: for SetNoteColour, with 61 notes, an index of 61 or more
    // fails.
    if (shape->numIndices > 0 && data[0] >= shape->numIndices)
        return (problem = "an index outside its list"), false;

    // For the three commands without an index, the first data byte is the value itself.
    const int value = data[0];
    switch (command)
    {
        case 0x00:
            if (value > 6)
                return (problem = "a page outside 0-6"), false;
            currentPage = value;
            break;
        case 0x01:
            if (value < 5 || value > 100)
                return (problem = "a luminosity outside 5-100"), false;
            currentLuminosity = value;
            break;
        case 0x02:
            if (value > 5)
                return (problem = "an arpeggiator mode outside 0-5"), false;
            currentArpMode = value;
            break;
        case 0x03: noteColours[data[0]] = { data[1], data[2], data[3] }; break;
        case 0x04: noteNumbers[data[0]] = data[1]; break;
        case 0x05: pads[data[0]] = { data[1], data[2], data[3] }; break;
        case 0x07: buttons[data[0]] = { data[1], data[2], data[3] }; break;
        case 0x09: knobs[data[0]] = { data[1], data[2], data[3] }; break;
        case 0x0c: zones[data[0]] = { data[1], data[2], data[3] }; break;
        default: break;
    }

    // Only messages that passed every check reach the log.
    log.push_back ({ command, data });
    return true;
}

void ControllerEmulator::receive (const juce::MidiMessage& message)
{
    // The playhead's clock, start and stop share the port with the dialogue.
    if (message.isMidiClock() || message.isMidiStart() || message.isMidiStop())
        return;

    // A rejected message does not stop update: it carries on with the next, and each problem adds
    // one test failure.
    const auto* raw = message.getRawData();
    const std::vector<std::uint8_t> bytes (raw, raw + message.getRawDataSize());
    juce::String problem;
    if (! accept (bytes, problem))
        ADD_FAILURE() << "the controller received " << problem << ": " << hex (bytes);
}

// Each getter reads pending output first, so it reflects everything delivered; the at calls throw
// for an index outside the array.
int ControllerEmulator::page() { return update(), currentPage; }
int ControllerEmulator::luminosity() { return update(), currentLuminosity; }
int ControllerEmulator::arpMode() { return update(), currentArpMode; }
ControllerEmulator::Rgb ControllerEmulator::padColour (int pad) { return update(), pads.at ((size_t) pad); }
ControllerEmulator::Rgb ControllerEmulator::buttonColour (int button) { return update(), buttons.at ((size_t) button); }
ControllerEmulator::Rgb ControllerEmulator::knobColour (int knob) { return update(), knobs.at ((size_t) knob); }
ControllerEmulator::Rgb ControllerEmulator::sliderZoneColour (int zone) { return update(), zones.at ((size_t) zone); }
ControllerEmulator::Rgb ControllerEmulator::noteColour (int note) { return update(), noteColours.at ((size_t) note); }
int ControllerEmulator::noteNumber (int note) { return update(), noteNumbers.at ((size_t) note); }
int ControllerEmulator::numKeepAlives() { return update(), keepAlives; }

std::vector<ControllerEmulator::Message> ControllerEmulator::dialogue()
{
    update();
    // Returned by copy, so later updates do not change what the caller holds.
    return log;
}

void ControllerEmulator::clearDialogue()
{
    update();
    // Pending messages are read before clearing so that they do not show up in the next dialogue.
    log.clear();
}
