// SPDX-License-Identifier: GPL-3.0-or-later
#include "Toolbar.h"

#include "ProjectFiles.h"
#include "RepaintAfterClose.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "model/SpecialFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
// Each slot is 90 px wide. The left side takes four slots (menu, tempo, time signature,
// metronome), and the right side takes four (gain, record, play, undo/redo).
constexpr int slotWidth = 90;
constexpr int panicSize = 25;
constexpr int panicInset = 15;
constexpr int undoRedoInset = 5;

// Backdrops and dividers are decoration only, drawn in dark grey with no second state.
std::unique_ptr<juce::Drawable> inGrey (Icon icon)
{
    return Icons::create (icon, colourPalette::darkGrey);
}

} // namespace

Toolbar::Toolbar (juce::ValueTree r, juce::UndoManager& um, juce::AudioDeviceManager& dm, SoundList& sl, ProjectHost& h)
    : root (std::move (r)),
      playhead (root.getChildWithName (ModelIds::PLAYHEAD)),
      metronome (root.getChildWithName (ModelIds::METRONOME)),
      trackList (root.getChildWithName (ModelIds::TRACK_LIST)),
      undoManager (um),
      deviceManager (dm),
      soundList (sl),
      host (h),
      menuButton (std::make_unique<RoundButtonLookAndFeel>(), Icons::create (Icon::menuIconFilled), colourPalette::offWhite,
                  Icons::create (Icon::menuIconRing), colourPalette::offWhite),
      tempoSlider (playhead, undoManager),
      timeSigEditor (playhead.getChildWithName (ModelIds::TIME_SIG), undoManager),
      metronomeButton (std::make_unique<RoundButtonLookAndFeel>(), Icons::create (Icon::metronomeIconFilled), colourPalette::offWhite,
                       Icons::create (Icon::metronomeIconRing), colourPalette::offWhite),
      playButton (std::make_unique<RoundButtonLookAndFeel>(), Icons::create (Icon::transportIconPlay), colourPalette::green,
                  Icons::create (Icon::transportIconStop), colourPalette::orange),
      playBackdrop (inGrey (Icon::transportIconBackdrop)),
      recordButton (playhead, &undoManager),
      undoButton (std::make_unique<HalfStadiumLeftButtonLookAndFeel>(), Icons::create (Icon::undoIcon), colourPalette::offWhite,
                  Icons::create (Icon::undoIcon), colourPalette::darkGrey),
      redoButton (std::make_unique<HalfStadiumRightButtonLookAndFeel>(), Icons::create (Icon::redoIcon), colourPalette::offWhite,
                  Icons::create (Icon::redoIcon), colourPalette::darkGrey),
      undoRedoDivider (inGrey (Icon::undoRedoDividerIcon)),
      masterGainSlider (trackList, undoManager),
      panicButton (std::make_unique<RoundButtonLookAndFeel>(), Icons::create (Icon::panicIcon), colourPalette::offWhite,
                   Icons::create (Icon::panicIcon), colourPalette::offWhite)
{
    // Each of these values is bound with a null undo manager, so writes through them (play,
    // record, panic and the metronome toggle) are never recorded for undo.
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
    play.referTo (playhead, ModelIds::play, nullptr);
    record.referTo (playhead, ModelIds::record, nullptr);
    recordEnable.referTo (playhead, ModelIds::recordEnable, nullptr);
    metronomePlay.referTo (metronome, ModelIds::play, nullptr);
    panic.referTo (trackList, ModelIds::panic, nullptr);
    // A single listener on the root hears the playhead, the metronome and the root itself.
    // valueTreePropertyChanged tells them apart by node.
    root.addListener (this);

    addAndMakeVisible (menuButton);
    menuButton.onClick = [this] { showMainMenu(); };
    addAndMakeVisible (tempoSlider);
    addAndMakeVisible (timeSigEditor);

    // The toggle states start from the model here, because later values arrive only through the
    // listener.
    metronomeButton.setToggleState (metronomePlay.get(), juce::dontSendNotification);
    metronomeButton.onClick = [this]
    {
        undoManager.beginNewTransaction();
        metronomePlay = ! metronomePlay.get();
    };
    addAndMakeVisible (metronomeButton);

    addAndMakeVisible (*playBackdrop);
    playButton.setToggleState (play.get(), juce::dontSendNotification);
    playButton.onClick = [this] { play = ! play.get(); };
    addAndMakeVisible (playButton);

    // At startup, the record button is usable only while the model allows recording.
    recordButton.setEnabled (recordEnable.get());
    addAndMakeVisible (recordButton);

    addAndMakeVisible (*undoRedoDivider);
    undoButton.onClick = [this] { undoManager.undo(); };
    addAndMakeVisible (undoButton);
    redoButton.onClick = [this] { undoManager.redo(); };
    addAndMakeVisible (redoButton);
    // The undo and redo buttons take their first state now. After this, the undo manager's change
    // messages keep them current.
    updateUndoRedo();

    addAndMakeVisible (masterGainSlider);
    // Panic only sets the flag to true. This code never sets it back to false.
    panicButton.onClick = [this] { panic = true; };
    addAndMakeVisible (panicButton);

    // The undo manager broadcasts a change whenever its history changes, including after each undo
    // and redo.
    undoManager.addChangeListener (this);
}

Toolbar::~Toolbar()
{
    // Both listeners are removed first, so no callback can reach the members as they are
    // destroyed.
    undoManager.removeChangeListener (this);
    root.removeListener (this);
    // Its lists belong to the sound library, which goes with this project.
    delete pluginListDialog.getComponent();
}

std::vector<juce::Component*> Toolbar::controls()
{
    // This list holds every control that takes input, backdrops and divider included.
    // updateEnablement enables or disables all of them together.
    return { &menuButton, &tempoSlider, &timeSigEditor, &metronomeButton, playBackdrop.get(), &playButton, &recordButton,
             undoRedoDivider.get(), &undoButton, &redoButton, &masterGainSlider, &panicButton };
}

bool Toolbar::takesInput() const
{
    // Input is taken only while the editor leads (menuFromRemote is 0) and no take is being
    // recorded.
    return menuFromRemote.get() == 0 && ! record.get();
}

void Toolbar::updateEnablement()
{
    // While recording, takesInput is false, so every control is disabled. If the editor leads, the
    // record button is then re-enabled because record is true. While the controller leads, it
    // stays disabled.
    const bool enabled = takesInput();
    for (auto* c : controls())
        c->setEnabled (enabled);
    // While recording, the record button alone stays usable: it is what stops the take, even
    // when the armed track was disarmed meanwhile.
    if (menuFromRemote.get() == 0)
        recordButton.setEnabled (record.get() || recordEnable.get());
}

void Toolbar::updateUndoRedo()
{
    // A lit button is one that can act. A greyed button ignores clicks, but its children never
    // take them either way.
    const bool canUndo = undoManager.canUndo(), canRedo = undoManager.canRedo();
    undoButton.setToggleState (canUndo, juce::dontSendNotification);
    undoButton.setInterceptsMouseClicks (canUndo, false);
    redoButton.setToggleState (canRedo, juce::dontSendNotification);
    redoButton.setInterceptsMouseClicks (canRedo, false);
}

void Toolbar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &undoManager)
        updateUndoRedo();
}

void Toolbar::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // forceUpdateOfCachedValue makes the cached value read the new property now. Otherwise get()
    // could still return the old value, depending on which listener the tree calls first.
    if (tree == playhead)
    {
        if (property == ModelIds::play)
        {
            play.forceUpdateOfCachedValue();
            playButton.setToggleState (play.get(), juce::dontSendNotification);
        }
        else if (property == ModelIds::record)
        {
            record.forceUpdateOfCachedValue();
            updateEnablement();
        }
        else if (property == ModelIds::recordEnable)
        {
            recordEnable.forceUpdateOfCachedValue();
            // The record button stays enabled while recording even when recordEnable drops,
            // because it is what stops the take.
            recordButton.setEnabled (recordEnable.get() || record.get());
        }
    }
    else if (tree == metronome && property == ModelIds::play)
    {
        metronomePlay.forceUpdateOfCachedValue();
        metronomeButton.setToggleState (metronomePlay.get(), juce::dontSendNotification);
    }
    else if (tree == root && property == ModelIds::menuFromRemote)
    {
        // A change of leader re-runs the whole enablement, including the record button's
        // exception.
        menuFromRemote.forceUpdateOfCachedValue();
        updateEnablement();
    }
}

void Toolbar::resized()
{
    // Slots are cut from the outside inward: four on the left, then the right side from its edge
    // inward (gain, record, play, undo/redo). The middle stays empty.
    const int h = getHeight();
    auto area = getLocalBounds();
    const auto cut = [&] (bool left)
    {
        // The slot shrinks when space runs out. A width of 700 gives seven full 90 px slots, 630
        // px in all, leaving 70 px, so the last slot cut, undo/redo, is 70 wide. Any further slot
        // would be 0 wide.
        const int w = juce::jmin (slotWidth, area.getWidth());
        return left ? area.removeFromLeft (w) : area.removeFromRight (w);
    };
    const auto centreIn = [h] (juce::Component& c, juce::Rectangle<int> slot, int w, int ch)
    {
        c.setSize (w, ch);
        // Every control is centred vertically on the full height, whatever size its slot has.
        c.setCentrePosition (slot.getX() + slot.getWidth() / 2, h / 2);
    };

    centreIn (menuButton, cut (true), DrawableButton::standardSize, DrawableButton::standardSize);
    tempoSlider.setBounds (cut (true));
    centreIn (timeSigEditor, cut (true), 70, DrawableButton::standardSize);
    centreIn (metronomeButton, cut (true), DrawableButton::standardSize, DrawableButton::standardSize);

    centreIn (masterGainSlider, cut (false), DrawableButton::standardSize, DrawableButton::standardSize);
    panicButton.setSize (panicSize, panicSize);
    // Panic is placed outside the slots. It is 25 × 25, centred 15 px from the right and top
    // edges, so it overlaps the gain slot's corner.
    panicButton.setCentrePosition (getWidth() - panicInset, panicInset);
    centreIn (recordButton, cut (false), DrawableButton::standardSize, DrawableButton::standardSize);
    const auto playSlot = cut (false);
    // The backdrop and the play button share one slot. The backdrop was added first, so the play
    // button draws over it.
    centreIn (*playBackdrop, playSlot, DrawableButton::standardSize, DrawableButton::standardSize);
    centreIn (playButton, playSlot, DrawableButton::standardSize, DrawableButton::standardSize);

    // The undo/redo slot loses 5 px on each side, 80 px of 90. The divider spans that width, and
    // each half, 40 px, centres a standard-size button.
    const auto undoRedo = cut (false).reduced (undoRedoInset, 0);
    centreIn (*undoRedoDivider, undoRedo, undoRedo.getWidth(), DrawableButton::standardSize);
    auto halves = undoRedo;
    centreIn (undoButton, halves.removeFromLeft (undoRedo.getWidth() / 2), DrawableButton::standardSize, DrawableButton::standardSize);
    centreIn (redoButton, halves, DrawableButton::standardSize, DrawableButton::standardSize);

    updateUndoRedo();
}

void Toolbar::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Every id from undoCommand to saveAsCommand is registered, so the ids in between must be
    // exactly the commands handled below.
    for (int id = undoCommand; id <= saveAsCommand; ++id)
        commands.add (id);
}

void Toolbar::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto set = [&] (const char* name, int key, int modifiers, bool active)
    {
        info.shortName = name;
        info.addDefaultKeypress (key, juce::ModifierKeys (modifiers));
        // The same enablement as the buttons: a shortcut must not throw away a take or act
        // while the controller leads.
        info.setActive (active);
    };
    // Each shortcut is active only when input is taken, and undo and redo also need history.
    const bool enabled = takesInput();

    switch (id)
    {
        case undoCommand: set ("Undo", 'z', ctrl, enabled && undoManager.canUndo()); break;
        case redoCommand: set ("Redo", 'y', ctrl, enabled && undoManager.canRedo()); break;
        case playCommand: set ("Play", juce::KeyPress::spaceKey, 0, enabled); break;
        case newCommand: set ("New", 'n', ctrl, enabled); break;
        case openCommand: set ("Open", 'o', ctrl, enabled); break;
        case saveCommand: set ("Save", 's', ctrl, enabled); break;
        case saveAsCommand: set ("Save As", 's', ctrl | juce::ModifierKeys::shiftModifier, enabled); break;
        default: break;
    }
}

bool Toolbar::perform (const InvocationInfo& invocation)
{
    // Command info is rebuilt on every invocation, so a command that has become inactive since its
    // key was pressed is refused with false.
    juce::ApplicationCommandInfo info (invocation.commandID);
    getCommandInfo (invocation.commandID, info);
    if ((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0)
        return false;

    switch (invocation.commandID)
    {
        case undoCommand: undoManager.undo(); return true;
        case redoCommand: undoManager.redo(); return true;
        case playCommand: play = ! play.get(); return true;
        case newCommand: newProject(); return true;
        case openCommand: openProject(); return true;
        case saveCommand: save(); return true;
        case saveAsCommand: saveProjectAs(); return true;
        default: return false;
    }
}

void Toolbar::showMainMenu()
{
    juce::PopupMenu presets;
    // The menu item ids are sent back to mainMenuItemChosen. JUCE reports 0 when the menu is
    // dismissed, and 0 matches no case there.
    presets.addItem (refreshPresetsItem, "Refresh");

    juce::PopupMenu menu;
    menu.addItem (newProjectItem, "New Project");
    menu.addItem (openProjectItem, "Open Project");
    menu.addItem (saveProjectItem, "Save Project");
    menu.addItem (saveProjectAsItem, "Save Project As");
    menu.addItem (audioMidiSettingsItem, "Audio/MIDI Settings");
    menu.addItem (pluginListItem, "Plugin List");
    menu.addSubMenu ("Preset List", presets);
    menu.setLookAndFeel (&popupMenuLookAndFeel);
    // The toolbar can be deleted while the menu is open, so the SafePointer turns the callback
    // into a no-op in that case.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                        [safe = juce::Component::SafePointer<Toolbar> (this)] (int id)
                        {
                            if (safe == nullptr)
                                return;
                            RepaintAfterClose::window (*safe);
                            safe->mainMenuItemChosen (id);
                        });
}

juce::DialogWindow* Toolbar::launchDialog (const juce::String& title, std::unique_ptr<juce::Component> content)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The dialog takes ownership of the content, and launchAsync returns at once with the window
    // it opened.
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = nullptr;
    auto* dialog = options.launchAsync();
    RepaintAfterClose::whenClosed (dialog, *this);
    return dialog;
}

void Toolbar::mainMenuItemChosen (int id)
{
    switch (id)
    {
        case newProjectItem: newProject(); break;
        case openProjectItem: openProject(); break;
        case saveProjectItem: save(); break;
        case saveProjectAsItem: saveProjectAs(); break;
        case audioMidiSettingsItem:
        {
            // The selector's arguments mean: 0 to 2 input channels and 0 to 2 output channels,
            // MIDI inputs and outputs shown, channels shown as stereo pairs, and advanced options
            // not hidden behind a button.
            auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 2, 0, 2, true, true, true, false);
            selector->setSize (600, 400);
            audioSettingsDialog = launchDialog ("Audio/MIDI Settings", std::move (selector));
            break;
        }
        case pluginListItem:
        {
            // Any previous plugin list window is deleted before a new one opens. If it was already
            // closed, the SafePointer is null and the delete does nothing.
            delete pluginListDialog.getComponent();
            // The plugin list component is given this settings file to record plugins that crash
            // during a scan.
            const auto crashRecord = SpecialFolders::settingsFolder().getChildFile ("recentlyCrashedPluginsList");
            auto list = std::make_unique<juce::PluginListComponent> (soundList.getFormatManager(), soundList.getKnownPluginList(),
                                                                     crashRecord, nullptr);
            list->setSize (500, 450);
            pluginListDialog = launchDialog ("Plugin List", std::move (list));
            break;
        }
        // The rescan goes through the sound library. Its changes reach the preset matrices through
        // the model.
        case refreshPresetsItem: soundList.scanPresets(); break;
        default: break;
    }
}

void Toolbar::whenChangesAreSaved (std::function<void()> proceed)
{
    // Asked again while the question (or the save it led to) is open: the user is shown it.
    if (askingToSave)
    {
        dialogs().bringToFront();
        return;
    }
    // With nothing unsaved, the action runs at once, with no question.
    if (! host.hasUnsavedChanges())
    {
        proceed();
        return;
    }

    // The flag stays set until one path clears it: a non-save answer, or the end of the save the
    // answer started.
    askingToSave = true;
    const auto file = getProjectFile();
    // A project that has never been saved has no file. It is then asked about as "this project"
    // rather than by file name.
    const auto question = "Save the changes to " + (file == juce::File() ? juce::String ("this project") : "\"" + file.getFileName() + "\"")
                          + " before it is closed?";
    dialogs().askToSave (question, [safe = juce::Component::SafePointer<Toolbar> (this), proceed] (SaveAnswer answer)
                         {
                             if (safe == nullptr)
                                 return;
                             RepaintAfterClose::window (*safe);
                             // Cancel clears the flag and does nothing more. Don't Save clears it
                             // and runs the action. Save runs the action only after a save that
                             // succeeds, so a cancelled Save As also stops the action.
                             if (answer != SaveAnswer::save)
                             {
                                 safe->askingToSave = false;
                                 if (answer == SaveAnswer::dontSave)
                                     proceed();
                                 return;
                             }
                             safe->save ([safe, proceed] (bool saved)
                                         {
                                             // The action still runs after a successful save even
                                             // if the toolbar has gone. This is why newProject
                                             // captures the host rather than the toolbar.
                                             if (safe != nullptr)
                                                 safe->askingToSave = false;
                                             if (saved)
                                                 proceed();
                                         });
                         });
}

void Toolbar::newProject()
{
    // The new project starts from the model's default root and with no file, so its first Save
    // asks for a file.
    whenChangesAreSaved ([&h = host] { h.switchProjectLater (ModelDefaults::createRoot(), {}); });
}

void Toolbar::openProject()
{
    // The file choice is offered only once any unsaved changes have been settled.
    whenChangesAreSaved ([safe = juce::Component::SafePointer<Toolbar> (this)]
                         {
                             if (safe != nullptr)
                                 safe->chooseProjectToOpen();
                         });
}

void Toolbar::chooseProjectToOpen()
{
    dialogs().choose ("Open Project", ProjectFiles::projectPattern, false,
                      [safe = juce::Component::SafePointer<Toolbar> (this)] (const juce::File& file)
                      {
                          if (safe != nullptr)
                              safe->loadProjectFromChosenFile (file);
                      });
}

void Toolbar::loadProjectFromChosenFile (const juce::File& file)
{
    // The project file stays the one this project was opened from or saved to: a file that is
    // not opened must not become the target of the next Save.
    if (! file.existsAsFile())
        return;

    // The tree is read before anything switches. A file that fails to read leaves the current
    // project as it is and shows the reason.
    auto opened = ProjectFiles::readProject (file);
    if (! opened.wasOk())
    {
        host.showMessage (ProjectFiles::openFailedText (file, opened.error));
        return;
    }
    // The host switches projects later, not during this callback, and takes the file as the
    // project's new Save target.
    host.switchProjectLater (opened.tree, file);
}

FileDialogs& Toolbar::dialogs()
{
    // The dialogs are created on first use and then kept, so askingToSave can bring the same
    // question back to the front.
    if (fileDialogs == nullptr)
        fileDialogs = host.createFileDialogs();
    return *fileDialogs;
}

void Toolbar::save (Saved then)
{
    // A project whose file exists is written in place. An unsaved project, or one whose file has
    // gone, goes through Save As instead.
    if (getProjectFile().existsAsFile())
        saveProject (std::move (then));
    else
        saveProjectAs (std::move (then));
}

void Toolbar::saveProjectAs (Saved then)
{
    // The chosen file always gets the project extension. The check for an existing file is made on
    // that name, not on the one typed.
    dialogs().choose ("Save Project As", ProjectFiles::projectPattern, true,
                      [safe = juce::Component::SafePointer<Toolbar> (this), then = std::move (then)] (const juce::File& file)
                      {
                          if (safe == nullptr)
                              return;
                          // Cancelled: the project keeps the file it has.
                          const auto target = ProjectFiles::withExtension (file, ProjectFiles::projectExtension);
                          // An empty result means the choice was cancelled. The callback reports
                          // false, and a pending action stops.
                          if (target == juce::File())
                          {
                              if (then)
                                  then (false);
                              return;
                          }
                          if (! target.existsAsFile())
                          {
                              // A new file name is written without asking.
                              safe->writeProject (target, then);
                              return;
                          }
                          // A file that exists (another project, maybe) is replaced only once the user agrees.
                          safe->dialogs().askToReplace (target, [safe, target, then] (bool replace)
                                                        {
                                                            if (safe == nullptr)
                                                                return;
                                                            if (replace)
                                                                safe->writeProject (target, then);
                                                            else if (then)
                                                                then (false);
                                                        });
                      });
}

void Toolbar::saveProject (Saved then)
{
    writeProject (getProjectFile(), then);
}

void Toolbar::writeProject (const juce::File& target, const Saved& then)
{
    // Both outcomes go to the host, which shows a failure message or records the saved file. The
    // callback then hears whether the write succeeded.
    const auto result = ProjectFiles::saveProject (root, target);
    if (result.failed())
        host.showMessage (ProjectFiles::saveFailedText (target, result.getErrorMessage()));
    else
        host.projectSaved (target);
    if (then)
        then (result.wasOk());
}
