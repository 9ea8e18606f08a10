// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"

#include <vector>

// The 30 ms repaint of every level meter of one editor, a chore on the project's timer: each
// run repaints, once, the area of each meter whose levels changed since the last run. It runs
// only while a meter exists. Message thread only.
class MeterRepaintTicker
{
public:
    static constexpr int intervalMs = 30;
    static constexpr int everyTicks = intervalMs / ChoreTimer::periodMs;

    struct Meter
    {
        virtual ~Meter() = default;
        // Repaints what changed if anything did; returns whether it repainted.
        virtual bool repaintIfPending() = 0;
    };

    explicit MeterRepaintTicker (ChoreTimer& chores);

    void add (Meter& m);
    void remove (Meter& m);

    // One run, as the chore makes it; returns how many meters repainted.
    int tick();

    bool isRunning() const noexcept { return chore.isRunning(); }

private:
    std::vector<Meter*> meters;
    ChoreTimer::Chore chore;

    JUCE_DECLARE_NON_COPYABLE (MeterRepaintTicker)
};
