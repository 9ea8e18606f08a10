// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlFocus.h"

ControlFocus::ControlFocus (juce::Component& c)
    : content (c)
{
    // Listening to the content's children as well means a mouseUp on any control inside the
    // content reaches this listener.
    content.addMouseListener (this, true);
}

ControlFocus::~ControlFocus()
{
    content.removeMouseListener (this);
}

void ControlFocus::focusOfContentChanged (juce::Component::FocusChangeType cause)
{
    // Tab's focus stays; a click's is taken once the click has ended.
    if (cause == juce::Component::focusChangedDirectly)
        takeFocusFromControl();
}

void ControlFocus::mouseUp (const juce::MouseEvent&)
{
    takeFocusFromControl();
}

void ControlFocus::takeFocusFromControl()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Nothing happens when the focus is outside the content or already on the content itself.
    if (focused == nullptr || focused == &content || ! content.isParentOf (focused))
        return;
    // A focused text input keeps the focus so typing is not interrupted.
    if (dynamic_cast<juce::TextInputTarget*> (focused) != nullptr)
        return;
    content.grabKeyboardFocus();
}
