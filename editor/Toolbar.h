// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ButtonLookAndFeels.h"
#include "DrawableButton.h"
#include "GlobalValueSliders.h"
#include "ProjectHost.h"
#include "RecordButton.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SoundList;

// The strip across the top of the editor: from the left the main menu, tempo, time signature and
// metronome; from the right master gain, record, play, undo and redo; panic in the corner. It is
// the editor's command target (undo, redo, play and the project files). While the controller is
// on one of its pages it takes no input; while recording, only the record button does.
class Toolbar : public juce::Component,
                public juce::ApplicationCommandTarget,
                private juce::ChangeListener,
                private juce::ValueTree::Listener
{
public:
    Toolbar (juce::ValueTree root, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager,
             SoundList& soundList, ProjectHost& host);
    ~Toolbar() override;

    enum CommandIds
    {
        undoCommand = 1,
        redoCommand,
        playCommand,
        newCommand,
        openCommand,
        saveCommand,
        saveAsCommand
    };

    enum MainMenuIds
    {
        newProjectItem = 1,
        openProjectItem,
        saveProjectItem,
        saveProjectAsItem,
        audioMidiSettingsItem,
        pluginListItem,
        refreshPresetsItem
    };

    void resized() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    void showMainMenu();
    void mainMenuItemChosen (int id);

    // The project file operations. New and Open ask first whether to save the changes, if any.
    // A save's outcome goes to then: true once the project is written.
    using Saved = std::function<void (bool saved)>;
    void newProject();
    void openProject();
    void saveProject (Saved then = {});
    void saveProjectAs (Saved then = {});
    // Save: to the project file while it exists, else as a new file.
    void save (Saved then = {});

    // Runs proceed once the project's changes are saved or the user chose to let them go; asks
    // first ("Save", "Don't Save", "Cancel") when there are any. Never runs it when the answer
    // is Cancel or the save fails or is cancelled, nor for a request made while one is asked,
    // which brings the open dialog to the front instead.
    void whenChangesAreSaved (std::function<void()> proceed);

    juce::File getProjectFile() const { return host.getProjectFile(); }

    TempoSlider& getTempoSlider() noexcept { return tempoSlider; }
    TimeSigEditor& getTimeSigEditor() noexcept { return timeSigEditor; }
    MasterGainSlider& getMasterGainSlider() noexcept { return masterGainSlider; }
    juce::Button& getMenuButton() noexcept { return menuButton; }
    juce::Button& getMetronomeButton() noexcept { return metronomeButton; }
    juce::Button& getPlayButton() noexcept { return playButton; }
    RecordButton& getRecordButton() noexcept { return recordButton; }
    juce::Button& getUndoButton() noexcept { return undoButton; }
    juce::Button& getRedoButton() noexcept { return redoButton; }
    juce::Button& getPanicButton() noexcept { return panicButton; }
    // The dialog of the plugin list while it is open.
    juce::DialogWindow* getPluginListDialog() const noexcept { return pluginListDialog.getComponent(); }
    juce::DialogWindow* getAudioSettingsDialog() const noexcept { return audioSettingsDialog.getComponent(); }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateEnablement();
    void updateUndoRedo();
    // Whether the controls (and with them the commands) take input: the controller on no page
    // of its own and nothing being recorded.
    bool takesInput() const;
    void chooseProjectToOpen();
    void loadProjectFromChosenFile (const juce::File& file);
    void writeProject (const juce::File& target, const Saved& then);
    FileDialogs& dialogs();
    juce::DialogWindow* launchDialog (const juce::String& title, std::unique_ptr<juce::Component> content);
    std::vector<juce::Component*> controls();

    juce::ValueTree root;
    juce::CachedValue<int> menuFromRemote;
    juce::ValueTree playhead;
    juce::CachedValue<bool> play, record, recordEnable;
    juce::ValueTree metronome;
    juce::CachedValue<bool> metronomePlay;
    juce::ValueTree trackList;
    juce::CachedValue<bool> panic;
    juce::UndoManager& undoManager;
    juce::AudioDeviceManager& deviceManager;
    SoundList& soundList;
    ProjectHost& host;
    std::unique_ptr<FileDialogs> fileDialogs;
    // From the question until its answer is carried out, so that a second request asks nothing
    // but shows the dialog.
    bool askingToSave = false;
    PopupMenuLookAndFeel popupMenuLookAndFeel;

    DrawableButton menuButton;
    TempoSlider tempoSlider;
    TimeSigEditor timeSigEditor;
    DrawableButton metronomeButton, playButton;
    std::unique_ptr<juce::Drawable> playBackdrop;
    RecordButton recordButton;
    DrawableButton undoButton, redoButton;
    std::unique_ptr<juce::Drawable> undoRedoDivider;
    MasterGainSlider masterGainSlider;
    DrawableButton panicButton;

    // The plugin list shows the sound library's lists, which go with the project: the dialog
    // is closed with the toolbar. The audio settings dialog shows only the device manager.
    juce::Component::SafePointer<juce::DialogWindow> pluginListDialog, audioSettingsDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toolbar)
};
