// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileChoosers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

// What the user answers when changes would be let go.
enum class SaveAnswer
{
    save,
    dontSave,
    cancel
};

// The dialogs of the project commands: picking a project file, and whether to save the changes
// before they are let go. The toolbar owns one, so that a dialog still open when the toolbar
// goes (with its project) goes with it and never calls back.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // The chosen file, or an empty one when the dialog was cancelled.
    using Chosen = std::function<void (const juce::File&)>;
    using Answered = std::function<void (SaveAnswer)>;
    using Replace = std::function<void (bool replace)>;

    // Asynchronous: chosen is called later, on the message thread.
    virtual void choose (const juce::String& title, const juce::String& pattern, bool forSaving, Chosen chosen) = 0;

    // Asynchronous: "Save", "Don't Save" or "Cancel" (also Escape and closing the dialog).
    virtual void askToSave (const juce::String& question, Answered answered) = 0;

    // Asynchronous: whether the existing file may be replaced (not if the question is cancelled).
    virtual void askToReplace (const juce::File& file, Replace answered) = 0;

    // The dialog last shown, if it still shows, comes to the front with the keyboard focus.
    virtual void bringToFront() {}

    static inline const juce::String askToSaveTitle { "Save Changes" };
};

// The system's file chooser.
class NativeFileDialogs : public FileDialogs
{
public:
    void choose (const juce::String& title, const juce::String& pattern, bool forSaving, Chosen chosen) override
    {
        // Kept while its dialog runs; replaced by the next.
        chooser = std::make_unique<juce::FileChooser> (title, juce::File(), pattern, true);
        shownTitle = title;
        const auto flags = forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                     : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        FileChoosers::launch (*chooser, flags, [chosen = std::move (chosen)] (const juce::FileChooser& c) { chosen (c.getResult()); });
    }

    void askToSave (const juce::String& question, Answered answered) override
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                 .withTitle (askToSaveTitle)
                                 .withMessage (question)
                                 .withButton ("Save")
                                 .withButton ("Don't Save")
                                 .withButton ("Cancel");
        shownTitle = askToSaveTitle;
        // The framework's box gives the first button 1, the second 2 and the last 0.
        juce::AlertWindow::showAsync (options, [answered = std::move (answered)] (int result)
                                      { answered (result == 1 ? SaveAnswer::save : result == 2 ? SaveAnswer::dontSave : SaveAnswer::cancel); });
    }

    void askToReplace (const juce::File& file, Replace answered) override
    {
        shownTitle = FileChoosers::replaceTitle;
        FileChoosers::askToReplace (file, std::move (answered));
    }

    // The framework's dialogs are windows of their own, named after their titles.
    void bringToFront() override
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing() && window->getName() == shownTitle)
                window->toFront (true);
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String shownTitle;
};

// What the editor asks of the application that holds the project.
class ProjectHost
{
public:
    virtual ~ProjectHost() = default;

    // Switches the application to another ROOT from the message loop, after the caller has
    // returned: the switch rebuilds the editor, and with it the caller. A refused project is
    // said so and the current one kept. file: where the project was opened from (empty for a
    // new one), which Save then writes.
    virtual void switchProjectLater (juce::ValueTree newRoot, const juce::File& file) = 0;

    // The file the project was opened from or last saved to; empty for a new project. It
    // outlives the editor, which a project switch rebuilds.
    virtual juce::File getProjectFile() const = 0;

    // The project was written to the file: Save writes there again, and nothing is asked
    // before the project is let go until it changes.
    virtual void projectSaved (const juce::File& file) = 0;

    // Whether the project has changed since it was opened or last saved.
    virtual bool hasUnsavedChanges() const = 0;

    // Tells the user that something could not be done, in an asynchronous dialog.
    virtual void showMessage (const juce::String& text) = 0;

    virtual std::unique_ptr<FileDialogs> createFileDialogs() = 0;
};
