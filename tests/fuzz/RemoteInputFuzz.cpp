// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes through the controller's input path into the model, with
// the surface's global buttons and its output listening, as in the application. Every
// message the surface sends back must be a well-formed frame of the dialogue.
//
// Input format, read until the end:
//   0x00-0xFC n: a MIDI message of the next n bytes (fewer at the end), handed to the input
//                as the MIDI thread hands it over (posted to the message thread);
//   0xFD:        the input is destroyed before the messages posted so far have run;
//   0xFE:        one tick of the surface's timers (connection poll, record button);
//   0xFF s v:    a project value as a file or the editor may set it: selector s (1 byte)
//                and value v (4 bytes, little-endian).
#include "engine/MidiPorts.h"
#include "model/ColourConverter.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/MenuButtonBar.h"
#include "surface/RemoteDialogue.h"
#include "surface/RemoteInput.h"
#include "surface/RemoteOutput.h"
#include "surface/UndoRedoButton.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// The controller's two ports, always there and enabled; what is sent to the controller is
// checked on the sending thread and stops the run at the first malformed frame.
class CheckingPorts : public MidiPorts,
                      private MidiSender::Sink
{
public:
    CheckingPorts() { sender.setSink (this); }
    ~CheckingPorts() override { sender.setSink (nullptr); }

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return { { RemoteDialogue::portName, "fuzz-in" } }; }
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return { { RemoteDialogue::portName, "fuzz-out" } }; }
    void setInputEnabled (const juce::String&, bool) override {}
    bool isInputEnabled (const juce::String&) override { return true; }
    void addInputCallback (const juce::String&, juce::MidiInputCallback*) override {}
    void removeInputCallback (const juce::String&, juce::MidiInputCallback*) override {}
    void setDefaultOutput (const juce::String&) override {}
    juce::String getDefaultOutputIdentifier() override { return "fuzz-out"; }

private:
    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const auto* b = message.getRawData();
        const int size = message.getRawDataSize();

        if (size < 5 || b[0] != 0xf0 || b[size - 1] != 0xf7)
            __builtin_trap();
        for (int i = 0; i < 3; ++i)
            if (b[1 + i] != RemoteDialogue::manufacturerId[(size_t) i])
                __builtin_trap();
        for (int i = 1; i < size - 1; ++i)
            if (b[i] >= 0x80)
                __builtin_trap();
        if (size == 5)
            return; // keep-alive

        int expectedSize = 0, numIndices = 0;
        switch (b[4])
        {
            case 0x00: expectedSize = 7; if (b[5] > 6) __builtin_trap(); break;
            case 0x01: expectedSize = 7; if (b[5] < 5 || b[5] > 100) __builtin_trap(); break;
            case 0x02: expectedSize = 7; if (b[5] > 5) __builtin_trap(); break;
            case 0x03: expectedSize = 10; numIndices = ModelDefaults::numNotes; break;
            case 0x04: expectedSize = 8; numIndices = ModelDefaults::numNotes; break;
            case 0x05: expectedSize = 10; numIndices = ModelDefaults::numPads; break;
            case 0x07: expectedSize = 10; numIndices = ModelDefaults::numButtons; break;
            case 0x09: expectedSize = 10; numIndices = ModelDefaults::numKnobs; break;
            case 0x0c: expectedSize = 10; numIndices = ModelDefaults::numSliderZones; break;
            default: __builtin_trap();
        }
        if (size != expectedSize || (numIndices > 0 && b[5] >= numIndices))
            __builtin_trap();
    }
};

struct Environment
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::shared_ptr<CheckingPorts> ports = std::make_shared<CheckingPorts>();
    MidiPorts::ScopedOverride installed { ports };
    juce::AudioDeviceManager deviceManager;
};

// Runs the message loop until every call posted so far has run.
void runPostedCalls()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { done = true; });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

void setProjectValue (juce::ValueTree& root, juce::UndoManager& undoManager, std::uint8_t selector, std::int32_t value)
{
    auto keyboard = root.getChildWithName (ModelIds::KEYBOARD);
    auto playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    auto remote = root.getChildWithName (ModelIds::REMOTE);
    auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    const auto index = (int) ((std::uint32_t) value % 61u);
    const auto colour = juce::VariantConverter<juce::Colour>::toVar (juce::Colour ((juce::uint32) value));

    switch (selector % 16)
    {
        case 0: keyboard.setProperty (ModelIds::luminosity, value, nullptr); break;
        case 1: keyboard.setProperty (ModelIds::arpMode, value, nullptr); break;
        case 2: root.setProperty (ModelIds::menuFromRemote, value, nullptr); break;
        case 3: keyboard.getChildWithName (ModelIds::NOTE_LIST).getChild (index).setProperty (ModelIds::noteNumber, value >> 8, nullptr); break;
        case 4: keyboard.getChildWithName (ModelIds::NOTE_LIST).getChild (index).setProperty (ModelIds::colour, colour, nullptr); break;
        case 5: remote.getChildWithName (ModelIds::PAD_LIST).getChild (index).setProperty (ModelIds::colour, colour, nullptr); break;
        case 6: remote.getChildWithName (ModelIds::BUTTON_LIST).getChild (index % 14).setProperty (ModelIds::colour, colour, nullptr); break;
        case 7: remote.getChildWithName (ModelIds::KNOB_LIST).getChild (index % 4).setProperty (ModelIds::colour, colour, nullptr); break;
        case 8: remote.getChildWithName (ModelIds::SLIDER).getChild (index % 6).setProperty (ModelIds::colour, colour, nullptr); break;
        case 9: playhead.setProperty (ModelIds::ticks, (double) value, nullptr); break;
        case 10: playhead.setProperty (ModelIds::record, (value & 1) != 0, nullptr); break;
        case 11: playhead.setProperty (ModelIds::recordEnable, (value & 1) != 0, nullptr); break;
        case 12: playhead.setProperty (ModelIds::waitForFirstNoteOn, (value & 1) != 0, nullptr); break;
        case 13:
            undoManager.beginNewTransaction();
            playhead.setProperty (ModelIds::bpm, value, &undoManager);
            break;
        case 14:
            if ((value & 1) != 0)
                trackList.appendChild (juce::ValueTree (ModelIds::TRACK), &undoManager);
            else if (trackList.getNumChildren() > 0)
                trackList.removeChild (0, &undoManager);
            break;
        default: playhead.getChildWithName (ModelIds::TIME_SIG).setProperty (ModelIds::denominator, value, nullptr); break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // Never destroyed: at exit the framework's own statics are gone before this one would be.
    static Environment& environment = *new Environment();

    auto root = ModelDefaults::createRoot();
    juce::UndoManager undoManager;
    auto remote = root.getChildWithName (ModelIds::REMOTE);

    auto input = std::make_unique<RemoteInput> (remote, environment.deviceManager);
    RemoteOutput output (root, environment.deviceManager);
    MenuButtonBar menuButtonBar (root);
    UndoRedoButton undoRedoButton (remote.getChildWithName (ModelIds::BUTTON_LIST), undoManager);
    // The fuzzer ticks the timers itself.
    output.stopTimer();
    menuButtonBar.stopTimer();
    input->changeListenerCallback (&environment.deviceManager);

    size_t pos = 0;
    while (pos < size)
    {
        const auto tag = data[pos++];

        if (tag == 0xfd)
        {
            input.reset();
            continue;
        }

        // Messages posted so far are handled before anything else happens.
        if (tag >= 0xfe)
            runPostedCalls();

        if (tag == 0xfe)
        {
            output.timerCallback();
            menuButtonBar.timerCallback();
            undoManager.dispatchPendingMessages();
        }
        else if (tag == 0xff)
        {
            std::uint8_t selector = 0;
            std::int32_t value = 0;
            if (pos < size)
                selector = data[pos++];
            const auto n = std::min<size_t> (sizeof (value), size - pos);
            std::memcpy (&value, data + pos, n);
            pos += n;
            setProjectValue (root, undoManager, selector, value);
        }
        else
        {
            const auto n = std::min<size_t> (tag, size - pos);
            if (n > 0 && input != nullptr)
                input->handleIncomingMidiMessage (nullptr, juce::MidiMessage (data + pos, (int) n));
            pos += n;
        }
    }

    runPostedCalls();
    environment.ports->getSender().waitUntilDelivered();
    return 0;
}
