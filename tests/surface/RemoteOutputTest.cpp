// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ColourConverter.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/ControllerEmulator.h"
#include "surface/RemoteOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using Message = ControllerEmulator::Message;

// Stores a colour the way VariantConverter writes it, as RemoteOutput would find it in a project
// tree.
juce::var colourVar (juce::uint32 argb) { return juce::VariantConverter<juce::Colour>::toVar (juce::Colour (argb)); }

// Page, buttons, knobs, slider zones, note numbers, note colours, luminosity, arpeggiator mode.
constexpr size_t keyboardPageDumpSize = 1 + 14 + 4 + 6 + 61 + 61 + 2;

// Each test starts with the controller connected, a default tree, and a RemoteOutput listening to
// the whole root.
struct RemoteOutputTest : public ::testing::Test
{
    ControllerEmulator controller;
    juce::AudioDeviceManager deviceManager;
    juce::ValueTree root { ModelDefaults::createRoot() };
    juce::ValueTree remote { root.getChildWithName (ModelIds::REMOTE) };
    juce::ValueTree keyboard { root.getChildWithName (ModelIds::KEYBOARD) };
    std::unique_ptr<RemoteOutput> output;

    RemoteOutputTest()
    {
        // The controller is connected before the output exists, so the first manual poll can find
        // it.
        controller.connect();
        output = std::make_unique<RemoteOutput> (root, deviceManager);
        // The tests poll by hand.
        output->stopTimer();
    }

    juce::ValueTree child (const juce::Identifier& list, int i) { return remote.getChildWithName (list).getChild (i); }
    juce::ValueTree note (int i) { return keyboard.getChildWithName (ModelIds::NOTE_LIST).getChild (i); }
};

// Compares only command and data of each message, position by position; differing counts fail at
// once.
bool sameMessages (const std::vector<Message>& a, const std::vector<Message>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].command != b[i].command || a[i].data != b[i].data)
            return false;
    return true;
}
} // namespace

// Each case writes one property and must produce exactly that one message, the dialogue being
// cleared before each. Colours again lose one bit per channel: 0xff713a82 gives 0x38, 0x1d, 0x41.
TEST_F (RemoteOutputTest, EveryWatchedChangeSendsItsMessage)
{
    struct Case
    {
        const char* what;
        std::function<void (RemoteOutputTest&)> change;
        Message expected;
    };

    const Case cases[] {
        { "page", [] (auto& t) { t.root.setProperty (ModelIds::menuFromRemote, 3, nullptr); }, { 0x00, { 3 } } },
        { "luminosity", [] (auto& t) { t.keyboard.setProperty (ModelIds::luminosity, 55, nullptr); }, { 0x01, { 55 } } },
        { "arpeggiator mode", [] (auto& t) { t.keyboard.setProperty (ModelIds::arpMode, 4, nullptr); }, { 0x02, { 4 } } },
        { "note colour", [] (auto& t) { t.note (60).setProperty (ModelIds::colour, colourVar (0xff713a82), nullptr); },
          { 0x03, { 60, 0x38, 0x1d, 0x41 } } },
        { "note number", [] (auto& t) { t.note (0).setProperty (ModelIds::noteNumber, 36, nullptr); }, { 0x04, { 0, 36 } } },
        { "pad colour", [] (auto& t) { t.child (ModelIds::PAD_LIST, 60).setProperty (ModelIds::colour, colourVar (0xff009949), nullptr); },
          { 0x05, { 60, 0x00, 0x4c, 0x24 } } },
        { "button colour", [] (auto& t) { t.child (ModelIds::BUTTON_LIST, 5).setProperty (ModelIds::colour, colourVar (0xffe15d29), nullptr); },
          { 0x07, { 5, 0x70, 0x2e, 0x14 } } },
        { "knob colour", [] (auto& t) { t.child (ModelIds::KNOB_LIST, 3).setProperty (ModelIds::colour, colourVar (0xff00a4da), nullptr); },
          { 0x09, { 3, 0x00, 0x52, 0x6d } } },
        { "slider-zone colour",
          [] (auto& t) { t.remote.getChildWithName (ModelIds::SLIDER).getChild (5).setProperty (ModelIds::colour, colourVar (0xffd2db2f), nullptr); },
          { 0x0c, { 5, 0x69, 0x6d, 0x17 } } },
    };

    for (const auto& c : cases)
    {
        controller.clearDialogue();
        c.change (*this);
        EXPECT_TRUE (sameMessages (controller.dialogue(), { c.expected })) << c.what;
    }

    // The emulator keeps what it was sent, so after all cases it holds each case's last value.
    EXPECT_EQ (controller.page(), 3);
    EXPECT_EQ (controller.luminosity(), 55);
    EXPECT_EQ (controller.arpMode(), 4);
    EXPECT_EQ (controller.noteNumber (0), 36);
    EXPECT_EQ (controller.buttonColour (5), ControllerEmulator::Rgb::of (juce::Colour (0xffe15d29)));
    EXPECT_EQ (controller.padColour (60), ControllerEmulator::Rgb::of (juce::Colour (0xff009949)));
}

// None of these writes may reach the controller: control states written by the input, the
// keyboard's root, menu as against menuFromRemote, the tempo, a colour on a node outside the
// controller's lists, and a write of an unchanged value, which a ValueTree does not notify.
TEST_F (RemoteOutputTest, StatesOfControlsAndOtherPropertiesAreNotSent)
{
    controller.clearDialogue();

    child (ModelIds::PAD_LIST, 0).setProperty (ModelIds::down, true, nullptr);
    child (ModelIds::BUTTON_LIST, 0).setProperty (ModelIds::down, true, nullptr);
    child (ModelIds::KNOB_LIST, 0).setProperty (ModelIds::value, 5, nullptr);
    remote.getChildWithName (ModelIds::SLIDER).setProperty (ModelIds::position, 64, nullptr);
    keyboard.setProperty (ModelIds::root, 3, nullptr);
    root.setProperty (ModelIds::menu, 2, nullptr);
    root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::bpm, 90, nullptr);
    // A colour of a node outside the controller's lists.
    root.getChildWithName (ModelIds::TRACK_LIST).setProperty (ModelIds::colour, colourVar (0xffffffff), nullptr);
    // An unchanged value notifies nobody.
    child (ModelIds::BUTTON_LIST, 0).setProperty (ModelIds::colour, child (ModelIds::BUTTON_LIST, 0)[ModelIds::colour], nullptr);

    EXPECT_TRUE (controller.dialogue().empty());
}

// Five writes give five messages, each clamped: luminosity 300 and then -1 ends at the minimum 5,
// arpeggiator mode 200 at 5, page 130 at 6, note number 255 at 127.
TEST_F (RemoteOutputTest, SettingsFromAFileAreSentWithinTheirRanges)
{
    controller.clearDialogue();
    keyboard.setProperty (ModelIds::luminosity, 300, nullptr);
    keyboard.setProperty (ModelIds::arpMode, 200, nullptr);
    root.setProperty (ModelIds::menuFromRemote, 130, nullptr);
    note (1).setProperty (ModelIds::noteNumber, 255, nullptr);
    keyboard.setProperty (ModelIds::luminosity, -1, nullptr);

    // The emulator fails the test on any byte of 128 or more; the values arrive clamped.
    EXPECT_EQ (controller.dialogue().size(), 5u);
    EXPECT_EQ (controller.luminosity(), 5);
    EXPECT_EQ (controller.arpMode(), 5);
    EXPECT_EQ (controller.page(), 6);
    EXPECT_EQ (controller.noteNumber (1), 127);
}

TEST_F (RemoteOutputTest, TheFirstPollThatFindsTheControllerSendsTheDumpOnce)
{
    child (ModelIds::BUTTON_LIST, 13).setProperty (ModelIds::colour, colourVar (0xffd9232a), nullptr);
    note (60).setProperty (ModelIds::noteNumber, 99, nullptr);
    note (0).setProperty (ModelIds::colour, colourVar (0xffffbf7f), nullptr);
    controller.clearDialogue();

    // Only a poll finds the controller: before timerCallback the output is not connected.
    EXPECT_FALSE (output->isConnected());
    output->timerCallback();
    EXPECT_TRUE (output->isConnected());

    // On the keyboard page: page, buttons, knobs, slider zones, note numbers, note colours,
    // luminosity and arpeggiator mode; the pads show the notes.
    const auto dump = controller.dialogue();
    // 149 = 1 page + 14 buttons + 4 knobs + 6 slider zones + 61 note numbers + 61 note colours +
    // luminosity + arpeggiator mode.
    ASSERT_EQ (dump.size(), keyboardPageDumpSize);
    EXPECT_TRUE (dump[0].command == 0x00 && dump[0].data == std::vector<std::uint8_t> { 0 });
    struct Run
    {
        int command, first, count;
    };
    // Each run gives a command, its first position in the dump and its length, and each message's
    // first data byte is its index: buttons 1 to 14, knobs 15 to 18, slider zones 19 to 24, note
    // numbers 25 to 85, note colours 86 to 146.
    const Run runs[] { { 0x07, 1, 14 }, { 0x09, 15, 4 }, { 0x0c, 19, 6 }, { 0x04, 25, 61 }, { 0x03, 86, 61 } };
    for (const auto& run : runs)
        for (int i = 0; i < run.count; ++i)
            EXPECT_TRUE (dump[(size_t) (run.first + i)].command == run.command && dump[(size_t) (run.first + i)].data[0] == i)
                << run.command << " " << i;
    EXPECT_EQ (dump[147].command, 0x01);
    EXPECT_EQ (dump[148].command, 0x02);

    EXPECT_EQ (controller.buttonColour (13), ControllerEmulator::Rgb::of (juce::Colour (0xffd9232a)));
    // An unset button colour arrives as the default juce::Colour, 0, 0, 0.
    EXPECT_EQ (controller.buttonColour (0), ControllerEmulator::Rgb::of (juce::Colour()));
    EXPECT_EQ (controller.noteNumber (60), 99);
    EXPECT_EQ (controller.noteColour (0), ControllerEmulator::Rgb::of (juce::Colour (0xffffbf7f)));
    EXPECT_EQ (controller.page(), 0);
    EXPECT_EQ (controller.luminosity(), 20);
    // On the keyboard page no pad colour is in the dump, so the emulator knows none.
    EXPECT_FALSE (controller.padColour (0).isKnown());

    controller.clearDialogue();
    // A second poll while still connected sends nothing more.
    output->timerCallback();
    EXPECT_TRUE (controller.dialogue().empty());
}

// With another port as default output, changes reach it as they happen, but the poll does not take
// it for the controller: no connection and no dump.
TEST_F (RemoteOutputTest, AnotherDefaultOutputGetsTheChangesButNoDump)
{
    auto& ports = controller.ports();
    const auto other = ports.plugOutput ("Other Synth");
    ports.setDefaultOutput (other);

    root.setProperty (ModelIds::menuFromRemote, 5, nullptr);
    output->timerCallback();
    EXPECT_FALSE (output->isConnected());

    // Waits for the sender to deliver before reading what reached the other port.
    ports.getSender().waitUntilDelivered();
    const auto sent = ports.sentTo (other);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (ControllerEmulator::frame (0x00, { 5 }),
               std::vector<std::uint8_t> (sent[0].getRawData(), sent[0].getRawData() + sent[0].getRawDataSize()));
    EXPECT_TRUE (controller.dialogue().empty());
}

// With no default output, the page change is dropped rather than queued; once connected, the
// poll's dump is all the controller gets.
TEST_F (RemoteOutputTest, WithoutDefaultOutputMessagesAreDroppedNotKept)
{
    controller.ports().setDefaultOutput ({});
    root.setProperty (ModelIds::menuFromRemote, 1, nullptr);
    output->timerCallback();
    EXPECT_FALSE (output->isConnected());

    controller.connect();
    output->timerCallback();
    EXPECT_TRUE (output->isConnected());
    // The dump came, the page change made while nothing listened did not: the page arrives
    // once, as the dump's first message.
    // Off the keyboard page, the dump also holds the pad colours.
    const auto dialogue = controller.dialogue();
    // 210 = 1 + 14 + 4 + 6 + 61 note numbers + 61 note colours + 61 pad colours + 2, since page 1
    // is not the keyboard page.
    ASSERT_EQ (dialogue.size(), 1u + 14u + 4u + 6u + 61u + 61u + 61u + 2u);
    EXPECT_EQ (std::count_if (dialogue.begin(), dialogue.end(), [] (const Message& m) { return m.command == 0x05; }), 61);
    EXPECT_EQ (dialogue[0].command, 0x00);
    // The page appears once, so the dropped change was not replayed after the dump.
    EXPECT_EQ (std::count_if (dialogue.begin(), dialogue.end(), [] (const Message& m) { return m.command == 0x00; }), 1);
    EXPECT_EQ (controller.page(), 1);
}

// Losing the default output lets the next poll disconnect; regaining it makes the poll after that
// send the whole dump again.
TEST_F (RemoteOutputTest, ConnectionLostAndRegainedSendsTheDumpAgain)
{
    output->timerCallback();
    controller.ports().setDefaultOutput ({});
    output->timerCallback();
    EXPECT_FALSE (output->isConnected());

    controller.connect();
    controller.clearDialogue();
    output->timerCallback();
    EXPECT_EQ (controller.dialogue().size(), keyboardPageDumpSize);
}

// The poll after unplugging and plugging in under a new port connects and sends the dump; a
// further poll adds nothing, so the dialogue stays at 149.
TEST_F (RemoteOutputTest, PluggedInAgainBetweenTwoPollsTheControllerGetsTheDump)
{
    output->timerCallback();
    // Out and back in under a new port, with no poll in between.
    controller.unplug();
    controller.plugIn();
    controller.connect();
    controller.clearDialogue();
    output->timerCallback();
    EXPECT_TRUE (output->isConnected());
    EXPECT_EQ (controller.dialogue().size(), keyboardPageDumpSize);
    output->timerCallback();
    EXPECT_EQ (controller.dialogue().size(), keyboardPageDumpSize) << "once";
}

// A successor on a fresh root sends its own dump at its first poll, bringing the controller from
// the old project's page 3 back to 0.
TEST_F (RemoteOutputTest, ASuccessorOnANewProjectSendsTheDumpAgain)
{
    output->timerCallback();
    // The old project left the controller on the loop page; the new project's page comes
    // with the dump.
    root.setProperty (ModelIds::menuFromRemote, 3, nullptr);
    ASSERT_EQ (controller.page(), 3);
    controller.clearDialogue();

    auto newRoot = ModelDefaults::createRoot();
    auto successor = std::make_unique<RemoteOutput> (newRoot, deviceManager);
    // The successor's timer is stopped too, so only the manual poll below runs.
    successor->stopTimer();
    output.reset();

    successor->timerCallback();
    EXPECT_EQ (controller.dialogue().size(), keyboardPageDumpSize);
    EXPECT_EQ (controller.page(), 0);

    // The old tree is no longer heard.
    controller.clearDialogue();
    // After the old output is destroyed, writes to the old tree send nothing.
    root.setProperty (ModelIds::menuFromRemote, 4, nullptr);
    EXPECT_TRUE (controller.dialogue().empty());
}

// A freshly built output runs its timer at pollIntervalMs, which is 500.
TEST_F (RemoteOutputTest, PollsEvery500Milliseconds)
{
    auto fresh = std::make_unique<RemoteOutput> (root, deviceManager);
    EXPECT_EQ (fresh->getTimerInterval(), RemoteOutput::pollIntervalMs);
    EXPECT_EQ (RemoteOutput::pollIntervalMs, 500);
}
