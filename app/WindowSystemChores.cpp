// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystemChores.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The chores that speak to X live in WindowSystemChoresX11.cpp.

WindowSystemChores::WindowSystemChores()
{
    paintBuffers.start (keepBuffersMs / ChoreTimer::periodMs);
    queuedEvents.start (wakeIfEventsWaitMs / ChoreTimer::periodMs);
    modalWindows.start (keepModalWindowsOnTopMs / ChoreTimer::periodMs);
}

void WindowSystemChores::keepBuffers()
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        // A menu's window is placed by the application alone: no window manager moves it.
        if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            continue;
        if (const auto frame = peer->getFrameSizeIfPresent(); frame && ! frame->isEmpty())
            continue;
        peer->repaint ({ 0, 0, 1, 1 });
    }
}
