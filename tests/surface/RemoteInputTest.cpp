// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/ControllerEmulator.h"
#include "surface/RemoteDialogue.h"
#include "surface/RemoteInput.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Counts the property changes heard on one node.
struct ChangeCounter : public juce::ValueTree::Listener
{
    // Listens from construction until destruction, so only writes made while the counter exists
    // are counted.
    explicit ChangeCounter (juce::ValueTree n) : node (n) { node.addListener (this); }
    ~ChangeCounter() override { node.removeListener (this); }

    // A ValueTree listener also hears property changes of the node's descendants; comparing with
    // node keeps the count to this node alone, and only changes of the watched property count.
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        if (changed == node && property == watched)
            ++count;
    }

    juce::ValueTree node;
    // Defaults to down, the property RemoteInput writes for pads and buttons.
    juce::Identifier watched { ModelIds::down };
    int count = 0;
};

// Each test gets a fresh emulated controller, device manager and default tree, with a RemoteInput
// writing into its remote subtree.
struct RemoteInputTest : public ::testing::Test
{
    ControllerEmulator controller;
    juce::AudioDeviceManager deviceManager;
    juce::ValueTree root { ModelDefaults::createRoot() };
    juce::ValueTree remote { root.getChildWithName (ModelIds::REMOTE) };
    std::unique_ptr<RemoteInput> input;

    RemoteInputTest()
    {
        // Forwarding is set up before the RemoteInput is built, so the input's own device manager
        // hears the emulated port changes from its first notification on.
        controller.forwardChangesTo (deviceManager);
        input = std::make_unique<RemoteInput> (remote, deviceManager);
    }

    // What the root processor does, and the notification that follows.
    void connect()
    {
        controller.connect();
        // Lets the notification posted by connecting run before the test looks at the input.
        ControllerEmulator::settle();
    }

    juce::ValueTree pad (int i) { return remote.getChildWithName (ModelIds::PAD_LIST).getChild (i); }
    juce::ValueTree button (int i) { return remote.getChildWithName (ModelIds::BUTTON_LIST).getChild (i); }
    juce::ValueTree knob (int i) { return remote.getChildWithName (ModelIds::KNOB_LIST).getChild (i); }
    juce::ValueTree slider() { return remote.getChildWithName (ModelIds::SLIDER); }
};
} // namespace

// Attaching happens only on a device-manager notification that finds the controller's input
// enabled; before that, even a notification while the port is only listed leaves a press unheard.
TEST_F (RemoteInputTest, AttachesAtTheNotificationThatFindsTheControllersInputEnabled)
{
    ControllerEmulator::settle();
    EXPECT_FALSE (input->isAttached());

    // Listed but not enabled yet.
    deviceManager.sendChangeMessage();
    ControllerEmulator::settle();
    EXPECT_FALSE (input->isAttached());
    controller.pressPad (3);
    EXPECT_FALSE ((bool) pad (3)[ModelIds::down]);

    connect();
    EXPECT_TRUE (input->isAttached());
    // Exactly one registration on the controller's input, so each message reaches the input once.
    EXPECT_EQ (controller.ports().numRegistrations (controller.inputIdentifier(), input.get()), 1);

    controller.pressPad (3);
    EXPECT_TRUE ((bool) pad (3)[ModelIds::down]);

    // Further notifications change nothing.
    deviceManager.sendChangeMessage();
    ControllerEmulator::settle();
    // A later notification while attached leaves the count at 1 instead of registering again.
    EXPECT_EQ (controller.ports().numRegistrations (controller.inputIdentifier(), input.get()), 1);
}

// Even with the controller's input enabled, a call from another broadcaster does not attach.
TEST_F (RemoteInputTest, OnlyTheDeviceManagersNotificationsCount)
{
    controller.ports().setInputEnabled (controller.inputIdentifier(), true);
    juce::ChangeBroadcaster other;
    input->changeListenerCallback (&other);
    EXPECT_FALSE (input->isAttached());
}

// An enabled input under a name other than the controller's is not attached to.
TEST_F (RemoteInputTest, AnInputOfAnotherNameIsNotTheController)
{
    const auto other = controller.ports().plugInput ("Trelin 2");
    controller.ports().setInputEnabled (other, true);
    input->changeListenerCallback (&deviceManager);
    EXPECT_FALSE (input->isAttached());
}

// Any nonzero pressed byte means down and zero means up, for pads and buttons alike; the tree is
// notified only when down actually flips.
TEST_F (RemoteInputTest, PadAndButtonDownFollowThePressedByteAndNotifyOnlyOnAChange)
{
    connect();
    ChangeCounter padChanges (pad (7)), buttonChanges (button (13));

    struct Step
    {
        int pressed;
        bool down;
        int notifications;
    };

    // Traced: 0x7f presses (count 1); 0x01 keeps it down, so the count stays 1; the first 0x00
    // releases (2); the second 0x00 changes nothing (2); 0x40 presses again (3).
    const Step steps[] { { 0x7f, true, 1 }, { 0x01, true, 1 }, { 0x00, false, 2 }, { 0x00, false, 2 }, { 0x40, true, 3 } };

    for (const auto& s : steps)
    {
        controller.pressPad (7, s.pressed);
        EXPECT_EQ ((bool) pad (7)[ModelIds::down], s.down) << "pressed byte " << s.pressed;
        EXPECT_EQ (padChanges.count, s.notifications) << "pressed byte " << s.pressed;

        // The button goes as a raw frame with command 0x08, its index and the same pressed byte.
        controller.sendBytes (ControllerEmulator::frame (0x08, { 13, (std::uint8_t) s.pressed }));
        EXPECT_EQ ((bool) button (13)[ModelIds::down], s.down) << "pressed byte " << s.pressed;
        EXPECT_EQ (buttonChanges.count, s.notifications) << "pressed byte " << s.pressed;
    }
}

// Knob steps are added to value and left there for a page to consume: +3 then -5 gives -2, an
// untouched knob stays 0, and two turns of 127 give 254, so value is not kept to a data byte's
// range.
TEST_F (RemoteInputTest, KnobStepsAccumulateUntilAPageAppliesThem)
{
    connect();
    controller.turnKnob (1, 3);
    controller.turnKnob (1, -5);
    EXPECT_EQ ((int) knob (1)[ModelIds::value], -2);
    EXPECT_EQ ((int) knob (0)[ModelIds::value], 0);

    controller.turnKnob (3, 127);
    controller.turnKnob (3, 127);
    EXPECT_EQ ((int) knob (3)[ModelIds::value], 254);
}

// Adding 5 to INT_MAX - 1 stops at INT_MAX, and subtracting 5 from INT_MIN + 1 stops at INT_MIN,
// instead of wrapping round.
TEST_F (RemoteInputTest, AccumulatedStepsSaturateInsteadOfOverflowing)
{
    connect();
    knob (0).setProperty (ModelIds::value, std::numeric_limits<int>::max() - 1, nullptr);
    controller.turnKnob (0, 5);
    EXPECT_EQ ((int) knob (0)[ModelIds::value], std::numeric_limits<int>::max());

    knob (0).setProperty (ModelIds::value, std::numeric_limits<int>::min() + 1, nullptr);
    controller.turnKnob (0, -5);
    EXPECT_EQ ((int) knob (0)[ModelIds::value], std::numeric_limits<int>::min());
}

TEST_F (RemoteInputTest, SliderPositionIsWritten)
{
    connect();
    controller.moveSlider (100);
    EXPECT_EQ ((int) slider()[ModelIds::position], 100);
    controller.moveSlider (0);
    EXPECT_EQ ((int) slider()[ModelIds::position], 0);
}

TEST_F (RemoteInputTest, MalformedMessagesAndNotesChangeNothing)
{
    connect();
    // A deep copy taken first and compared with isEquivalentTo catches a change anywhere in the
    // remote subtree.
    const auto before = remote.createCopy();
    const auto id = RemoteDialogue::manufacturerId;

    const std::vector<std::vector<std::uint8_t>> messages {
        { 0xf0, id[0], id[1], id[2], 0x06, 0xf7 },              // no data bytes
        { 0xf0, id[0], id[1], id[2], 0x06, 0x05, 0xf7 },        // too short
        { 0xf0, id[0], id[1], id[2], 0x06, 0x05, 0x7f },        // missing F7
        { 0xf0, 0x7d, 0x00, 0x00, 0x06, 0x05, 0x7f, 0xf7 },     // another manufacturer
        { 0xf0, id[0], id[1], id[2], 0x0e, 0x05, 0x7f, 0xf7 },  // unknown command
        { 0xf0, id[0], id[1], id[2], 0x06, 61, 0x7f, 0xf7 },    // pad 61
        { 0xf0, id[0], id[1], id[2], 0x0b, 4, 0x01, 0xf7 },     // knob 4
        { 0xf0, id[0], id[1], id[2], 0x08, 14, 0x7f, 0xf7 },    // button 14
        { 0xf0, id[0], id[1], id[2], 0x0d, 0xf7 },              // slider without position
    };

    for (const auto& m : messages)
        controller.sendBytes (m);

    // Note messages from the controller are no dialogue commands and must not touch the tree
    // either.
    controller.noteOn (60, 100);
    controller.noteOff (60);

    EXPECT_TRUE (remote.isEquivalentTo (before));

    // A message with more data bytes than its command needs is handled.
    controller.sendBytes ({ 0xf0, id[0], id[1], id[2], 0x06, 5, 0x7f, 0, 0xf7 });
    EXPECT_TRUE ((bool) remote.getChildWithName (ModelIds::PAD_LIST).getChild (5)[ModelIds::down]);
}

// An unplug followed by a notification detaches; plugged back in, the input attaches to the port's
// new identifier with one registration and none on the old, and a single knob step then gives 1,
// not 2.
TEST_F (RemoteInputTest, UnpluggedAndPluggedBackEveryMessageIsHandledOnce)
{
    connect();
    ASSERT_TRUE (input->isAttached());
    const auto oldInput = controller.inputIdentifier();

    controller.unplug();
    deviceManager.sendChangeMessage();
    ControllerEmulator::settle();
    EXPECT_FALSE (input->isAttached());

    controller.plugIn();
    connect();
    ASSERT_TRUE (input->isAttached());
    EXPECT_EQ (controller.ports().numRegistrations (controller.inputIdentifier(), input.get()), 1);
    EXPECT_EQ (controller.ports().numRegistrations (oldInput, input.get()), 0);

    controller.turnKnob (2, 1);
    EXPECT_EQ ((int) knob (2)[ModelIds::value], 1);
}

// Without a notification between unplug and plug-in, the old identifier is stale at the next
// notification; the input must drop it and register once on the new one.
TEST_F (RemoteInputTest, PluggedBackBetweenTwoNotificationsItMovesToTheNewPort)
{
    connect();
    const auto oldInput = controller.inputIdentifier();

    // No notification in between: the next one finds the port under a new identifier.
    controller.unplug();
    controller.plugIn();
    connect();

    EXPECT_TRUE (input->isAttached());
    EXPECT_EQ (controller.ports().numRegistrations (controller.inputIdentifier(), input.get()), 1);
    EXPECT_EQ (controller.ports().numRegistrations (oldInput, input.get()), 0);
    controller.turnKnob (2, 1);
    EXPECT_EQ ((int) knob (2)[ModelIds::value], 1);
}

// The raw pointer serves only as the key the emulated ports count registrations by, after the
// object is gone.
TEST_F (RemoteInputTest, DestructionRemovesTheRegistration)
{
    connect();
    auto* raw = input.get();
    input.reset();
    EXPECT_EQ (controller.ports().numRegistrations (controller.inputIdentifier(), raw), 0);
}

// The frame passed is 8 bytes: 0xf0, three ID bytes, command 0x06, pad 4 and 0x7f, then 0xf7.
TEST_F (RemoteInputTest, AMessagePostedBeforeAProjectSwitchReachesNeitherInput)
{
    connect();

    // The MIDI thread posts the press; before it runs, the project switches: a new input on
    // a new tree is built and the old one destroyed.
    controller.deliver ({ juce::MidiMessage (ControllerEmulator::frame (0x06, { 4, 0x7f }).data(), 8) });

    auto newRoot = ModelDefaults::createRoot();
    auto newRemote = newRoot.getChildWithName (ModelIds::REMOTE);
    auto successor = std::make_unique<RemoteInput> (newRemote, deviceManager);
    input.reset();

    // Running the posted message after the swap must write to neither tree: the old input is
    // destroyed and the successor has not attached yet.
    ControllerEmulator::settle();
    EXPECT_FALSE ((bool) pad (4)[ModelIds::down]);
    EXPECT_FALSE ((bool) newRemote.getChildWithName (ModelIds::PAD_LIST).getChild (4)[ModelIds::down]);

    // The successor attaches at the next notification and hears the controller from then on.
    deviceManager.sendChangeMessage();
    ControllerEmulator::settle();
    ASSERT_TRUE (successor->isAttached());
    controller.pressPad (4);
    EXPECT_TRUE ((bool) newRemote.getChildWithName (ModelIds::PAD_LIST).getChild (4)[ModelIds::down]);
}

// With no notification, the poll in timerCallback must find the port gone, detach and release what
// was held: menuFromRemote back to 0, the pad and button up, the slider at 0.
TEST_F (RemoteInputTest, UnpluggedItLetsGoAtItsPollAndReleasesEveryHeldControl)
{
    connect();
    root.setProperty (ModelIds::menuFromRemote, 3, nullptr);
    controller.pressButton (3);
    controller.pressPad (7);
    controller.moveSlider (40);
    ChangeCounter padWrites (pad (7)), buttonWrites (button (3));

    // No notification: the device manager says nothing when a MIDI port goes.
    controller.unplug();
    input->timerCallback();
    EXPECT_FALSE (input->isAttached());
    EXPECT_EQ ((int) root[ModelIds::menuFromRemote], 0);
    EXPECT_FALSE ((bool) pad (7)[ModelIds::down]);
    EXPECT_FALSE ((bool) button (3)[ModelIds::down]);
    EXPECT_EQ ((int) slider()[ModelIds::position], 0);
    // Exactly one write per control, so the release is made once.
    EXPECT_EQ (padWrites.count, 1);
    EXPECT_EQ (buttonWrites.count, 1);

    // A poll while the port is there changes nothing.
    controller.plugIn();
    connect();
    ASSERT_TRUE (input->isAttached());
    // While the port is present, a poll keeps the input attached.
    input->timerCallback();
    EXPECT_TRUE (input->isAttached());
}

// Attaching clears down on the held button and pad and sets menuFromRemote to 0, so the first
// press afterwards is a change the tree hears.
TEST_F (RemoteInputTest, AttachingReleasesWhatTheTreeStillHolds)
{
    // As a file saved with a button held, or a controller gone unnoticed between notifications.
    button (0).setProperty (ModelIds::down, true, nullptr);
    pad (12).setProperty (ModelIds::down, true, nullptr);
    root.setProperty (ModelIds::menuFromRemote, 1, nullptr);
    connect();
    ASSERT_TRUE (input->isAttached());
    EXPECT_FALSE ((bool) button (0)[ModelIds::down]);
    EXPECT_FALSE ((bool) pad (12)[ModelIds::down]);
    EXPECT_EQ ((int) root[ModelIds::menuFromRemote], 0);

    // The first press after it counts.
    controller.pressButton (0);
    EXPECT_TRUE ((bool) button (0)[ModelIds::down]);
}
