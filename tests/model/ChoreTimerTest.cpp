// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ChoreTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The three chores run at cadence 1, 2 and 1, and the expected log traces it tick by tick. Tick 1
// gives "ac", tick 2 "abc", tick 3 "ac" and tick 4 "abc". A chore started with n runs on every nth
// tick counted from its start.
TEST (ChoreTimer, RunsRunningChoresInRegistrationOrderAtTheirOwnCadence)
{
    ChoreTimer timer;
    std::string log;
    ChoreTimer::Chore a (timer, [&] { log += 'a'; });
    ChoreTimer::Chore b (timer, [&] { log += 'b'; });
    ChoreTimer::Chore c (timer, [&] { log += 'c'; });
    EXPECT_FALSE (timer.isTicking()) << "registered chores start stopped";

    // Started in another order than registered: the tick keeps the registration order.
    c.start();
    // With cadence 2, b is skipped on the first tick after it starts and runs on the second and
    // fourth.
    b.start (2);
    a.start();
    EXPECT_TRUE (timer.isTicking());
    for (int i = 0; i < 4; ++i)
    {
        timer.tick();
        log += '|';
    }
    EXPECT_EQ (log, "ac|abc|ac|abc|");

    log.clear();
    a.stop();
    c.stop();
    // a and c are stopped, but b still runs, so the timer keeps ticking.
    EXPECT_TRUE (timer.isTicking());
    // Restarting with 3 resets b's count, so only the third of the next three ticks runs it, which
    // leaves a single "b" in the log.
    b.start (3); // a restart counts afresh
    for (int i = 0; i < 3; ++i)
        timer.tick();
    EXPECT_EQ (log, "b");
    b.stop();
    EXPECT_FALSE (timer.isTicking()) << "no chore runs: the timer stops";
    // With every chore stopped, a tick runs nothing and the log stays "b".
    timer.tick();
    EXPECT_EQ (log, "b");
}

// The first tick runs first, self and later in registration order. first destroys later before
// later's turn, so 'L' never appears. self destroys itself while it runs. The chore that first
// adds and starts still runs at the end of that same tick.
TEST (ChoreTimer, ChoresMayComeAndGoWhileATickRuns)
{
    ChoreTimer timer;
    std::string log;
    std::unique_ptr<ChoreTimer::Chore> later, added;
    std::unique_ptr<ChoreTimer::Chore> self;

    ChoreTimer::Chore first (timer, [&] {
        log += '1';
        later.reset();  // a chore further on goes
        if (added == nullptr)
        {
            added = std::make_unique<ChoreTimer::Chore> (timer, [&] { log += '+'; });
            added->start();
        }
    });
    self = std::make_unique<ChoreTimer::Chore> (timer, [&] {
        log += 's';
        self.reset(); // destroys its own registration
    });
    later = std::make_unique<ChoreTimer::Chore> (timer, [&] { log += 'L'; });
    first.start();
    self->start();
    later->start();

    timer.tick();
    EXPECT_EQ (log, "1s+") << "the removed chore never ran; the added one ran in the same tick";
    EXPECT_EQ (self, nullptr);
    // On the second tick self and later are gone, and added already exists, so first makes no new
    // chore; the tick adds "1+".
    timer.tick();
    EXPECT_EQ (log, "1s+1+");

    added.reset();
    first.stop();
    EXPECT_FALSE (timer.isTicking());
}

TEST (ChoreTimer, TheRealTimerTicksOnTheMessageThread)
{
    ChoreTimer timer;
    int runs = 0;
    ChoreTimer::Chore chore (timer, [&] { ++runs; });
    chore.start();

    // The deadline of 5000 ms bounds the wait so a timer that never fires fails the check instead
    // of hanging. The loop pumps the message loop in 5 ms slices until the chore has run twice.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (runs < 2 && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_GE (runs, 2);
}

TEST (ChoreTimer, AChoreMayOutliveItsTimerAndIsThenStoppedForGood)
{
    // As a project's controller surface, destroyed after the engine that owns the timer.
    auto timer = std::make_unique<ChoreTimer>();
    int runs = 0;
    ChoreTimer::Chore orphan (*timer, [&] { ++runs; });
    orphan.start();
    timer->tick();
    // Destroying the timer while the chore lives stops the chore. Later start() calls have no
    // effect, stop() is still allowed, and the single run from the manual tick is all that counts.
    timer.reset();

    EXPECT_FALSE (orphan.isRunning());
    orphan.start();
    EXPECT_FALSE (orphan.isRunning());
    orphan.stop();
    EXPECT_EQ (runs, 1);
}
