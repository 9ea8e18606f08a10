// SPDX-License-Identifier: GPL-3.0-or-later
// No work lost without a question, in the real main window with real X input: keys after a typed
// tempo and master gain, New with its question (Cancel, Don't Save, Save through the real file
// chooser), Open, a change saved with Ctrl+S into the opened file, and the window closed with the
// question (Cancel, then Save), the close asked for as the window manager asks; a control turned
// in a plugin's own window, and a take recording when the window is closed, asked about too.
// Screenshots go to <build>/editor-screenshots.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/ProjectFiles.h"
#include "editor/LoopHexMatrix.h"
#include "editor/LoopTab.h"
#include "editor/PluginWindow.h"
#include "editor/RootEditor.h"
#include "editor/TabBar.h"
#include "editor/TrackHex.h"
#include "engine/Recorder.h"
#include "engine/RootProcessor.h"
#include "engine/Track.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "support/ControllerEmulator.h"
#include "support/TestSupport.h"
#include "surface/Remote.h"
#include "WindowTools.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
// Asks the window to close as the window manager does when its close button is pressed: the
// WM_DELETE_WINDOW message of WM_PROTOCOLS (twm, the test display's window manager, shows no
// close button). The X library is loaded here, as the framework loads it, without its headers.
bool requestClose (juce::Component& window)
{
    using Display = void;
    // XClientMessageEvent, within the 24 longs of an XEvent.
    struct ClientMessage
    {
        int type;
        unsigned long serial;
        int sendEvent;
        Display* display;
        unsigned long window, messageType;
        int format;
        long data[5];
        long pad[24 - 12];
    };
    constexpr int clientMessage = 33;

    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    const auto open = (Display* (*) (const char*)) dlsym (x11, "XOpenDisplay");
    const auto atom = (unsigned long (*) (Display*, const char*, int)) dlsym (x11, "XInternAtom");
    const auto send = (int (*) (Display*, unsigned long, int, long, ClientMessage*)) dlsym (x11, "XSendEvent");
    const auto flush = (int (*) (Display*)) dlsym (x11, "XFlush");
    const auto close = (int (*) (Display*)) dlsym (x11, "XCloseDisplay");
    bool sent = false;
    if (open != nullptr && atom != nullptr && send != nullptr && flush != nullptr && close != nullptr)
    {
        if (auto* display = open (nullptr))
        {
            ClientMessage message {};
            message.type = clientMessage;
            message.window = (unsigned long) (juce::pointer_sized_int) window.getWindowHandle();
            message.messageType = atom (display, "WM_PROTOCOLS", 0);
            message.format = 32;
            message.data[0] = (long) atom (display, "WM_DELETE_WINDOW", 0);
            sent = send (display, message.window, 0, 0, &message) != 0;
            flush (display);
            close (display);
        }
    }
    dlclose (x11);
    return sent;
}

// The question's window, answered with its buttons' keys: the first letter of "Save" and
// "Don't Save", Escape for "Cancel". A window new on this display may take a few seconds
// before it hears its first input: the key is pressed again, as a user does, until the
// window closes. shot: a screenshot of the question first, unless empty.
bool answerQuestion (const juce::String& answer, const juce::File& shot = {})
{
    using namespace WindowTools;
    juce::Component::SafePointer<juce::Component> question (waitForWindow (FileDialogs::askToSaveTitle));
    if (question == nullptr)
    {
        ADD_FAILURE() << "no question";
        return false;
    }
    EXPECT_NE (buttonTitled (*question, answer), nullptr) << answer;
    TestSupport::pump (300);
    if (shot != juce::File() && question != nullptr)
        screenshot (*question, shot);
    const auto id = windowId (*question);
    const auto keyName = answer == "Cancel" ? juce::String ("Escape") : answer.substring (0, 1).toLowerCase();
    for (int i = 0; i < 10 && question != nullptr; ++i)
    {
        run ({ "xdotool", "key", "--window", id, keyName });
        TestSupport::pumpUntil ([&] { return question == nullptr; }, 1000);
    }
    return question == nullptr;
}

// The system's dialogs, counting the requests to bring them to the front.
class FrontCountingDialogs : public NativeFileDialogs
{
public:
    explicit FrontCountingDialogs (int& c) : count (c) {}
    void bringToFront() override
    {
        ++count;
        NativeFileDialogs::bringToFront();
    }

private:
    int& count;
};

juce::ValueTree savedTrack (const juce::File& file)
{
    return ProjectFiles::readProject (file).tree.getChildWithName (ModelIds::TRACK_LIST).getChild (0);
}
} // namespace

TEST (UnsavedWorkRoad, QuestionsBeforeChangesGoSaveAfterOpenAndKeysAfterTypedValues)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    const auto folder = TestSupport::temporaryHome().getChildFile ("unsaved-road");
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile ("Song.tlnproject");
    const auto shots = screenshotFolder();

    auto window = start();
    auto& main = mainOf (*window);
    int quits = 0;
    window->quit = [&] { ++quits; };

    const auto editor = [&] { return main.getRootEditor(); };
    const auto playhead = [&] { return main.getRoot().getChildWithName (ModelIds::PLAYHEAD); };
    const auto bpm = [&] { return (int) playhead()[ModelIds::bpm]; };
    const auto savedBpm = [&] { return (int) ProjectFiles::readProject (song).tree.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm]; };
    const auto key = [&] (const juce::String& name) { keys (*window, { name }); };
    // A value typed into a knob: a double-click opens it, the keys type it, then Return or Escape.
    const auto typeInto = [&] (juce::Slider& knob, const juce::String& text, const juce::String& end)
    {
        clickAt (xCentreOf (*window, knob), 1, 2);
        auto* label = dynamic_cast<juce::Label*> (knob.getChildComponent (0));
        if (label == nullptr || ! pumpUntil ([&] { return label->getCurrentTextEditor() != nullptr; }, 3000))
            return false;
        run ({ "xdotool", "type", "--window", windowId (*window), "--delay", "20", text });
        key (end);
        return pumpUntil ([&] { return label->getCurrentTextEditor() == nullptr; }, 3000);
    };
    const auto typeTempo = [&] (int value) { return typeInto (editor()->getToolbar().getTempoSlider().getKnob(), juce::String (value), "Return"); };
    const auto switched = [&] (juce::Component::SafePointer<RootEditor>& before)
    {
        const bool done = pumpUntil ([&] { return before == nullptr; }, 5000);
        before = editor();
        return done && pumpUntil ([&] { return editor()->hasKeyboardFocus (true); }, 3000);
    };
    juce::Component::SafePointer<RootEditor> current (editor());
    ASSERT_TRUE (focusEditor (*window));

    // 1. A typed tempo taken with Return: Space plays and stops, Ctrl+Z takes the tempo back,
    // Ctrl+Y brings it again. A typed master gain dropped with Escape: Space still plays.
    ASSERT_TRUE (typeTempo (110));
    EXPECT_EQ (bpm(), 110);
    key ("space");
    EXPECT_TRUE (pumpUntil ([&] { return (bool) playhead()[ModelIds::play]; }, 3000)) << "Space after a typed tempo";
    key ("space");
    EXPECT_TRUE (pumpUntil ([&] { return ! (bool) playhead()[ModelIds::play]; }, 3000));
    key ("ctrl+z");
    EXPECT_TRUE (pumpUntil ([&] { return bpm() == 120; }, 3000)) << "Ctrl+Z after a typed tempo";
    key ("ctrl+y");
    EXPECT_TRUE (pumpUntil ([&] { return bpm() == 110; }, 3000));
    auto gain = main.getRoot().getChildWithName (ModelIds::TRACK_LIST);
    const auto gainBefore = gain[ModelIds::gain];
    ASSERT_TRUE (typeInto (editor()->getToolbar().getMasterGainSlider().getKnob(), "-30", "Escape"));
    EXPECT_EQ (gain[ModelIds::gain], gainBefore);
    key ("space");
    EXPECT_TRUE (pumpUntil ([&] { return (bool) playhead()[ModelIds::play]; }, 3000)) << "Space after a dropped master gain";
    key ("space");
    EXPECT_TRUE (pumpUntil ([&] { return ! (bool) playhead()[ModelIds::play]; }, 3000));

    // 2. New asks: Cancel keeps the changed project, Don't Save lets it go.
    key ("ctrl+n");
    ASSERT_TRUE (answerQuestion ("Cancel", shots.getChildFile ("unsaved-question.png")));
    TestSupport::pump (200);
    EXPECT_EQ (current.getComponent(), editor());
    EXPECT_EQ (bpm(), 110);
    ASSERT_TRUE (focusEditor (*window));
    key ("ctrl+n");
    ASSERT_TRUE (answerQuestion ("Don't Save"));
    ASSERT_TRUE (switched (current)) << "Don't Save did not switch";
    EXPECT_EQ (bpm(), 120);

    // 3. Changed again, New, Save: the real chooser, then the new project.
    ASSERT_TRUE (focusEditor (*window));
    ASSERT_TRUE (typeTempo (115));
    key ("ctrl+n");
    ASSERT_TRUE (answerQuestion ("Save"));
    answerChooser ("Save Project As", folder.getChildFile ("Song"), [&] { return song.existsAsFile(); });
    ASSERT_TRUE (song.existsAsFile()) << "nothing saved";
    ASSERT_TRUE (switched (current)) << "Save did not go on to the new project";
    EXPECT_EQ (savedBpm(), 115);
    EXPECT_EQ (bpm(), 120);

    // 4. Nothing changed: Open asks nothing. Then a change, and Ctrl+S writes the opened file.
    ASSERT_TRUE (focusEditor (*window));
    key ("ctrl+o");
    answerChooser ("Open Project", song, [&] { return current == nullptr; });
    ASSERT_TRUE (switched (current)) << "Open did not switch";
    EXPECT_EQ (bpm(), 115);
    ASSERT_TRUE (focusEditor (*window));
    ASSERT_TRUE (typeTempo (117));
    key ("ctrl+s");
    EXPECT_TRUE (pumpUntil ([&] { return savedBpm() == 117; }, 3000)) << "Ctrl+S did not write the opened file";
    EXPECT_EQ (waitForWindow ("Save Project As", 500), nullptr);
    screenshot (*window, shots.getChildFile ("unsaved-saved-after-open.png"));

    // 5. Closing: nothing changed, the application quits; changed, Cancel keeps it, Save writes
    // the opened file and quits.
    ASSERT_TRUE (requestClose (*window));
    EXPECT_TRUE (pumpUntil ([&] { return quits == 1; }, 3000));
    ASSERT_TRUE (focusEditor (*window));
    ASSERT_TRUE (typeTempo (118));
    ASSERT_TRUE (requestClose (*window));
    ASSERT_TRUE (answerQuestion ("Cancel"));
    TestSupport::pump (200);
    EXPECT_EQ (quits, 1);
    ASSERT_TRUE (requestClose (*window));
    ASSERT_TRUE (answerQuestion ("Save"));
    EXPECT_TRUE (pumpUntil ([&] { return quits == 2; }, 3000));
    EXPECT_EQ (savedBpm(), 118);
}

// A control turned in a plugin's own window is asked about at close. The fixture synth's editor
// is the framework's generic one; in its window (the title bar included) the Level slider runs
// from x 135 to 290 at y 46.
TEST (UnsavedWorkRoad, AControlTurnedInAPluginWindowIsAskedAboutAtClose)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    const auto folder = TestSupport::temporaryHome().getChildFile ("unsaved-plugin");
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile ("Synth.tlnproject");
    const auto shots = screenshotFolder();

    auto window = start();
    auto& main = mainOf (*window);
    int quits = 0;
    window->quit = [&] { ++quits; };
    ASSERT_TRUE (openFixtureSynthProject (main, song));
    const auto stateInFile = [&] { return savedTrack (song)[ModelIds::pluginState]; };
    const auto opened = stateInFile();

    // The plugin's window, from the track cell's menu on the loops page (its first item).
    auto* cell = trackCellOnLoopsPage (*window, 0);
    ASSERT_NE (cell, nullptr);
    ASSERT_TRUE (chooseFromMenu (*window, *cell, { "Down", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return cell->getPluginWindow() != nullptr && cell->getPluginWindow()->isShowing(); }, 3000));
    juce::Component::SafePointer<PluginWindow> pluginWindow (cell->getPluginWindow());
    ASSERT_NE (pluginWindow->getEditor(), nullptr);
    auto* level = pluginWindow->getPlugin()->getParameters()[0];
    ASSERT_NE (level, nullptr);
    EXPECT_NEAR (level->getValue(), 0.7f, 0.001f);
    TestSupport::pump (500);

    // Level from 0.7 to about 0.22: a click on its slider.
    const auto levelAt = xPositionOf (*pluginWindow) + juce::Point<int> (135 + 155 * 22 / 100, 46);
    for (int i = 0; i < 5 && level->getValue() > 0.5f; ++i)
    {
        run ({ "xdotool", "windowfocus", "--sync", windowId (*pluginWindow) });
        clickAt (levelAt);
        pumpUntil ([&] { return level->getValue() < 0.5f; }, 1000);
    }
    ASSERT_LT (level->getValue(), 0.5f) << "the click did not reach the slider";
    EXPECT_NEAR (level->getValue(), 0.22f, 0.05f);
    const auto turnedTo = level->getValue();
    TestSupport::pump (300);
    screenshot (*pluginWindow, shots.getChildFile ("unsaved-plugin-window.png"));

    // The plugin's window hidden again from the cell's menu, then the main window closed as the
    // window manager asks: the question.
    ASSERT_TRUE (chooseFromMenu (*window, *cell, { "Down", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return pluginWindow == nullptr || ! pluginWindow->isShowing(); }, 3000));
    ASSERT_TRUE (requestClose (*window));
    ASSERT_TRUE (answerQuestion ("Cancel")) << "quits " << quits;
    TestSupport::pump (200);
    EXPECT_EQ (quits, 0);

    // Saved with the question's Save: the file holds the turned control, and closing asks no more.
    ASSERT_TRUE (requestClose (*window));
    ASSERT_TRUE (answerQuestion ("Save"));
    EXPECT_TRUE (pumpUntil ([&] { return quits == 1; }, 3000));
    EXPECT_NE (stateInFile(), opened);
    ASSERT_TRUE (requestClose (*window));
    EXPECT_TRUE (pumpUntil ([&] { return quits == 2; }, 3000));
    EXPECT_EQ (waitForWindow (FileDialogs::askToSaveTitle, 500), nullptr);
    EXPECT_NEAR (level->getValue(), turnedTo, 0.001f);
}

// Closing while a take records: the take ends as the record button ends it, its clip joins the
// project, and then the question comes. A second close while it shows brings it to the front.
TEST (UnsavedWorkRoad, ClosedWhileRecordingTheTakeJoinsAndIsAskedAbout)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    const auto folder = TestSupport::temporaryHome().getChildFile ("unsaved-take");
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile ("Take.tlnproject");

    ControllerEmulator controller; // its ports installed before the engine looks for them
    auto window = start ([&] (MainComponent& m) { controller.forwardChangesTo (m.getDeviceManager()); });
    auto& main = mainOf (*window);
    TRELIN_REQUIRE_AUDIO_DEVICE (main.getDeviceManager());
    int quits = 0;
    window->quit = [&] { ++quits; };
    int broughtToFront = 0;
    main.makeFileDialogs = [&] { return std::make_unique<FrontCountingDialogs> (broughtToFront); };
    ASSERT_TRUE (openFixtureSynthProject (main, song));
    ASSERT_TRUE (pumpUntil ([&] { return main.getRemote()->getInput().isAttached(); }, 10000)) << "the controller is not attached";
    // The opened project's engine finds the controller's input at its own next look (every half
    // second), which may come after the surface has found it: a note played before then is lost.
    auto& player = main.getRootProcessor()->getPlayer();
    ASSERT_TRUE (pumpUntil ([&] { return controller.ports().numRegistrations (controller.inputIdentifier(), &player) == 1; }, 3000))
        << "the engine does not hear the controller";
    const auto playhead = main.getRoot().getChildWithName (ModelIds::PLAYHEAD);
    const auto clips = main.getRoot().getChildWithName (ModelIds::TRACK_LIST).getChild (0).getChildWithName (ModelIds::CLIP_LIST);

    // Record on with the toolbar's button; a note played on the controller starts the take.
    auto& recordButton = main.getRootEditor()->getToolbar().getRecordButton();
    ASSERT_TRUE (pumpUntil ([&] { return recordButton.isEnabled(); }, 3000)) << "nothing to record on";
    focus (*window);
    clickAt (xCentreOf (*window, recordButton));
    auto& recorder = main.getRootProcessor()->getTrackList().getTrack (0)->getRecorder();
    ASSERT_TRUE (pumpUntil ([&] { return (bool) playhead[ModelIds::record] && recorder.isBusy(); }, 3000));
    TestSupport::pump (200);
    controller.noteOn (60, 100);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getStartTick() != Recorder::unset; }, 3000)) << "the take did not start";
    TestSupport::pump (200);
    controller.noteOff (60);
    TestSupport::pump (100);
    EXPECT_FALSE (main.hasUnsavedChanges()) << "nothing but the take";

    // Closed as the window manager asks: the take's clip joins, then the question.
    ASSERT_TRUE (requestClose (*window));
    juce::Component::SafePointer<juce::Component> question (waitForWindow (FileDialogs::askToSaveTitle));
    ASSERT_NE (question.getComponent(), nullptr) << "no question; quits " << quits;
    EXPECT_EQ (quits, 0);
    EXPECT_FALSE ((bool) playhead[ModelIds::record]);
    EXPECT_EQ (clips.getNumChildren(), 1) << "the take is not in the project";

    // Closed again while the question shows: the question is brought to the front, and no
    // second one comes. (The test display's window manager ignores the framework's request to
    // raise a window, _NET_ACTIVE_WINDOW, and the framework keeps a modal question in front of
    // the window it blocks anyway: the request is what can be seen here.)
    TestSupport::pump (300);
    ASSERT_EQ (broughtToFront, 0);
    ASSERT_TRUE (requestClose (*window));
    EXPECT_TRUE (pumpUntil ([&] { return broughtToFront == 1; }, 3000)) << "the question stayed behind";
    EXPECT_EQ (quits, 0);
    EXPECT_EQ (question.getComponent(), waitForWindow (FileDialogs::askToSaveTitle, 300));
    EXPECT_EQ (waitForWindow ("Save Project As", 300), nullptr);

    // Saved: the file holds the take.
    ASSERT_TRUE (answerQuestion ("Save"));
    EXPECT_TRUE (pumpUntil ([&] { return quits == 1; }, 3000));
    EXPECT_EQ (savedTrack (song).getChildWithName (ModelIds::CLIP_LIST).getNumChildren(), 1);
}
