// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

// The framework restacks the application's windows under modal ones when a blocked window gets
// the focus or a click, when a modal window closes, or when a blocked one is brought to the
// front; on X its placing of one window behind another does the reverse, and its bringing to
// the front asks the window manager, which twm ignores. A modal dialog then went under the
// window it blocks, and the user could reach neither. This looks often whether each of the
// application's modal windows is over the windows it blocks and over the modal ones before it,
// and if not raises them in modal order. Message thread only.
class ModalWindowStacker : private juce::Timer
{
public:
    static constexpr int intervalMs = 50;

    ModalWindowStacker();
    ~ModalWindowStacker() override;

    // Raises the modal windows, the first-opened lowest, if a window they block or an earlier
    // modal one is over any of them; true if it did.
    bool keepModalWindowsOnTop();

private:
    void timerCallback() override { keepModalWindowsOnTop(); }

    JUCE_DECLARE_NON_COPYABLE (ModalWindowStacker)
};
