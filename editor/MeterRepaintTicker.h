// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// One 30 ms message-thread timer for every level meter: each tick repaints, once, the area of
// each meter whose levels changed since the last tick. Shared through a SharedResourcePointer;
// it runs only while a meter exists.
class MeterRepaintTicker : private juce::Timer
{
public:
    static constexpr int intervalMs = 30;

    struct Meter
    {
        virtual ~Meter() = default;
        // Repaints what changed if anything did; returns whether it repainted.
        virtual bool repaintIfPending() = 0;
    };

    MeterRepaintTicker() = default;
    ~MeterRepaintTicker() override { stopTimer(); }

    // Message thread.
    void add (Meter& m);
    void remove (Meter& m);

    // One tick, as the timer runs it; returns how many meters repainted.
    int tick();

private:
    void timerCallback() override { tick(); }

    std::vector<Meter*> meters;
};
