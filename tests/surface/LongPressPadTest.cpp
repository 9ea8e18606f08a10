// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/LongPressPad.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// A pad whose short action toggles a flag and whose long action removes a node, as the
// loop and scene pads do.
struct TestPad : public LongPressPad
{
    // Each pad gets its own new TRACK node, so the cases share no model state.
    TestPad (juce::UndoManager& um, ChoreTimer& chores) : LongPressPad (juce::ValueTree (ModelIds::TRACK), um, chores) {}

    using LongPressPad::cancelPress;
    using LongPressPad::padDownChanged;

    // Colour and property display are stubbed, which leaves only the press logic under test.
    juce::Colour padColour() override { return {}; }
    bool showsProperty (const juce::Identifier&) const override { return false; }

    // The counters record which action the base chose for each press.
    void shortPress() override { ++shorts; }
    void longPress() override
    {
        ++longs;
        // A copy: the action may destroy this pad and with it the member.
        if (auto action = onLong)
            action();
    }

    int shorts = 0, longs = 0;
    std::function<void()> onLong;
};

// Test steps: holdTimeElapsed pumps exactly holdTicks ticks, and almostHoldTime pumps one tick
// fewer.
enum class Event
{
    press,
    release,
    holdTimeElapsed,
    almostHoldTime,
    cancel
};

// Drives the timer by hand, so hold time passes only when a test pumps ticks.
void pump (ChoreTimer& chores, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        chores.tick();
}
} // namespace

TEST (LongPressPad, ShortAndLongPresses)
{
    struct Case
    {
        const char* what;
        std::vector<Event> events;
        int shorts, longs;
    };

    // A release one tick short of the hold time is a short press, and the ticks after it do
    // nothing; a second press restarts the count, so two runs of holdTicks - 1 ticks never make a
    // long press; a release, or ticks, with no press before them do nothing.
    const Case cases[] {
        { "released before the hold time", { Event::press, Event::release }, 1, 0 },
        { "held for the hold time, then released", { Event::press, Event::holdTimeElapsed, Event::release }, 0, 1 },
        { "released a tick before the hold time", { Event::press, Event::almostHoldTime, Event::release, Event::holdTimeElapsed }, 1, 0 },
        { "pressed again: the hold counts from the last press",
          { Event::press, Event::almostHoldTime, Event::press, Event::almostHoldTime, Event::release }, 1, 0 },
        { "a release without a press", { Event::release }, 0, 0 },
        { "a timer without a press", { Event::holdTimeElapsed }, 0, 0 },
        { "cancelled while pending", { Event::press, Event::cancel, Event::release, Event::holdTimeElapsed }, 0, 0 },
        { "two short presses", { Event::press, Event::release, Event::press, Event::release }, 2, 0 },
        { "long, then short", { Event::press, Event::holdTimeElapsed, Event::release, Event::press, Event::release }, 1, 1 },
    };

    for (const auto& c : cases)
    {
        // A fresh undo manager, timer and pad for each case, so no count or pending hold carries
        // over.
        juce::UndoManager undoManager;
        ChoreTimer chores;
        TestPad pad (undoManager, chores);
        for (auto e : c.events)
        {
            switch (e)
            {
                case Event::press: pad.padDownChanged (true); break;
                case Event::release: pad.padDownChanged (false); break;
                case Event::holdTimeElapsed: pump (chores, LongPressPad::holdTicks); break;
                case Event::almostHoldTime: pump (chores, LongPressPad::holdTicks - 1); break;
                case Event::cancel: pad.cancelPress(); break;
            }
        }
        EXPECT_EQ (pad.shorts, c.shorts) << c.what;
        EXPECT_EQ (pad.longs, c.longs) << c.what;
    }
}

TEST (LongPressPad, APressCountsOneSecondOfTicksAndAReleaseStopsThem)
{
    // holdTicks times the timer period is 1000 ms, so the hold time is one second.
    EXPECT_EQ (LongPressPad::holdTicks * ChoreTimer::periodMs, 1000);
    juce::UndoManager undoManager;
    ChoreTimer chores;
    TestPad pad (undoManager, chores);
    EXPECT_FALSE (chores.isTicking());
    // A press starts the timer ticking and leaves a press pending; the release stops both.
    pad.padDownChanged (true);
    EXPECT_TRUE (pad.isHoldRunning());
    EXPECT_TRUE (chores.isTicking());
    EXPECT_TRUE (pad.isPressPending());
    pad.padDownChanged (false);
    EXPECT_FALSE (pad.isHoldRunning());
    EXPECT_FALSE (chores.isTicking());
    EXPECT_FALSE (pad.isPressPending());
}

TEST (LongPressPad, TheLongActionIsOneUndoStepOfItsOwn)
{
    juce::UndoManager undoManager;
    auto list = juce::ValueTree (ModelIds::TRACK_LIST);
    auto track = juce::ValueTree (ModelIds::TRACK);
    list.appendChild (track, nullptr);

    // An earlier edit in its own transaction: after the long action removes the track, one undo
    // brings the track back while the gain stays 3.0, so the removal did not join the gain edit.
    undoManager.beginNewTransaction();
    list.setProperty (ModelIds::gain, 3.0, &undoManager);

    ChoreTimer chores;
    TestPad pad (undoManager, chores);
    pad.onLong = [&] { list.removeChild (track, &undoManager); };
    pad.padDownChanged (true);
    pump (chores, LongPressPad::holdTicks);
    ASSERT_EQ (list.getNumChildren(), 0);

    undoManager.undo();
    EXPECT_EQ (list.getNumChildren(), 1);
    EXPECT_EQ ((double) list[ModelIds::gain], 3.0);
}

TEST (LongPressPad, TheLongActionMayDestroyThePad)
{
    juce::UndoManager undoManager;
    ChoreTimer chores;
    auto pad = std::make_unique<TestPad> (undoManager, chores);
    // The long action resets the owning pointer and so destroys the pad during its own call;
    // afterwards the pointer must be null and the timer stopped.
    pad->onLong = [&] { pad.reset(); };
    pad->padDownChanged (true);
    pump (chores, LongPressPad::holdTicks);
    EXPECT_EQ (pad, nullptr);
    EXPECT_FALSE (chores.isTicking());
}
