// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/LookAndFeel.h"
#include "editor/ProjectHost.h"
#include "model/SoundList.h"
#include "model/UnsavedChanges.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RootProcessor;
class RootEditor;
class Remote;

// The main window's content. It owns the project tree, the device and undo managers for
// the whole run, and the sound library, engine, editor and controller surface of the
// current project, which it rebuilds when the project changes.
class MainComponent : public juce::Component,
                      public juce::ChangeListener,
                      public ProjectHost
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Switches to another project tree, or refuses it with a dialog and keeps the current
    // one. The root editor (and with it the caller's toolbar) is destroyed on success. file:
    // where the project was opened from, empty for a new one; a refusal names it.
    void loadProject (juce::ValueTree newRoot, const juce::File& file = {});

    // Runs proceed once the project's changes are saved or the user chose to let them go;
    // asks first when there are any. Cancelled, or a save that fails or is cancelled: never.
    // A take being recorded ends first, as the record button ends it, and is asked about with
    // the rest once its clip has joined the project; a request made meanwhile adds nothing.
    void whenChangesAreSaved (std::function<void()> proceed);

    // Whether a take is being recorded or has ended without its clip in the project yet.
    bool isTakeInProgress() const;
    // How long closing waits for a take to end before it asks without it (the audio device
    // stopped meanwhile).
    static constexpr int takeEndingTimeoutMs = 3000;

    // The text of the refusal dialog for the given "pluginName.pluginFormat" lines.
    static juce::String missingPluginsText (const juce::StringArray& lines);
    static juce::String incompleteProjectText();

    // Shows a refusal; by default the asynchronous dialog. Tests may observe it instead.
    std::function<void (const juce::String& text)> showRefusal;

    // ProjectHost: what the editor's project commands ask of the application.
    void switchProjectLater (juce::ValueTree newRoot, const juce::File& file) override;
    juce::File getProjectFile() const override { return projectFile; }
    void projectSaved (const juce::File& file) override;
    // Edits through the undo history, and changes made inside the tracks' plugins.
    bool hasUnsavedChanges() const override;
    void showMessage (const juce::String& text) override;
    std::unique_ptr<FileDialogs> createFileDialogs() override;

    // Makes the editor's file dialogs; by default the system's. Tests may answer them instead.
    std::function<std::unique_ptr<FileDialogs>()> makeFileDialogs;

    // "deviceManagerState.xml" in the settings folder.
    static juce::File deviceStateFile();

    juce::ValueTree& getRoot() { return root; }
    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }
    juce::UndoManager& getUndoManager() { return undoManager; }
    SoundList& getSoundList() { return *soundList; }
    RootProcessor* getRootProcessor() { return rootProcessor.get(); }
    RootEditor* getRootEditor() { return rootEditor.get(); }
    Remote* getRemote() { return remote.get(); }

private:
    void launchRefusalDialog (const juce::String& text);
    bool isAudioRunning();

    // Message thread: polls, every 10 ms while closing waits, whether the takes have ended.
    struct TakeEnding : juce::Timer
    {
        std::function<void()> check;
        void timerCallback() override { check(); }
    };

    juce::ValueTree root;
    juce::AudioDeviceManager deviceManager;
    juce::UndoManager undoManager;
    UnsavedChanges unsavedChanges { undoManager };
    juce::File projectFile;
    std::unique_ptr<SoundList> soundList;
    std::unique_ptr<RootProcessor> rootProcessor;
    std::unique_ptr<RootEditor> rootEditor;
    std::unique_ptr<Remote> remote;
    LookAndFeel lookAndFeel;
    TakeEnding takeEnding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
