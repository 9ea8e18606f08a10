// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterRepaintTicker.h"

#include <algorithm>

// The chore runs tick, but it is not started here; add starts it with the first meter.
MeterRepaintTicker::MeterRepaintTicker (ChoreTimer& chores) : chore (chores, [this] { tick(); }) {}

void MeterRepaintTicker::add (Meter& m)
{
    meters.push_back (&m);
    if (! chore.isRunning())
        chore.start (everyTicks);
}

void MeterRepaintTicker::remove (Meter& m)
{
    // Erases every entry of that meter; once none are left, the chore stops until the next add.
    meters.erase (std::remove (meters.begin(), meters.end(), &m), meters.end());
    if (meters.empty())
        chore.stop();
}

int MeterRepaintTicker::tick()
{
    int repainted = 0;
    // Each meter decides for itself whether it has anything to repaint.
    for (auto* m : meters)
        if (m->repaintIfPending())
            ++repainted;
    return repainted;
}
