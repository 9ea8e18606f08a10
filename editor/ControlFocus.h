// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keyboard focus inside a window's content off its controls, unless Tab put it
// there. A framework button with the focus takes Return as a click, and a mouse click gives the
// focus to the control clicked (a click beside one, on a knob or a label, to its parent's first
// control): one click and a held Return would click it again and again. After a click anywhere
// in the content, and when the window gets the focus back (it hands it to the control that last
// had it, while a Return that closed another window may still be held), the content itself has
// it; a text box being typed into keeps it. Message thread only.
class ControlFocus : private juce::MouseListener
{
public:
    // content: wants the keyboard focus, and outlives this.
    explicit ControlFocus (juce::Component& content);
    ~ControlFocus() override;

    // From the content's focusOfChildComponentChanged.
    void focusOfContentChanged (juce::Component::FocusChangeType cause);

private:
    // Heard after the clicked component's own mouseUp: a button that lost the focus while
    // pressed would forget the press (it asks the pointer whether it is still down over it).
    void mouseUp (const juce::MouseEvent&) override;
    void takeFocusFromControl();

    juce::Component& content;

    JUCE_DECLARE_NON_COPYABLE (ControlFocus)
};
