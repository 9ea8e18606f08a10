// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

// The framework takes window-system events from the X connection when its socket has data. The
// round trips it makes at other times (while painting, or bringing a window to the front) read
// whatever else has arrived into Xlib's queue, where it then waits unseen for the next event on
// the socket: a dialog's clicks and the exposures of its closing waited so for the pointer to
// move, and a closed dialog's image stayed over the windows beneath. This looks at that queue
// often and, when events wait in it, sends the application one event of its own that nothing
// handles, so that the framework's reading wakes and takes the whole queue. Message thread only.
class QueuedEventWaker : private juce::Timer
{
public:
    static constexpr int intervalMs = 20;

    QueuedEventWaker();
    ~QueuedEventWaker() override;

    // Wakes the framework's reading of events if some wait in the queue; true if it did.
    bool wakeIfEventsWait();

private:
    void timerCallback() override { wakeIfEventsWait(); }

    JUCE_DECLARE_NON_COPYABLE (QueuedEventWaker)
};
