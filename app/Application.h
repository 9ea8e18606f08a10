// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BorderedBoundsConstrainer.h"
#include "WindowSystemChores.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class orbinApplication : public juce::JUCEApplication
{
public:
    orbinApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name);
        ~MainWindow() override;

        // Quits, once the project's changes are saved or let go (asked when there are any).
        void closeButtonPressed() override;
        void quitWhenSaved();

        BorderedBoundsConstrainer& getBoundsConstrainer() { return constrainer; }

        // Ends the application; tests may observe it instead.
        std::function<void()> quit = [] { juce::JUCEApplicationBase::quit(); };

    private:
        BorderedBoundsConstrainer constrainer;
        // For this window and the dialogs shown over it.
        WindowSystemChores windowSystemChores;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};
