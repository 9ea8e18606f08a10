// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChoreTimer.h"

#include <algorithm>

ChoreTimer::~ChoreTimer()
{
    stopTimer();
    for (auto* chore : chores)
    {
        if (chore != nullptr)
        {
            chore->timer = nullptr;
            chore->running = false;
        }
    }
}

void ChoreTimer::add (Chore& chore)
{
    JUCE_ASSERT_MESSAGE_THREAD
    chores.push_back (&chore);
}

void ChoreTimer::remove (Chore& chore)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto it = std::find (chores.begin(), chores.end(), &chore);
    jassert (it != chores.end());
    if (it == chores.end())
        return;

    if (ticking)
    {
        // The tick is walking the slots: leave a gap and close it when the tick ends.
        *it = nullptr;
        hasEmptySlots = true;
    }
    else
    {
        chores.erase (it);
    }
}

void ChoreTimer::runningChanged (bool nowRunning)
{
    numRunning += nowRunning ? 1 : -1;

    if (numRunning > 0 && ! isTimerRunning())
        startTimer (periodMs);
    else if (numRunning == 0)
        stopTimer();
}

void ChoreTimer::tick()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A chore whose work pumps the message loop could come back here: the outer tick goes on.
    if (ticking)
        return;

    ticking = true;

    // By index, re-reading the size: a chore may register others (the vector may reallocate)
    // or destroy any of them.
    for (std::size_t i = 0; i < chores.size(); ++i)
    {
        auto* chore = chores[i];
        if (chore == nullptr || ! chore->running || --chore->ticksLeft > 0)
            continue;
        chore->ticksLeft = chore->everyTicks;
        // A copy: the work may destroy its own chore.
        const auto work = chore->work;
        work();
    }

    ticking = false;

    if (hasEmptySlots)
    {
        hasEmptySlots = false;
        chores.erase (std::remove (chores.begin(), chores.end(), nullptr), chores.end());
    }
}

ChoreTimer::Chore::Chore (ChoreTimer& t, std::function<void()> w)
    : timer (&t), work (std::move (w))
{
    timer->add (*this);
}

ChoreTimer::Chore::~Chore()
{
    stop();
    if (timer != nullptr)
        timer->remove (*this);
}

void ChoreTimer::Chore::start (int ticks)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (ticks >= 1);
    everyTicks = std::max (1, ticks);
    ticksLeft = everyTicks;
    if (running || timer == nullptr)
        return;
    running = true;
    timer->runningChanged (true);
}

void ChoreTimer::Chore::stop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! running)
        return;
    running = false;
    timer->runningChanged (false);
}
