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
    TestPad (juce::UndoManager& um) : LongPressPad (juce::ValueTree (ModelIds::TRACK), um) {}

    using LongPressPad::cancelPress;
    using LongPressPad::padDownChanged;

    juce::Colour padColour() override { return {}; }
    bool showsProperty (const juce::Identifier&) const override { return false; }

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

enum class Event
{
    press,
    release,
    holdTimeElapsed,
    cancel
};
} // namespace

TEST (LongPressPad, ShortAndLongPresses)
{
    struct Case
    {
        const char* what;
        std::vector<Event> events;
        int shorts, longs;
    };

    const Case cases[] {
        { "released before the hold time", { Event::press, Event::release }, 1, 0 },
        { "held for the hold time, then released", { Event::press, Event::holdTimeElapsed, Event::release }, 0, 1 },
        { "a release without a press", { Event::release }, 0, 0 },
        { "a timer without a press", { Event::holdTimeElapsed }, 0, 0 },
        { "cancelled while pending", { Event::press, Event::cancel, Event::release, Event::holdTimeElapsed }, 0, 0 },
        { "two short presses", { Event::press, Event::release, Event::press, Event::release }, 2, 0 },
        { "long, then short", { Event::press, Event::holdTimeElapsed, Event::release, Event::press, Event::release }, 1, 1 },
    };

    for (const auto& c : cases)
    {
        juce::UndoManager undoManager;
        TestPad pad (undoManager);
        for (auto e : c.events)
        {
            switch (e)
            {
                case Event::press: pad.padDownChanged (true); break;
                case Event::release: pad.padDownChanged (false); break;
                case Event::holdTimeElapsed: pad.timerCallback(); break;
                case Event::cancel: pad.cancelPress(); break;
            }
        }
        EXPECT_EQ (pad.shorts, c.shorts) << c.what;
        EXPECT_EQ (pad.longs, c.longs) << c.what;
    }
}

TEST (LongPressPad, APressStartsTheOneSecondTimerAndAReleaseStopsIt)
{
    juce::UndoManager undoManager;
    TestPad pad (undoManager);
    pad.padDownChanged (true);
    EXPECT_EQ (pad.getTimerInterval(), 1000);
    EXPECT_TRUE (pad.isPressPending());
    pad.padDownChanged (false);
    EXPECT_FALSE (pad.isTimerRunning());
    EXPECT_FALSE (pad.isPressPending());
}

TEST (LongPressPad, TheLongActionIsOneUndoStepOfItsOwn)
{
    juce::UndoManager undoManager;
    auto list = juce::ValueTree (ModelIds::TRACK_LIST);
    auto track = juce::ValueTree (ModelIds::TRACK);
    list.appendChild (track, nullptr);

    undoManager.beginNewTransaction();
    list.setProperty (ModelIds::gain, 3.0, &undoManager);

    TestPad pad (undoManager);
    pad.onLong = [&] { list.removeChild (track, &undoManager); };
    pad.padDownChanged (true);
    pad.timerCallback();
    ASSERT_EQ (list.getNumChildren(), 0);

    undoManager.undo();
    EXPECT_EQ (list.getNumChildren(), 1);
    EXPECT_EQ ((double) list[ModelIds::gain], 3.0);
}

TEST (LongPressPad, TheLongActionMayDestroyThePad)
{
    juce::UndoManager undoManager;
    auto pad = std::make_unique<TestPad> (undoManager);
    pad->onLong = [&] { pad.reset(); };
    pad->padDownChanged (true);
    pad->timerCallback();
    EXPECT_EQ (pad, nullptr);
}
