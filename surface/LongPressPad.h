// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// A controller pad with a short and a long action. A release within one second does the
// short action (a toggle, without undo); holding for one second begins a new undo
// transaction and does the long action instead (deleting the pad's node), and the release
// that follows does nothing. Page pad objects derive from it and report their PAD's press
// and release edges. Message thread only.
class LongPressPad : public juce::Timer
{
public:
    static constexpr int holdMs = 1000;

    ~LongPressPad() override = default;

    // The hold time has passed: while the press is still pending, the long action.
    void timerCallback() override;

    bool isPressPending() const noexcept { return pressPending; }

protected:
    explicit LongPressPad (juce::UndoManager& undoManager);

    // The PAD's down became true (pressed) or false (released).
    void padDownChanged (bool pressed);
    // Forgets a pending press, when the pad object lets go of its PAD.
    void cancelPress();

    virtual void shortPress() = 0;
    // Called in a new undo transaction. It should first stop listening to the PAD; it may
    // destroy this object (its node's removal does).
    virtual void longPress() = 0;

private:
    juce::UndoManager& undoManager;
    bool pressPending = false;

    JUCE_DECLARE_NON_COPYABLE (LongPressPad)
};
