// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A menu or dialog is a window of its own over the main window. When it closes, the window
// system does not always ask the window beneath to paint what it covered again (seen under
// Xvfb, a menu closed by a click on one of its items): its image stayed until the pointer moved
// over that place. These paint the window again once the menu or dialog has gone.
namespace RepaintAfterClose
{
// Paints the window holding the component again, after the closing that is under way (a menu's
// or dialog's window is deleted after its callbacks have run).
void window (juce::Component& anyInWindow);

// The same, once the dialog has closed.
void whenClosed (juce::DialogWindow* dialog, juce::Component& anyInWindow);
} // namespace RepaintAfterClose
