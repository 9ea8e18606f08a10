// SPDX-License-Identifier: GPL-3.0-or-later
// Built on its own, outside the folder's one-unit build: the framework's X declarations come
// only with its first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QueuedEventWaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The framework's hidden window for its own messages: what arrives for it is read and dropped.
extern ::Window juce_messageWindowHandle;
} // namespace juce

QueuedEventWaker::QueuedEventWaker() { startTimer (intervalMs); }

QueuedEventWaker::~QueuedEventWaker() { stopTimer(); }

bool QueuedEventWaker::wakeIfEventsWait()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return false;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.message_type = XA_INTEGER;
    wake.xclient.format = 32;
    x->xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x->xFlush (display);
    return true;
}
