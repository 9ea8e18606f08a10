// SPDX-License-Identifier: GPL-3.0-or-later
#include "RepaintAfterClose.h"

namespace RepaintAfterClose
{
// The repaint is posted to the message queue, so it runs after the callbacks under way, once the
// menu's or dialog's window is gone. The SafePointer drops it if the top-level component was
// deleted meanwhile.
void window (juce::Component& anyInWindow)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (anyInWindow.getTopLevelComponent())]
                                     {
                                         if (safe != nullptr)
                                             safe->repaint();
                                     });
}

// A null dialog does nothing. When the dialog's modal state ends, the callback posts the same
// deferred repaint through window, unless the component has been deleted.
void whenClosed (juce::DialogWindow* dialog, juce::Component& anyInWindow)
{
    if (dialog == nullptr)
        return;
    juce::ModalComponentManager::getInstance()->attachCallback (
        dialog, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<juce::Component> (&anyInWindow)] (int)
                                                     {
                                                         if (safe != nullptr)
                                                             window (*safe);
                                                     }));
}
} // namespace RepaintAfterClose
