// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

// One message-thread timer for a project's small periodic chores (copying audio-thread values
// into the tree, freeing what the audio thread has let go of, collecting takes, publishing
// meters): one timer wake-up every 10 ms instead of one per object.
//
// One per project, owned by the root processor and handed down to the objects that have
// chores, rather than one per process: a project's chores then run, and stop, with the project,
// and a test pumps exactly the chores of the engine it built (tick()), not those of whatever
// else the process holds.
//
// A tick runs every running chore once, in the order the chores were registered (their
// owners' order of construction), so a chore that hands work to another object's chore hands
// it over before that chore runs in the same tick. A chore may start, stop, register or
// destroy chores, itself included, while a tick runs. Message thread only.
class ChoreTimer : private juce::Timer
{
public:
    static constexpr int periodMs = 10;

    ChoreTimer() = default;
    ~ChoreTimer() override;

    // One registered chore, ended with its owner: a member of the object whose work it does.
    // Registered stopped; start() runs it every `everyTicks` ticks (the first run after that
    // many ticks) until stop(). A chore that outlives its timer (a project's controller surface
    // is destroyed after its successor is built, and so after the engine that owned the timer)
    // is stopped for good: start() and stop() then do nothing.
    class Chore
    {
    public:
        Chore (ChoreTimer& timer, std::function<void()> work);
        ~Chore();

        void start (int everyTicks = 1);
        void stop();
        bool isRunning() const noexcept { return running; }

    private:
        friend class ChoreTimer;

        ChoreTimer* timer; // null once the timer is gone
        std::function<void()> work;
        bool running = false;
        int everyTicks = 1;
        int ticksLeft = 1;

        JUCE_DECLARE_NON_COPYABLE (Chore)
    };

    // Runs the chores due, as the next timer tick would.
    void tick();

    // Whether the timer runs: exactly while a chore runs.
    bool isTicking() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override { tick(); }
    void add (Chore& chore);
    void remove (Chore& chore);
    void runningChanged (bool nowRunning);

    std::vector<Chore*> chores; // null slots while a tick runs
    int numRunning = 0;
    bool ticking = false;
    bool hasEmptySlots = false;

    JUCE_DECLARE_NON_COPYABLE (ChoreTimer)
};
