// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockOffset.h"

#include <cmath>

int blockOffset (double tick, double blockStartTick, int numSamples, const MusicalTime::Tempo& tempo) noexcept
{
    if (numSamples <= 0)
        return 0;

    // std::round rounds halves away from zero.
    const auto samples = std::round (MusicalTime::ticksToSamples (tick - blockStartTick, tempo));

    // Written so that NaN (a damaged tick) also ends at the block start.
    if (! (samples > 0.0))
        return 0;

    if (samples >= static_cast<double> (numSamples))
        return numSamples - 1;

    return static_cast<int> (samples);
}
