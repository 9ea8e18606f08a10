// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

// The framework lets a window's paint buffer go after three seconds without a paint, and when it
// makes a new one it sets the window's position again. A window manager that reports no frame
// size (_NET_FRAME_EXTENTS; twm, for one) takes that position for its frame's and puts the
// window a title bar lower: after each pause, the next click moved the window down (and was
// lost). One pixel of each such window painted again every second keeps its buffer in use.
// Message thread only.
class PaintBufferKeeper : private juce::Timer
{
public:
    static constexpr int intervalMs = 1000;

    PaintBufferKeeper();
    ~PaintBufferKeeper() override;

    // Asks each window of the application whose frame size is unknown for a one-pixel paint.
    void keepBuffers();

private:
    void timerCallback() override { keepBuffers(); }

    JUCE_DECLARE_NON_COPYABLE (PaintBufferKeeper)
};
