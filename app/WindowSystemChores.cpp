// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystemChores.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The chores that speak to X live in WindowSystemChoresX11.cpp.

WindowSystemChores::WindowSystemChores()
{
    paintBuffers.start (keepBuffersMs / ChoreTimer::periodMs);
    alertFields.start (focusAlertFieldsMs / ChoreTimer::periodMs);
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

bool WindowSystemChores::focusAlertField()
{
    // The X server is asked only while an alert's field waits for the keys (isShowing() would ask
    // it every time, isVisible() does not): a round trip reads the events that have arrived into
    // the queue, which the wake run next then takes.
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    if (alert == nullptr || alert == alertWithFocusedField.getComponent() || ! alert->isVisible())
        return false;
    // An alert's read-only text blocks are text editors too.
    juce::TextEditor* field = nullptr;
    for (auto* child : alert->getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child);
            field == nullptr && editor != nullptr && ! editor->isReadOnly() && editor->isVisible() && editor->getWantsKeyboardFocus())
            field = editor;
    auto* peer = alert->getPeer();
    if (field == nullptr || peer == nullptr)
        return false;
    if (field->hasKeyboardFocus (false)) // the user clicked into it first
    {
        alertWithFocusedField = alert;
        return false;
    }
    // Refused until the window manager has mapped the window: tried again next time.
    peer->grabFocus();
    if (! peer->isFocused())
        return false;
    field->grabKeyboardFocus();
    if (! field->hasKeyboardFocus (false))
        return false;
    alertWithFocusedField = alert;
    return true;
}
