// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileChoosers.h"

#include <utility>

namespace
{
// Painted at once, while the window system has not yet been heard from about the new window:
// the first paint then asks for the position the window was given.
void paintNow (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
}

class ReplaceQuestion : public juce::AlertWindow
{
public:
    explicit ReplaceQuestion (const juce::File& file)
        : juce::AlertWindow (FileChoosers::replaceTitle,
                             "\"" + file.getFileName() + "\" already exists in " + file.getParentDirectory().getFullPathName()
                                 + ".\nReplace it? What it holds now is lost.",
                             juce::MessageBoxIconType::WarningIcon)
    {
        addButton ("Replace", 1);
        addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // Return comes to the question itself, never to a focused button, which would take any
        // Return as a click, a held one's repeats included.
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->setWantsKeyboardFocus (false);
        setWantsKeyboardFocus (true);
    }

    // Return is no answer: the X server repeats a Return held from the chooser as presses, and
    // under load the framework may take a repeat's release for the key let go, so that no press
    // can be told from a held one.
    bool keyPressed (const juce::KeyPress& key) override
    {
        return key.getKeyCode() == juce::KeyPress::returnKey || juce::AlertWindow::keyPressed (key);
    }
};
} // namespace

void FileChoosers::launch (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> chosen)
{
    chooser.launchAsync (flags, std::move (chosen));
    // The framework's own chooser is modal once launched; a system dialog is no window of ours.
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    if (dialog == nullptr)
        return;
    // The framework gives the keys to the chooser's window itself, where nothing takes them,
    // whenever the window gets the X focus back without knowing where they were (a focus the
    // window manager moved about as it framed the window or as the pointer crossed a window).
    // Keys already queued behind that focus change went nowhere. A window that does not want the
    // keys passes them to the first of its parts in the keys' order, at once: the name field.
    if (auto* field = nameFieldOf (*dialog))
    {
        dialog->setWantsKeyboardFocus (false);
        for (juce::Component* c = field; c != nullptr && c != dialog; c = c->getParentComponent())
            c->setExplicitFocusOrder (1);
    }
    paintNow (*dialog);
}

juce::TextEditor* FileChoosers::nameFieldOf (juce::Component& dialog)
{
    auto* chooser = dynamic_cast<juce::FileChooserDialogBox*> (&dialog);
    auto* content = chooser != nullptr ? chooser->getContentComponent() : nullptr;
    if (content == nullptr)
        return nullptr;
    for (auto* child : content->getChildren())
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child); browser != nullptr && browser->isSaveMode())
            for (auto* part : browser->getChildren())
                if (auto* field = dynamic_cast<juce::TextEditor*> (part); field != nullptr && ! field->isReadOnly())
                    return field;
    return nullptr;
}

void FileChoosers::askToReplace (const juce::File& file, std::function<void (bool replace)> answered)
{
    auto* question = new ReplaceQuestion (file);
    question->enterModalState (true, juce::ModalCallbackFunction::create ([answered = std::move (answered)] (int result) { answered (result == 1); }), true);
    paintNow (*question);
}
