// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/VirtualMidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// The controller, in the test process: it appears as the MIDI input and output ports named
// "Trelin" on virtual ports installed for every device manager while it lives (create it
// before the objects under test), sends what the controller sends (pad, button, knob and
// slider messages, pad notes) from a MIDI thread of its own, and keeps its own picture of
// the controller from the dialogue that the application sends it: page, colours of pads,
// buttons, knobs, slider zones and notes, note numbers, luminosity, arpeggiator mode.
// Anything it receives that is not a well-formed message of the dialogue (frame,
// manufacturer ID, command, length, ranges) fails the running test; MIDI clock, start and
// stop between messages are accepted, and keep-alives are counted.
class ControllerEmulator
{
public:
    // A colour as the controller receives it: 7 bits per channel; -1 before any was received.
    struct Rgb
    {
        int red = -1, green = -1, blue = -1;

        static Rgb of (juce::Colour colour);
        bool isKnown() const noexcept { return red >= 0; }
        bool operator== (const Rgb& other) const noexcept { return red == other.red && green == other.green && blue == other.blue; }
        bool operator!= (const Rgb& other) const noexcept { return ! (*this == other); }
    };

    // One message of the dialogue: its command (-1 for a keep-alive) and data bytes.
    struct Message
    {
        int command = -1;
        std::vector<std::uint8_t> data;
    };

    static constexpr int numPads = 61, numButtons = 14, numKnobs = 4, numSliderZones = 6, numNotes = 61;

    ControllerEmulator();
    ~ControllerEmulator();

    VirtualMidiPorts& ports() { return *layer; }
    const juce::String& inputIdentifier() const { return input; }
    const juce::String& outputIdentifier() const { return output; }

    // Tells the device manager's change listeners of every change of the virtual devices,
    // as the device manager does for its own devices.
    void forwardChangesTo (juce::AudioDeviceManager& deviceManager);
    // What the root processor does when it finds the controller: enables its input and makes
    // its output the default output.
    void connect();
    // The cable: both ports disappear; plugged in again they come back under new identifiers,
    // and the picture starts blank, as the controller does when it powers up.
    void unplug();
    void plugIn();

    // To the application, from a MIDI thread; then the message loop runs until every call
    // posted so far has been handled.
    void pressPad (int pad, int pressed = 0x7f);
    void releasePad (int pad);
    void pressButton (int button);
    void releaseButton (int button);
    // Relative steps: positive turns send increments, negative ones decrements (at most 127
    // steps per message).
    void turnKnob (int knob, int steps);
    void moveSlider (int position);
    void noteOn (int noteNumber, int velocity, int channel = 1);
    void noteOff (int noteNumber, int channel = 1);
    // Any bytes, as one message of the input (for malformed messages).
    void sendBytes (const std::vector<std::uint8_t>& bytes);
    // Several messages in one go from the MIDI thread, without running the message loop.
    void deliver (const std::vector<juce::MidiMessage>& messages);

    // Runs the message loop until every call posted so far has run.
    static void settle();

    // The picture, brought up to date with everything delivered so far.
    int page();
    int luminosity();
    int arpMode();
    Rgb padColour (int pad);
    Rgb buttonColour (int button);
    Rgb knobColour (int knob);
    Rgb sliderZoneColour (int zone);
    Rgb noteColour (int note);
    int noteNumber (int note);
    int numKeepAlives();

    // The dialogue received since the last clear, keep-alives left out.
    std::vector<Message> dialogue();
    void clearDialogue();

    // Reads everything delivered to the controller's output so far.
    void update();

    // The complete frame of a message of the controller, from its command and data bytes.
    static std::vector<std::uint8_t> frame (int command, const std::vector<std::uint8_t>& data);

private:
    void receive (const juce::MidiMessage& message);
    bool accept (const std::vector<std::uint8_t>& bytes, juce::String& problem);
    void sendCommand (int command, const std::vector<std::uint8_t>& data);

    std::shared_ptr<VirtualMidiPorts> layer;
    MidiPorts::ScopedOverride installed;
    juce::String input, output;
    std::map<juce::String, size_t> handled; // messages read, per output identifier

    int currentPage = -1, currentLuminosity = -1, currentArpMode = -1, keepAlives = 0;
    std::array<Rgb, numPads> pads;
    std::array<Rgb, numButtons> buttons;
    std::array<Rgb, numKnobs> knobs;
    std::array<Rgb, numSliderZones> zones;
    std::array<Rgb, numNotes> noteColours;
    std::array<int, numNotes> noteNumbers;
    std::vector<Message> log;
};

std::ostream& operator<< (std::ostream& os, const ControllerEmulator::Rgb& rgb);
