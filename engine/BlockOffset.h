// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MusicalTime.h"

// The sample position, inside the block now being rendered, of an event at `tick`.
// It is measured from the block's first tick: a position taken from tick 0 is only right
// while the tempo has never changed, because the samples already played were counted at
// the tempos of their own time. The result lies in [0, numSamples - 1]; a tick before the
// block start gives 0, and one that rounds to the block's end gives its last sample, so an
// event is never moved into the next block nor back to this block's start.
// Lock-free and allocation-free: it only loads the tempo's atomics.
int blockOffset (double tick, double blockStartTick, int numSamples, const MusicalTime::Tempo& tempo) noexcept;
