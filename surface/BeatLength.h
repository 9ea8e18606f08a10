// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/MusicalTime.h"

// The length of one beat of a time signature in ticks, for the blinking of the controller's
// lights: the note value of the denominator; any other denominator beats in quarter notes.
// Never 0.
inline double beatLengthTicks (const TimeSig& timeSig)
{
    int grid = 8;
    switch ((int) timeSig.denominator.get())
    {
        case 1:  grid = 6; break;
        case 2:  grid = 7; break;
        case 4:  grid = 8; break;
        case 8:  grid = 9; break;
        case 16: grid = 10; break;
        default: break;
    }
    const auto length = MusicalTime::gridLengthTicks (grid, timeSig);
    return length > 0.0 ? length : MusicalTime::ticksPerQuarterNote;
}
