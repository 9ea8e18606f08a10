// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/ControllerEmulator.h"
#include "surface/KnobTurn.h"
#include "surface/RemoteInput.h"

#include <gtest/gtest.h>

namespace
{
// A page's knob handler as the pages build them: it applies the knob's steps to one
// property, bounded, through the knob rule.
struct KnobHandler : public juce::ValueTree::Listener
{
    // The KnobTurn shares the undo manager that the edit goes through and reads time from the
    // given clock, so a test that sets the clock's source decides which turns are grouped.
    KnobHandler (juce::ValueTree knobNode, juce::ValueTree target, juce::Identifier property, int low, int high,
                 juce::UndoManager& undoManager, const MillisecondClock& clock)
        : knob (knobNode), node (target), edited (property), minimum (low), maximum (high), undo (undoManager), turn (undoManager, clock)
    {
        // Listening to the knob node drives every edit: each write of the knob's value, made by
        // the remote input, reaches valueTreePropertyChanged below.
        knob.tree.addListener (this);
    }

    // Detaching here matters because the tests build and drop handlers on the same knob node
    // within one test.
    ~KnobHandler() override { knob.tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        // Changes coming up from the knob node's children, and changes of any other property, are
        // ignored, so only writes of the knob's value count as turns.
        if (changed != knob.tree || property != ModelIds::value)
            return;

        // KnobTurn hands the callback a step count and names the undo transaction after the node
        // and property; the tests expect the knob's value back at 0 afterwards, and turns grouped
        // into steps by the one-second rule.
        turn.turned (knob, KnobTurn::transactionName (node, edited),
                     [this] (int steps)
                     {
                         // The steps are added to the current value and the sum is clamped to
                         // [minimum, maximum]: at bpm 120, a turn of 400 gives 520, which is
                         // stored as 300.
                         const int current = node[edited];
                         node.setProperty (edited, juce::jlimit (minimum, maximum, current + steps), &undo);
                     });
    }

    RemoteKnob knob;
    juce::ValueTree node;
    juce::Identifier edited;
    // Inclusive bounds for the edited property.
    int minimum, maximum;
    juce::UndoManager& undo;
    KnobTurn turn;
};

// Each test gets a fresh model root, undo history and emulated controller connected to the device
// manager, with time frozen at now until the test advances it.
struct KnobTurnTest : public ::testing::Test
{
    ControllerEmulator controller;
    juce::AudioDeviceManager deviceManager;
    juce::ValueTree root { ModelDefaults::createRoot() };
    juce::ValueTree remote { root.getChildWithName (ModelIds::REMOTE) };
    juce::ValueTree playhead { root.getChildWithName (ModelIds::PLAYHEAD) };
    juce::ValueTree keyboard { root.getChildWithName (ModelIds::KEYBOARD) };
    juce::UndoManager undoManager;
    // Milliseconds as the clock reports them; tests add to it to space turns apart.
    juce::uint32 now = 100000;
    MillisecondClock clock;
    // Declared after the trees and the device manager it takes, so it is built after them; it
    // writes the controller's knob steps into the REMOTE knob nodes, as the no-handler test shows
    // by reading the value 4.
    RemoteInput input { remote, deviceManager };

    KnobTurnTest()
    {
        // With the now member as the clock's source, no time passes between turns unless a test
        // adds to now.
        clock.setSource ([this] { return now; });
        controller.forwardChangesTo (deviceManager);
        controller.connect();
        ControllerEmulator::settle();
    }

    juce::ValueTree knob (int i) { return remote.getChildWithName (ModelIds::KNOB_LIST).getChild (i); }

    // Tempo on knob 0, bounded to 20..300; the default bpm is 120, the value the undo tests return
    // to.
    std::unique_ptr<KnobHandler> bpmOnKnob0()
    {
        return std::make_unique<KnobHandler> (knob (0), playhead, ModelIds::bpm, 20, 300, undoManager, clock);
    }

    int bpm() const { return playhead[ModelIds::bpm]; }
    juce::StringArray steps() const { return undoManager.getUndoDescriptions(); }
};
} // namespace

TEST_F (KnobTurnTest, TurnsWithinOneSecondJoinOneStepNamedAfterNodeAndProperty)
{
    auto handler = bpmOnKnob0();

    // 3 and then 2 steps 500 ms apart join one step (120 to 125); the step after 1500 ms more is a
    // second undo step, and two undos go back through 125 to 120.
    controller.turnKnob (0, 3);
    now += 500;
    controller.turnKnob (0, 2);

    EXPECT_EQ (bpm(), 125);
    EXPECT_EQ ((int) knob (0)[ModelIds::value], 0);
    EXPECT_EQ (steps(), juce::StringArray ({ "PLAYHEAD bpm" }));

    now += 1500;
    controller.turnKnob (0, 1);
    EXPECT_EQ (bpm(), 126);
    EXPECT_EQ (steps(), juce::StringArray ({ "PLAYHEAD bpm", "PLAYHEAD bpm" }));

    undoManager.undo();
    EXPECT_EQ (bpm(), 125);
    undoManager.undo();
    EXPECT_EQ (bpm(), 120);
}

TEST_F (KnobTurnTest, OneSecondIsTheLimit)
{
    struct Case
    {
        juce::uint32 pause;
        int expectedSteps;
    };

    // 999 and 1000 ms still join and 1001 splits, so the limit is inclusive; each case clears
    // history, builds a fresh handler and first moves the clock 5000 ms on, so the previous case's
    // turn cannot join.
    for (const Case c : { Case { 999, 1 }, Case { 1000, 1 }, Case { 1001, 2 } })
    {
        undoManager.clearUndoHistory();
        auto handler = bpmOnKnob0();
        now += 5000;
        controller.turnKnob (0, 1);
        now += c.pause;
        controller.turnKnob (0, 1);
        EXPECT_EQ (steps().size(), c.expectedSteps) << "pause " << c.pause;
    }
}

TEST_F (KnobTurnTest, AnotherKnobBetweenTurnsStartsANewStep)
{
    auto tempo = bpmOnKnob0();
    // Luminosity on knob 3, bounded to 5..100; 4 steps from its default give 24, so the default is
    // 20.
    KnobHandler luminosity (knob (3), keyboard, ModelIds::luminosity, 5, 100, undoManager, clock);

    controller.turnKnob (0, 1);
    now += 100;
    // A turn of knob 3 between two turns of knob 0, 100 ms apart each, splits them into three
    // steps.
    controller.turnKnob (3, 4);
    now += 100;
    controller.turnKnob (0, 1);

    EXPECT_EQ (steps(), juce::StringArray ({ "PLAYHEAD bpm", "KEYBOARD luminosity", "PLAYHEAD bpm" }));
    EXPECT_EQ (bpm(), 122);
    EXPECT_EQ ((int) keyboard[ModelIds::luminosity], 24);
}

TEST_F (KnobTurnTest, AnEditOfAnotherNameBetweenTurnsStartsANewStep)
{
    auto handler = bpmOnKnob0();
    controller.turnKnob (0, 1);

    // An edit under a transaction of its own comes in between, so the next turn of knob 0 does not
    // join the earlier one, and there are three undo steps.
    undoManager.beginNewTransaction();
    keyboard.setProperty (ModelIds::octave, 3, &undoManager);

    now += 100;
    controller.turnKnob (0, 1);
    EXPECT_EQ (steps().size(), 3);
}

TEST_F (KnobTurnTest, StepsTurnedWhileNoHandlerListensAreAppliedAtTheNextTurn)
{
    // No handler yet: the 4 steps stay in the knob node's value and bpm is untouched; the first
    // handled turn applies 4 + 1 = 5, giving 125, and clears the knob.
    controller.turnKnob (0, 4);
    EXPECT_EQ ((int) knob (0)[ModelIds::value], 4);
    EXPECT_EQ (bpm(), 120);

    auto handler = bpmOnKnob0();
    controller.turnKnob (0, 1);
    EXPECT_EQ (bpm(), 125);
    EXPECT_EQ ((int) knob (0)[ModelIds::value], 0);
    EXPECT_EQ (steps().size(), 1);
}

TEST_F (KnobTurnTest, BoundedTurnsStillClearTheKnob)
{
    auto handler = bpmOnKnob0();
    controller.turnKnob (0, 400);
    EXPECT_EQ (bpm(), 300);
    EXPECT_EQ ((int) knob (0)[ModelIds::value], 0);
}

TEST_F (KnobTurnTest, TransactionNamesFollowNodeAndProperty)
{
    auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    // Three tracks, each with a macro list, so the TRACK indices and MACRO children in the cases
    // exist.
    for (int i = 0; i < 3; ++i)
    {
        auto track = juce::ValueTree (ModelIds::TRACK);
        track.appendChild (ModelDefaults::createMacroList(), nullptr);
        trackList.appendChild (track, nullptr);
    }

    struct Case
    {
        juce::ValueTree node;
        juce::Identifier property;
        const char* expected;
    };

    // In these cases the name is the node's type, followed by the index under its parent for
    // TRACK, and then the property; for a macro's value it is the track and macro indices with no
    // property.
    const Case cases[] {
        { playhead, ModelIds::bpm, "PLAYHEAD bpm" },
        { keyboard, ModelIds::root, "KEYBOARD root" },
        { keyboard, ModelIds::scale, "KEYBOARD scale" },
        { keyboard, ModelIds::luminosity, "KEYBOARD luminosity" },
        { trackList, ModelIds::gain, "TRACK_LIST gain" },
        { trackList.getChild (0), ModelIds::gain, "TRACK 0 gain" },
        { trackList.getChild (2), ModelIds::pan, "TRACK 2 pan" },
        { trackList.getChild (1).getChildWithName (ModelIds::MACRO_LIST).getChild (2), ModelIds::value, "TRACK 1 MACRO 2" },
        { trackList.getChild (0).getChildWithName (ModelIds::MACRO_LIST).getChild (0), ModelIds::value, "TRACK 0 MACRO 0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KnobTurn::transactionName (c.node, c.property), juce::String (c.expected));
}

TEST_F (KnobTurnTest, TheClockDefaultsToTheSystemsCounter)
{
    // Without setSource the clock reads juce::Time::getMillisecondCounter: its read must not be
    // earlier than one taken just before it, nor more than a second later.
    MillisecondClock system;
    const auto before = juce::Time::getMillisecondCounter();
    const auto read = system.now();
    EXPECT_GE (read, before);
    EXPECT_LE (read - before, 1000u);
}
