// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaintBufferKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>

PaintBufferKeeper::PaintBufferKeeper() { startTimer (intervalMs); }

PaintBufferKeeper::~PaintBufferKeeper() { stopTimer(); }

void PaintBufferKeeper::keepBuffers()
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
