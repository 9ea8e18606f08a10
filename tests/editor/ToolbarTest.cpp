// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "app/MainComponent.h"
#include "editor/ProjectFiles.h"
#include "editor/RecordButton.h"
#include "editor/RootEditor.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "support/AnsweredDialogs.h"
#include "support/TestSupport.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

// The application's main component in a window of its own at the editor's logical size, with
// the keyboard focus, dialogs answered by the test and refusals collected.
struct ToolbarApp
{
    ToolbarApp()
    {
        main.makeFileDialogs = [r = dialogs] { return std::make_unique<AnsweredDialogs> (r); };
        main.showRefusal = [this] (const juce::String& text) { messages.add (text); };
        main.setBounds (0, 0, 1135, 830);
        window = std::make_unique<EditorTest::OnDesktop> (main);
        main.getPeer()->grabFocus();
        focused = TestSupport::pumpUntil ([this] { return main.getRootEditor()->hasKeyboardFocus (true); }, 3000);
    }

    ~ToolbarApp()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (auto* dialog = toolbar().getAudioSettingsDialog())
            delete dialog;
        window.reset();
    }

    RootEditor& editor() { return *main.getRootEditor(); }
    Toolbar& toolbar() { return editor().getToolbar(); }
    juce::ValueTree root() { return main.getRoot(); }
    juce::ValueTree playhead() { return root().getChildWithName (ModelIds::PLAYHEAD); }
    juce::UndoManager& undo() { return main.getUndoManager(); }

    void click (juce::Component& c, juce::ModifierKeys button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        window->input().click (window->at (c, c.getLocalBounds().getCentre()), button);
    }

    // A key through the window, to the component with the keyboard focus, once the editor has it
    // back: a menu that just closed hands it back through the window manager, which may give the
    // X focus to whatever lies under the pointer instead (a user then clicks the window).
    void key (int code, juce::ModifierKeys modifiers = {})
    {
        const auto focusedHere = [this] { return main.getRootEditor()->hasKeyboardFocus (true); };
        if (! TestSupport::pumpUntil (focusedHere, 1000))
        {
            main.getPeer()->grabFocus();
            TestSupport::pumpUntil (focusedHere, 3000);
        }
        main.getPeer()->handleKeyPress (juce::KeyPress (code, modifiers, 0));
    }

    // Keys to the menu that is open (the one in front, when a submenu is open too).
    bool keysToMenu (std::initializer_list<int> codes)
    {
        if (! TestSupport::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 2000))
            return false;
        for (auto code : codes)
        {
            auto* menu = juce::Component::getCurrentlyModalComponent();
            if (menu == nullptr || menu->getPeer() == nullptr)
                return false;
            menu->getPeer()->handleKeyPress (juce::KeyPress (code));
            TestSupport::pump (20);
        }
        return true;
    }

    // Runs posted calls: the project switch that a command posted, the menus' callbacks.
    void settle() { TestSupport::pump (50); }

    MainComponent main;
    std::shared_ptr<DialogRequests> dialogs = std::make_shared<DialogRequests>();
    juce::StringArray messages;
    std::unique_ptr<EditorTest::OnDesktop> window;
    bool focused = false;
};

juce::File toolbarFilesFolder()
{
    auto folder = TestSupport::temporaryHome().getChildFile ("toolbar files");
    folder.createDirectory();
    return folder;
}

void setBpm (ToolbarApp& app, int bpm)
{
    app.undo().beginNewTransaction();
    app.playhead().setProperty (ModelIds::bpm, bpm, &app.undo());
}
} // namespace

TEST (Toolbar, LayoutOfEveryControl)
{
    MainComponent main;
    main.setSize (1135, 830);
    auto& bar = main.getRootEditor()->getToolbar();
    const auto centre = [] (juce::Component& c) { return c.getBounds().getCentre(); };
    EXPECT_EQ (bar.getMenuButton().getBounds(), juce::Rectangle<int> (20, 30, 50, 50));
    EXPECT_EQ (bar.getTempoSlider().getBounds(), juce::Rectangle<int> (90, 0, 90, 110));
    EXPECT_EQ (centre (bar.getTimeSigEditor()), juce::Point<int> (225, 55));
    EXPECT_EQ (centre (bar.getMetronomeButton()), juce::Point<int> (315, 55));
    EXPECT_EQ (centre (bar.getMasterGainSlider()), juce::Point<int> (1090, 55));
    EXPECT_EQ (bar.getPanicButton().getBounds(), juce::Rectangle<int> (1108, 3, 25, 25));
    EXPECT_EQ (centre (bar.getRecordButton()), juce::Point<int> (1000, 55));
    EXPECT_EQ (centre (bar.getPlayButton()), juce::Point<int> (910, 55));
    EXPECT_EQ (centre (bar.getUndoButton()), juce::Point<int> (800, 55));
    EXPECT_EQ (centre (bar.getRedoButton()), juce::Point<int> (840, 55));
    EXPECT_EQ (bar.getUndoButton().getWidth(), 50);
}

TEST (Toolbar, ButtonsWriteTheTreeThroughTheWindow)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    auto& bar = app.toolbar();
    auto metronome = app.root().getChildWithName (ModelIds::METRONOME);
    auto trackList = app.root().getChildWithName (ModelIds::TRACK_LIST);

    app.click (bar.getPlayButton());
    EXPECT_TRUE ((bool) app.playhead()[ModelIds::play]);
    EXPECT_TRUE (bar.getPlayButton().getToggleState());
    app.click (bar.getPlayButton());
    EXPECT_FALSE ((bool) app.playhead()[ModelIds::play]);

    app.click (bar.getMetronomeButton());
    EXPECT_TRUE ((bool) metronome[ModelIds::play]);
    EXPECT_TRUE (bar.getMetronomeButton().getToggleState());

    // The engine clears the panic flag at once; the write is what the button does.
    struct PanicSeen : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { seen |= p == ModelIds::panic; }
        bool seen = false;
    } panic;
    trackList.addListener (&panic);
    app.click (bar.getPanicButton());
    trackList.removeListener (&panic);
    EXPECT_TRUE (panic.seen);

    // None of these is an undo step.
    EXPECT_FALSE (app.undo().canUndo());

    // Undo and redo follow the history: grey and deaf without one.
    EXPECT_FALSE (bar.getUndoButton().getToggleState());
    setBpm (app, 150);
    app.settle(); // the history's change message
    EXPECT_TRUE (bar.getUndoButton().getToggleState());
    EXPECT_FALSE (bar.getRedoButton().getToggleState());
    app.click (bar.getUndoButton());
    EXPECT_EQ ((int) app.playhead()[ModelIds::bpm], 120);
    app.settle();
    EXPECT_FALSE (bar.getUndoButton().getToggleState());
    bool selfClicks = true, childClicks = true;
    bar.getUndoButton().getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (bar.getRedoButton().getToggleState());
    app.click (bar.getUndoButton()); // goes through to the toolbar: nothing happens
    app.click (bar.getRedoButton());
    EXPECT_EQ ((int) app.playhead()[ModelIds::bpm], 150);
}

TEST (Toolbar, EnablementFollowsTheControllerAndRecording)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    auto& bar = app.toolbar();
    auto root = app.root();
    auto playhead = app.playhead();
    const auto enabledControls = [&]
    {
        juce::StringArray names;
        const std::pair<const char*, juce::Component*> all[] = {
            { "menu", &bar.getMenuButton() }, { "tempo", &bar.getTempoSlider() }, { "timeSig", &bar.getTimeSigEditor() },
            { "metronome", &bar.getMetronomeButton() }, { "play", &bar.getPlayButton() }, { "record", &bar.getRecordButton() },
            { "undo", &bar.getUndoButton() }, { "redo", &bar.getRedoButton() }, { "gain", &bar.getMasterGainSlider() },
            { "panic", &bar.getPanicButton() },
        };
        for (const auto& [name, c] : all)
            if (c->isEnabled())
                names.add (name);
        return names.joinIntoString (" ");
    };

    EXPECT_EQ (enabledControls(), "menu tempo timeSig metronome play undo redo gain panic");
    playhead.setProperty (ModelIds::recordEnable, true, nullptr);
    EXPECT_EQ (enabledControls(), "menu tempo timeSig metronome play record undo redo gain panic");

    root.setProperty (ModelIds::menuFromRemote, 3, nullptr);
    EXPECT_EQ (enabledControls(), "");
    playhead.setProperty (ModelIds::recordEnable, false, nullptr);
    playhead.setProperty (ModelIds::recordEnable, true, nullptr);
    EXPECT_EQ (enabledControls(), "record");
    root.setProperty (ModelIds::menuFromRemote, 0, nullptr);

    // Recording: the record button alone, and it stops the take even when the armed track was
    // disarmed meanwhile.
    app.click (bar.getRecordButton());
    EXPECT_TRUE ((bool) playhead[ModelIds::record]);
    EXPECT_EQ (enabledControls(), "record");
    playhead.setProperty (ModelIds::recordEnable, false, nullptr);
    EXPECT_EQ (enabledControls(), "record");
    app.click (bar.getRecordButton());
    EXPECT_FALSE ((bool) playhead[ModelIds::record]);
    EXPECT_EQ (enabledControls(), "menu tempo timeSig metronome play undo redo gain panic");
}

TEST (Toolbar, ShortcutsRunTheCommandsWithTheButtonsEnablement)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    ASSERT_TRUE (app.focused);
    auto playhead = app.playhead();

    app.key (juce::KeyPress::spaceKey);
    EXPECT_TRUE ((bool) playhead[ModelIds::play]);
    app.key (juce::KeyPress::spaceKey);
    EXPECT_FALSE ((bool) playhead[ModelIds::play]);
    EXPECT_FALSE (app.undo().canUndo());

    setBpm (app, 140);
    app.key ('z', ctrl);
    EXPECT_EQ ((int) playhead[ModelIds::bpm], 120);
    app.key ('y', ctrl);
    EXPECT_EQ ((int) playhead[ModelIds::bpm], 140);

    app.key ('s', ctrl);
    ASSERT_EQ (app.dialogs->requests.size(), 1u);
    EXPECT_EQ (app.dialogs->requests[0].title, "Save Project As");
    EXPECT_EQ (app.dialogs->requests[0].pattern, "*.tlnproject");
    EXPECT_TRUE (app.dialogs->requests[0].forSaving);
    app.dialogs->answer ({});
    app.key ('s', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_EQ (app.dialogs->requests.size(), 1u);
    app.dialogs->answer ({});
    app.key ('o', ctrl);
    app.dialogs->answerQuestion (SaveAnswer::dontSave); // the tempo changed
    ASSERT_EQ (app.dialogs->requests.size(), 1u);
    EXPECT_EQ (app.dialogs->requests[0].title, "Open Project");
    EXPECT_FALSE (app.dialogs->requests[0].forSaving);
    app.dialogs->answer ({});

    // During a take no shortcut acts: Ctrl+N or Ctrl+O would throw the take away.
    juce::Component::SafePointer<RootEditor> editorBefore (&app.editor());
    playhead.setProperty (ModelIds::recordEnable, true, nullptr);
    playhead.setProperty (ModelIds::record, true, nullptr);
    const bool playing = playhead[ModelIds::play]; // the engine may start the transport with the take
    for (const auto& [code, modifiers] : { std::pair<int, juce::ModifierKeys> { 'n', ctrl }, { 'o', ctrl }, { 's', ctrl },
                                           { juce::KeyPress::spaceKey, {} }, { 'z', ctrl } })
        app.key (code, modifiers);
    app.settle();
    EXPECT_NE (editorBefore.getComponent(), nullptr);
    EXPECT_TRUE (app.dialogs->requests.empty());
    EXPECT_EQ ((bool) playhead[ModelIds::play], playing);
    EXPECT_EQ ((int) playhead[ModelIds::bpm], 140);
    playhead.setProperty (ModelIds::record, false, nullptr);

    // New, the changes let go: the switch runs after the command has returned, never inside it.
    app.key ('n', ctrl);
    app.dialogs->answerQuestion (SaveAnswer::dontSave);
    EXPECT_NE (editorBefore.getComponent(), nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editorBefore == nullptr; })) << app.messages.joinIntoString ("|");
    EXPECT_EQ ((int) app.playhead()[ModelIds::bpm], 120);
}

TEST (Toolbar, RecordButtonMenuSetsTheQuantizationAsOneStep)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    auto trackList = app.root().getChildWithName (ModelIds::TRACK_LIST);
    auto& record = app.toolbar().getRecordButton();

    const auto ticked = [&]
    {
        juce::StringArray texts;
        const auto menu = record.createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                texts.add (it.getItem().text);
        return texts.joinIntoString (" ");
    };
    EXPECT_EQ (ticked(), "1/16");
    trackList.setProperty (ModelIds::quantization, 4, nullptr);
    EXPECT_EQ (ticked(), "");

    // Right click, then the fourth item: "1/8". The button takes input only while a track is armed.
    app.playhead().setProperty (ModelIds::recordEnable, true, nullptr);
    app.click (record, right);
    ASSERT_TRUE (app.keysToMenu ({ juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey,
                                   juce::KeyPress::downKey, juce::KeyPress::returnKey }));
    app.settle();
    EXPECT_EQ ((int) trackList[ModelIds::quantization], 9);
    EXPECT_FALSE ((bool) app.playhead()[ModelIds::record]) << "a right click does not record";
    app.key ('z', ctrl);
    EXPECT_EQ ((int) trackList[ModelIds::quantization], 4);

    // A menu still open when its button goes (a project switch) calls back into nothing.
    app.click (app.toolbar().getRecordButton(), right);
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 2000));
    app.main.loadProject (ModelDefaults::createRoot());
    app.keysToMenu ({ juce::KeyPress::downKey, juce::KeyPress::returnKey });
    app.settle();
    EXPECT_EQ ((int) app.root().getChildWithName (ModelIds::TRACK_LIST)[ModelIds::quantization], 10);
}

TEST (Toolbar, MainMenuOpensTheDialogsAndRefreshesThePresets)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    const auto down = juce::KeyPress::downKey;

    // A preset added on disk appears after "Preset List" > "Refresh".
    juce::PluginDescription synth;
    synth.name = "Synth";
    synth.pluginFormatName = "VST3";
    synth.fileOrIdentifier = "/nowhere/Synth.vst3";
    app.main.getSoundList().getKnownPluginList().addType (synth);
    TestSupport::pump (1100); // the library takes in the new plugin first
    const auto presetFile = app.main.getSoundList().getPresetRoots().user.getChildFile ("Bank/Category/Pad.tlnpreset");
    ASSERT_TRUE (presetFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (ProjectFiles::writeTree (ModelDefaults::createPresetFromPlugin ("Synth", "VST3", {}), presetFile).wasOk());
    const auto banks = [&] { return app.root().getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST).getNumChildren(); };
    EXPECT_EQ (banks(), 0);
    app.click (app.toolbar().getMenuButton());
    ASSERT_TRUE (app.keysToMenu ({ down, down, down, down, down, down, down, juce::KeyPress::rightKey, juce::KeyPress::returnKey }));
    app.settle();
    EXPECT_EQ (banks(), 1);

    // The dialogs are modal: each is closed before the next is opened.
    app.click (app.toolbar().getMenuButton());
    ASSERT_TRUE (app.keysToMenu ({ down, down, down, down, down, juce::KeyPress::returnKey }));
    app.settle();
    juce::Component::SafePointer<juce::DialogWindow> settings (app.toolbar().getAudioSettingsDialog());
    ASSERT_NE (settings.getComponent(), nullptr);
    EXPECT_EQ (settings->getName(), "Audio/MIDI Settings");
    auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*> (settings->getContentComponent());
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (&selector->deviceManager, &app.main.getDeviceManager());
    delete settings.getComponent();

    app.click (app.toolbar().getMenuButton());
    ASSERT_TRUE (app.keysToMenu ({ down, down, down, down, down, down, juce::KeyPress::returnKey }));
    app.settle();
    juce::Component::SafePointer<juce::DialogWindow> plugins (app.toolbar().getPluginListDialog());
    ASSERT_NE (plugins.getComponent(), nullptr);
    EXPECT_EQ (plugins->getName(), "Plugin List");
    EXPECT_NE (dynamic_cast<juce::PluginListComponent*> (plugins->getContentComponent()), nullptr);

    // A project switch takes the sound library with it, and with it the plugin list.
    app.main.loadProject (ModelDefaults::createRoot());
    EXPECT_EQ (plugins.getComponent(), nullptr);
    app.settle();
}

TEST (Toolbar, FilesThroughTheChoosers)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    const auto folder = toolbarFilesFolder();
    const auto song = folder.getChildFile ("Song.tlnproject");
    setBpm (app, 133);

    // Save without a file asks for one; the extension is added to the typed name.
    app.toolbar().save();
    ASSERT_EQ (app.dialogs->requests.size(), 1u);
    app.dialogs->answer (folder.getChildFile ("Song"));
    ASSERT_TRUE (song.existsAsFile());
    EXPECT_EQ (app.toolbar().getProjectFile(), song);

    // Save again writes the same file without a dialog.
    setBpm (app, 134);
    app.toolbar().save();
    EXPECT_TRUE (app.dialogs->requests.empty());
    EXPECT_EQ ((int) ProjectFiles::readProject (song).tree.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm], 134);

    // A file deleted meanwhile: Save asks again.
    ASSERT_TRUE (song.deleteFile());
    app.toolbar().save();
    ASSERT_EQ (app.dialogs->requests.size(), 1u);
    app.dialogs->answer (song);
    ASSERT_TRUE (song.existsAsFile());

    // Files that cannot be opened: refused with a message, the project and its history kept.
    const auto damaged = folder.getChildFile ("Damaged.tlnproject");
    juce::MemoryBlock bytes;
    song.loadFileAsData (bytes);
    ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    const auto unknownPlugin = folder.getChildFile ("Unknown.tlnproject");
    auto withUnknown = ModelDefaults::createRoot();
    withUnknown.getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack ("Nowhere", "VST3"), nullptr);
    ASSERT_TRUE (ProjectFiles::writeTree (withUnknown, unknownPlugin).wasOk());

    juce::Component::SafePointer<RootEditor> editorBefore (&app.editor());
    for (const auto& file : { damaged, unknownPlugin, folder.getChildFile ("Missing.tlnproject"), juce::File() })
    {
        SCOPED_TRACE (file.getFileName());
        app.messages.clear();
        app.toolbar().openProject();
        app.dialogs->answer (file);
        app.settle();
        EXPECT_NE (editorBefore.getComponent(), nullptr);
        EXPECT_TRUE (app.undo().canUndo());
        if (file == damaged || file == unknownPlugin)
            ASSERT_EQ (app.messages.size(), 1);
        else
            EXPECT_TRUE (app.messages.isEmpty());
    }
    // An Open that did not switch leaves Save writing to this project's own file.
    app.toolbar().save();
    EXPECT_TRUE (app.dialogs->requests.empty());

    // A good file: the project switches after the dialog's callback, with an empty history.
    app.toolbar().openProject();
    app.dialogs->answer (song);
    EXPECT_NE (editorBefore.getComponent(), nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editorBefore == nullptr; }));
    EXPECT_EQ ((int) app.playhead()[ModelIds::bpm], 134);
    EXPECT_FALSE (app.undo().canUndo());
    // Save after Open writes the opened file, without a dialog.
    EXPECT_EQ (app.toolbar().getProjectFile(), song);
    setBpm (app, 135);
    app.key ('s', ctrl);
    EXPECT_TRUE (app.dialogs->requests.empty());
    EXPECT_EQ ((int) ProjectFiles::readProject (song).tree.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm], 135);

    // A chooser still open when its toolbar goes answers into nothing.
    app.toolbar().saveProjectAs();
    ASSERT_EQ (app.dialogs->requests.size(), 1u);
    app.main.loadProject (ModelDefaults::createRoot());
    app.dialogs->answer (folder.getChildFile ("Late"));
    EXPECT_FALSE (folder.getChildFile ("Late.tlnproject").exists());
}

TEST (Toolbar, AFailedSaveIsReported)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    const auto folderNamedLikeAFile = toolbarFilesFolder().getChildFile ("Taken.tlnproject");
    ASSERT_TRUE (folderNamedLikeAFile.getChildFile ("inside").create().wasOk());
    app.toolbar().saveProjectAs();
    app.dialogs->answer (folderNamedLikeAFile);
    ASSERT_EQ (app.messages.size(), 1);
    EXPECT_TRUE (app.messages[0].contains ("could not be saved"));
    EXPECT_TRUE (folderNamedLikeAFile.getChildFile ("inside").existsAsFile());
}

// The folder scanned holds only amsynth, which the tests require: what else a machine has
// installed (plugins that fail their scan, files that are no plugin, plugins that leak) must not
// decide the result.
TEST (Toolbar, PluginListScansAPluginFolder)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    const auto down = juce::KeyPress::downKey;
    auto& soundList = app.main.getSoundList();
    juce::AudioPluginFormat* vst = nullptr;
    for (int i = 0; i < soundList.getFormatManager().getNumFormats(); ++i)
        if (soundList.getFormatManager().getFormat (i)->getName() == "VST")
            vst = soundList.getFormatManager().getFormat (i);
    ASSERT_NE (vst, nullptr);
    const juce::File amsynth ("/usr/lib/vst/amsynth_vst.so");
    ASSERT_TRUE (amsynth.existsAsFile()) << "amsynth is not installed";
    const auto folder = TestSupport::temporaryHome().getChildFile ("vst");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (amsynth.createSymbolicLink (folder.getChildFile (amsynth.getFileName()), true));
    const auto files = vst->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);
    ASSERT_EQ (files.size(), 1);
    // amsynth keeps its files below this folder of the (temporary) home.
    TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();

    app.click (app.toolbar().getMenuButton());
    ASSERT_TRUE (app.keysToMenu ({ down, down, down, down, down, down, juce::KeyPress::returnKey }));
    app.settle();
    auto* dialog = app.toolbar().getPluginListDialog();
    ASSERT_NE (dialog, nullptr);
    auto* list = dynamic_cast<juce::PluginListComponent*> (dialog->getContentComponent());
    ASSERT_NE (list, nullptr);

    // Whatever the list knew of the folder's plugins is forgotten first, so that the scan must find it.
    auto& known = soundList.getKnownPluginList();
    for (const auto& type : known.getTypesForFormat (*vst))
        known.removeType (type);
    list->scanFor (*vst, files);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! list->isScanning(); }, 60000));
    EXPECT_EQ (known.getTypesForFormat (*vst).size(), files.size()) << known.createXml()->toString();
    EXPECT_TRUE (soundList.getKnownPluginList().getBlacklistedFiles().isEmpty());
    // The sound library takes the new plugins into its lists within a second.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return soundList.hasPlugin ("amsynth_vst", "VST"); }, 3000));
}

// The record button's menu as it opens: the item of the quantization set, and only it, ticked;
// none for a grid the menu does not offer (a beat, 5).
TEST (Toolbar, RecordMenuTicksAtMostTheItemOfTheQuantization)
{
    EditorTest::Project project;
    RecordButton record (project.playhead, &project.undo);
    const std::map<int, juce::String> offered { { 0, "none" }, { 7, "1/2" }, { 8, "1/4" }, { 9, "1/8" }, { 10, "1/16" }, { 11, "1/32" } };
    for (int grid = 0; grid <= 11; ++grid)
    {
        project.trackList.setProperty (ModelIds::quantization, grid, nullptr);
        juce::StringArray ticked;
        int items = 0;
        const auto menu = record.createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            ++items;
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        }
        EXPECT_EQ (items, 6);
        const auto expected = offered.count (grid) != 0 ? offered.at (grid) : juce::String();
        EXPECT_EQ (ticked.joinIntoString (" "), expected) << "quantization " << grid;
    }
}

TEST (Toolbar, ShortcutsActAgainOnceATypedValueIsTakenOrDropped)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    ASSERT_TRUE (app.focused);
    auto* peer = app.main.getPeer();
    auto& mouse = app.window->input();
    // Keys as the window gets them: to whatever has the keyboard focus, nothing grabbing it first.
    const auto press = [&] (int code, juce::ModifierKeys modifiers = {}, juce::juce_wchar c = 0)
    { peer->handleKeyPress (juce::KeyPress (code, modifiers, c)); };

    enum class End { returnKey, escapeKey, clickElsewhere };
    const struct
    {
        const char* name;
        bool gain;
        const char* typed;
        End end;
    } cases[] = {
        { "tempo, Return", false, "110", End::returnKey },
        { "tempo, Escape", false, "111", End::escapeKey },
        { "tempo, a click on the page", false, "112", End::clickElsewhere },
        { "master gain, Return", true, "-20", End::returnKey },
        { "master gain, Escape", true, "-21", End::escapeKey },
        { "master gain, a click on the page", true, "-22", End::clickElsewhere },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = c.gain ? app.root().getChildWithName (ModelIds::TRACK_LIST) : app.playhead();
        const auto& property = c.gain ? ModelIds::gain : ModelIds::bpm;
        auto& knob = c.gain ? app.toolbar().getMasterGainSlider().getKnob() : app.toolbar().getTempoSlider().getKnob();
        const auto before = node[property];

        mouse.pause (1000);
        mouse.doubleClick (app.window->at (knob, knob.getLocalBounds().getCentre()));
        auto* text = dynamic_cast<juce::Label*> (knob.getChildComponent (0));
        ASSERT_NE (text, nullptr);
        ASSERT_NE (text->getCurrentTextEditor(), nullptr) << "a double-click opens the value for typing";
        text->getCurrentTextEditor()->setText ({}, false);
        for (auto ch : juce::String (c.typed))
            press ((int) ch, {}, ch);
        if (c.end == End::returnKey)
            press (juce::KeyPress::returnKey);
        else if (c.end == End::escapeKey)
            press (juce::KeyPress::escapeKey);
        else
            mouse.click (app.window->at (app.editor(), { 100, 450 }));
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return text->getCurrentTextEditor() == nullptr; }));
        app.settle();

        const bool taken = c.end != End::escapeKey;
        EXPECT_EQ ((double) node[property], taken ? juce::String (c.typed).getDoubleValue() : (double) before);

        const bool playing = app.playhead()[ModelIds::play];
        press (juce::KeyPress::spaceKey);
        EXPECT_NE ((bool) app.playhead()[ModelIds::play], playing) << "Space";
        press (juce::KeyPress::spaceKey);
        if (taken)
        {
            press ('z', ctrl);
            EXPECT_EQ (node[property], before) << "Ctrl+Z";
        }
    }
}

TEST (Toolbar, NewAndOpenAskBeforeChangesAreLetGo)
{
    TRELIN_REQUIRE_DISPLAY();
    ToolbarApp app;
    ASSERT_TRUE (app.focused);
    auto& dialogs = *app.dialogs;
    const auto folder = toolbarFilesFolder().getChildFile ("asked");
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile ("Song.tlnproject");
    juce::Component::SafePointer<RootEditor> editor (&app.editor());
    const auto switched = [&]
    {
        const bool done = TestSupport::pumpUntil ([&] { return editor == nullptr; }, 2000);
        editor = &app.editor();
        return done;
    };
    const auto bpm = [&] { return (int) app.playhead()[ModelIds::bpm]; };

    // Nothing changed: nothing is asked. Playing, the page shown and the metronome are no changes.
    app.key (juce::KeyPress::spaceKey);
    app.root().setProperty (ModelIds::menu, 3, nullptr);
    app.click (app.toolbar().getMetronomeButton());
    app.key ('n', ctrl);
    EXPECT_TRUE (dialogs.questions.empty());
    ASSERT_TRUE (switched());

    // An edit undone is no change either.
    setBpm (app, 121);
    app.key ('z', ctrl);
    app.key ('n', ctrl);
    EXPECT_TRUE (dialogs.questions.empty());
    ASSERT_TRUE (switched());

    // Changed: New asks; Cancel leaves everything as it was.
    setBpm (app, 122);
    app.key ('n', ctrl);
    ASSERT_EQ (dialogs.questions.size(), 1u);
    dialogs.answerQuestion (SaveAnswer::cancel);
    app.settle();
    EXPECT_NE (editor.getComponent(), nullptr);
    EXPECT_EQ (bpm(), 122);
    EXPECT_TRUE (app.undo().canUndo());
    EXPECT_TRUE (dialogs.requests.empty());

    // Don't Save: the new project.
    app.key ('n', ctrl);
    dialogs.answerQuestion (SaveAnswer::dontSave);
    ASSERT_TRUE (switched());
    EXPECT_EQ (bpm(), 120);

    // Save without a file asks for one; cancelled, or failing, the project stays.
    setBpm (app, 123);
    app.key ('n', ctrl);
    dialogs.answerQuestion (SaveAnswer::save);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Save Project As");
    dialogs.answer (juce::File());
    app.settle();
    EXPECT_NE (editor.getComponent(), nullptr);
    EXPECT_EQ (bpm(), 123);

    const auto folderNamedLikeAFile = folder.getChildFile ("Taken.tlnproject");
    ASSERT_TRUE (folderNamedLikeAFile.getChildFile ("inside").create().wasOk());
    app.key ('n', ctrl);
    dialogs.answerQuestion (SaveAnswer::save);
    dialogs.answer (folderNamedLikeAFile);
    app.settle();
    EXPECT_NE (editor.getComponent(), nullptr);
    EXPECT_EQ (bpm(), 123);
    EXPECT_EQ (app.messages.size(), 1);

    // Saved: then the new project.
    app.key ('n', ctrl);
    dialogs.answerQuestion (SaveAnswer::save);
    dialogs.answer (folder.getChildFile ("Song"));
    ASSERT_TRUE (switched());
    EXPECT_EQ ((int) ProjectFiles::readProject (song).tree.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm], 123);
    EXPECT_EQ (bpm(), 120);

    // Open asks before its chooser: Cancel shows no chooser.
    setBpm (app, 124);
    app.key ('o', ctrl);
    dialogs.answerQuestion (SaveAnswer::cancel);
    EXPECT_TRUE (dialogs.requests.empty());
    // Don't Save: the chooser, and the chosen project.
    app.key ('o', ctrl);
    dialogs.answerQuestion (SaveAnswer::dontSave);
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Open Project");
    dialogs.answer (song);
    ASSERT_TRUE (switched());
    EXPECT_EQ (bpm(), 123);

    // Just opened: nothing to ask. Changed and saved (to the opened file): nothing to ask.
    app.key ('o', ctrl);
    EXPECT_TRUE (dialogs.questions.empty());
    dialogs.answer (juce::File());
    setBpm (app, 125);
    app.key ('s', ctrl);
    EXPECT_TRUE (dialogs.requests.empty());
    app.key ('n', ctrl);
    EXPECT_TRUE (dialogs.questions.empty());
    ASSERT_TRUE (switched());

    // Save from the question writes the opened file; the project it opens has that tempo.
    app.key ('o', ctrl);
    dialogs.answer (song);
    ASSERT_TRUE (switched());
    setBpm (app, 126);
    app.key ('o', ctrl);
    dialogs.answerQuestion (SaveAnswer::save);
    ASSERT_EQ (dialogs.requests.size(), 1u) << "the Open chooser, once the project is saved";
    EXPECT_EQ (dialogs.requests[0].title, "Open Project");
    EXPECT_EQ ((int) ProjectFiles::readProject (song).tree.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm], 126);
    dialogs.answer (song);
    ASSERT_TRUE (switched());
    EXPECT_EQ (bpm(), 126);
}
