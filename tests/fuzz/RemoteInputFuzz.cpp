// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes through the controller's input path into the model, with
// the surface's global buttons, every page and its output listening, as in the application.
// Every message the surface sends back must be a well-formed frame of the dialogue. The model
// and the surface are built once; after each input the tree is put back as it was, through
// its listeners, so the surface follows as it follows any edit.
//
// Input format, read until the end:
//   0x00-0xFC n: a MIDI message of the next n bytes (fewer at the end), handed to the input
//                as the MIDI thread hands it over (posted to the message thread);
//   0xFD:        the input is destroyed before the messages posted so far have run;
//   0xFE:        10 ms pass and the surface's timers tick (connection poll, record button,
//                the settings page's knobs and blink);
//   0xFF s v:    a project value as a file or the editor may set it, or another event:
//                selector s (1 byte) and value v (4 bytes, little-endian).
#include "engine/MidiPorts.h"
#include "model/ColourConverter.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/KnobTurn.h"
#include "surface/LoopPage.h"
#include "surface/MenuButtonBar.h"
#include "surface/PageDispatcher.h"
#include "surface/RemoteDialogue.h"
#include "surface/RemoteInput.h"
#include "surface/RemoteOutput.h"
#include "surface/SettingsPage.h"
#include "surface/UndoRedoButton.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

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

// The project and its surface, kept from one input to the next.
struct Surface
{
    explicit Surface (juce::AudioDeviceManager& dm)
        : deviceManager (dm),
          output (std::make_unique<RemoteOutput> (root, dm)),
          menuButtonBar (root, chores),
          undoRedoButton (remote.getChildWithName (ModelIds::BUTTON_LIST), undoManager),
          pages (root)
    {
        clock.setSource ([this] { return now; });
        pages.buildEveryPage ({ root, undoManager, clock, chores });
        pages.start();
        settings = dynamic_cast<SettingsMenu*> (pages.getPage (Page::settings));
        makeInput();
        // The fuzzer ticks the timers and the chores itself.
        stopTimers();
        // As the surface has coloured it: restoring it repaints nothing that a page repaints
        // on its own.
        pristine = root.createCopy();
    }

    void makeInput()
    {
        input = std::make_unique<RemoteInput> (remote, deviceManager);
        input->changeListenerCallback (&deviceManager);
    }

    void stopTimers()
    {
        output->stopTimer();
        if (input != nullptr)
            input->stopTimer();
    }

    void tick()
    {
        ticked = true;
        now += 10;
        output->timerCallback();
        chores.tick();
        undoManager.dispatchPendingMessages();
    }

    // The hold time of every pad held on the loop page has passed. A long press may delete
    // pads, so the search starts again after each.
    void firePendingLongPresses()
    {
        auto* loop = dynamic_cast<LoopMenu*> (pages.getPage (Page::loop));
        for (bool fired = loop != nullptr; fired;)
        {
            fired = false;
            auto& pads = loop->getPadList();
            for (int t = 0; t < pads.getNumTrackPads() && ! fired; ++t)
            {
                if (pads.getTrackPad (t).isPressPending())
                {
                    pads.getTrackPad (t).holdTimeElapsed();
                    fired = true;
                }
                for (int c = 0; ! fired && c < pads.getNumClipPads (t); ++c)
                {
                    if (pads.getClipPad (t, c).isPressPending())
                    {
                        pads.getClipPad (t, c).holdTimeElapsed();
                        fired = true;
                    }
                }
            }
        }
    }

    // The tree as it was before the input, written through its listeners. What the surface
    // keeps of its own is put back first: a touch the settings page's slider remembers is let
    // go of on that page, and after ticks the transport is started and stopped so that the
    // blinks start their beats again. Then every property that differs, and the tracks.
    void restore()
    {
        if (settings != nullptr && settings->getSlider().isTouching())
        {
            root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (Page::settings), nullptr);
            remote.getChildWithName (ModelIds::SLIDER).setProperty (ModelIds::position, 0, nullptr);
        }
        if (std::exchange (ticked, false))
        {
            auto playhead = root.getChildWithName (ModelIds::PLAYHEAD);
            playhead.setProperty (ModelIds::play, true, nullptr);
            playhead.setProperty (ModelIds::play, false, nullptr);
        }
        restore (root, pristine);
        undoManager.clearUndoHistory();
        // Every knob turn of the next input is a new step.
        now += 1000000;
        if (input == nullptr)
            makeInput();
        stopTimers();
    }

    static void restore (juce::ValueTree live, const juce::ValueTree& before)
    {
        for (int i = live.getNumProperties(); --i >= 0;)
        {
            const auto name = live.getPropertyName (i);
            if (! before.hasProperty (name))
                live.removeProperty (name, nullptr);
        }
        for (int i = 0; i < before.getNumProperties(); ++i)
        {
            const auto name = before.getPropertyName (i);
            if (! live.hasProperty (name) || ! live[name].equalsWithSameType (before[name]))
                live.setProperty (name, before[name], nullptr);
        }

        bool sameChildren = live.getNumChildren() == before.getNumChildren();
        for (int i = 0; sameChildren && i < live.getNumChildren(); ++i)
            sameChildren = live.getChild (i).getType() == before.getChild (i).getType();

        if (! sameChildren)
        {
            live.removeAllChildren (nullptr);
            for (const auto& child : before)
                live.appendChild (child.createCopy(), nullptr);
            return;
        }
        for (int i = 0; i < live.getNumChildren(); ++i)
            restore (live.getChild (i), before.getChild (i));
    }

    juce::AudioDeviceManager& deviceManager;
    juce::ValueTree root { ModelDefaults::createRoot() };
    juce::ValueTree pristine;
    juce::ValueTree remote { root.getChildWithName (ModelIds::REMOTE) };
    juce::UndoManager undoManager;
    juce::uint32 now = 1000;
    MillisecondClock clock;
    // Before everything with a chore.
    ChoreTimer chores;
    std::unique_ptr<RemoteInput> input;
    std::unique_ptr<RemoteOutput> output;
    MenuButtonBar menuButtonBar;
    UndoRedoButton undoRedoButton;
    PageDispatcher pages;
    SettingsMenu* settings = nullptr;
    bool ticked = false;
};

// Runs the message loop until every call posted so far has run.
void runPostedCalls()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { done = true; });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

void setProjectValue (Surface& surface, std::uint8_t selector, std::int32_t value)
{
    auto& root = surface.root;
    auto& undoManager = surface.undoManager;
    auto keyboard = root.getChildWithName (ModelIds::KEYBOARD);
    auto playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    auto remote = root.getChildWithName (ModelIds::REMOTE);
    auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    const auto index = (int) ((std::uint32_t) value % 61u);
    const auto colour = juce::VariantConverter<juce::Colour>::toVar (juce::Colour ((juce::uint32) value));

    switch (selector % 20)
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
        case 15: playhead.getChildWithName (ModelIds::TIME_SIG).setProperty (ModelIds::denominator, value, nullptr); break;
        case 16:
            // Time passes: knob turns stop joining, the scale display ends, held pads reach their
            // long press, the settings page blinks on the free-running count.
            surface.now += (std::uint32_t) value % 5000u;
            playhead.setProperty (ModelIds::ticksFreerun, (double) (value >> 8), nullptr);
            if ((std::uint32_t) value % 5000u >= 1000u)
                surface.firePendingLongPresses();
            surface.tick();
            break;
        case 17:
            // The controller plugged in again: a new connection, a new dump.
            surface.output = std::make_unique<RemoteOutput> (root, surface.deviceManager);
            surface.stopTimers();
            break;
        case 18:
        {
            // A track of the macro plugin, armed, with or without a preset.
            auto track = ModelDefaults::createTrack ((value & 1) != 0 ? "Surge XT" : "Trelin Test Synth", "VST3");
            track.setProperty (ModelIds::arm, (value & 2) != 0, nullptr);
            track.setProperty (ModelIds::presetName, (value & 4) != 0 ? "Pad" : "", nullptr);
            track.getChildWithName (ModelIds::MACRO_LIST).getChild ((value >> 3) & 3).setProperty (ModelIds::value, value >> 5, nullptr);
            if ((value & 8) != 0)
                track.getChildWithName (ModelIds::CLIP_LIST).appendChild (juce::ValueTree (ModelIds::CLIP), nullptr);
            trackList.appendChild (track, &undoManager);
            break;
        }
        default:
            keyboard.setProperty ((value & 1) != 0 ? ModelIds::mode : ModelIds::octave, value >> 1, nullptr);
            keyboard.setProperty (ModelIds::transpose, value >> 4, nullptr);
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // Never destroyed: at exit the framework's own statics are gone before these would be.
    static Environment& environment = *new Environment();
    static Surface& surface = *new Surface (environment.deviceManager);

    size_t pos = 0;
    while (pos < size)
    {
        const auto tag = data[pos++];

        if (tag == 0xfd)
        {
            surface.input.reset();
            continue;
        }

        // Messages posted so far are handled before anything else happens.
        if (tag >= 0xfe)
        {
            runPostedCalls();
            surface.stopTimers();
        }

        if (tag == 0xfe)
        {
            surface.tick();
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
            setProjectValue (surface, selector, value);
        }
        else
        {
            const auto n = std::min<size_t> (tag, size - pos);
            if (n > 0 && surface.input != nullptr)
                surface.input->handleIncomingMidiMessage (nullptr, juce::MidiMessage (data + pos, (int) n));
            pos += n;
        }
    }

    runPostedCalls();
    surface.restore();
    environment.ports->getSender().waitUntilDelivered();
    return 0;
}
