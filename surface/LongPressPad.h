// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"
#include "surface/PadBinding.h"

#include <juce_data_structures/juce_data_structures.h>

// A pad object with a short and a long action. A release within one second does the short
// action (a toggle, without undo); holding for one second begins a new undo transaction, lets
// go of the pad (so the release that follows does nothing) and does the long action instead
// (deleting the pad's node). Message thread only.
class LongPressPad : public PadBinding
{
public:
    static constexpr int holdMs = 1000;
    // The hold time in ticks of the project's chores.
    static constexpr int holdTicks = holdMs / ChoreTimer::periodMs;

    ~LongPressPad() override = default;

    // The hold time has passed: while the press is still pending, the long action. The
    // chore runs it the given number of ticks after a press.
    void holdTimeElapsed();

    bool isPressPending() const noexcept { return pressPending; }
    // Whether the hold time is being counted.
    bool isHoldRunning() const noexcept { return hold.isRunning(); }

protected:
    LongPressPad (juce::ValueTree modelNode, juce::UndoManager& undoManager, ChoreTimer& chores);

    void padDownChanged (bool pressed) override;
    void detached() override { cancelPress(); }
    // Forgets a pending press.
    void cancelPress();

    virtual void shortPress() = 0;
    // Called in a new undo transaction, after the pad has been let go of. It may destroy this
    // object (its node's removal does).
    virtual void longPress() = 0;

    // A long action: stops the node (play, launch and launchFromRemote false, without undo)
    // and removes it from its parent through the undo manager. Destroys this object.
    void stopAndRemoveNode();

    juce::UndoManager& undoManager;

private:
    bool pressPending = false;
    ChoreTimer::Chore hold;

    JUCE_DECLARE_NON_COPYABLE (LongPressPad)
};
