// SPDX-License-Identifier: GPL-3.0-or-later
// No work lost without a question, in the real main window with real X input: keys after a typed
// tempo and master gain, New with its question (Cancel, Don't Save, Save through the real file
// chooser), Open, a change saved with Ctrl+S into the opened file, and the window closed with the
// question (Cancel, then Save), the close asked for as the window manager asks. Screenshots go to
// <build>/editor-screenshots.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/ProjectFiles.h"
#include "editor/RootEditor.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"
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

juce::Button* buttonTitled (juce::Component& c, const juce::String& text)
{
    if (auto* button = dynamic_cast<juce::Button*> (&c); button != nullptr && button->getButtonText() == text)
        return button;
    for (auto* child : c.getChildren())
        if (auto* found = buttonTitled (*child, text))
            return found;
    return nullptr;
}
} // namespace

TEST (UnsavedWorkRoad, QuestionsBeforeChangesGoSaveAfterOpenAndKeysAfterTypedValues)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_DISPLAY();
    if (run ({ "xdotool", "version" }).isEmpty())
        GTEST_SKIP() << "needs xdotool";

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
    const auto focusEditor = [&]
    {
        focus (*window);
        clickAt (xPointOf (*window, *editor(), { 100, 450 }));
        return pumpUntil ([&] { return editor()->hasKeyboardFocus (true); }, 3000);
    };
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
    // The question's window, answered with its buttons' keys: the first letter of "Save" and
    // "Don't Save", Escape for "Cancel". A window new on this display may take a few seconds
    // before it hears its first input: the key is pressed again, as a user does, until the
    // window closes.
    const auto answerQuestion = [&] (const juce::String& answer, const juce::String& shot = {})
    {
        juce::Component::SafePointer<juce::Component> question (waitForWindow (FileDialogs::askToSaveTitle));
        if (question == nullptr)
        {
            ADD_FAILURE() << "no question";
            return false;
        }
        EXPECT_NE (buttonTitled (*question, answer), nullptr) << answer;
        TestSupport::pump (300);
        if (shot.isNotEmpty() && question != nullptr)
            screenshot (*question, shots.getChildFile (shot));
        const auto id = windowId (*question);
        const auto keyName = answer == "Cancel" ? juce::String ("Escape") : answer.substring (0, 1).toLowerCase();
        for (int i = 0; i < 10 && question != nullptr; ++i)
        {
            run ({ "xdotool", "key", "--window", id, keyName });
            pumpUntil ([&] { return question == nullptr; }, 1000);
        }
        return question == nullptr;
    };
    const auto switched = [&] (juce::Component::SafePointer<RootEditor>& before)
    {
        const bool done = pumpUntil ([&] { return before == nullptr; }, 5000);
        before = editor();
        return done && pumpUntil ([&] { return editor()->hasKeyboardFocus (true); }, 3000);
    };
    juce::Component::SafePointer<RootEditor> current (editor());
    ASSERT_TRUE (focusEditor());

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
    ASSERT_TRUE (answerQuestion ("Cancel", "unsaved-question.png"));
    TestSupport::pump (200);
    EXPECT_EQ (current.getComponent(), editor());
    EXPECT_EQ (bpm(), 110);
    ASSERT_TRUE (focusEditor());
    key ("ctrl+n");
    ASSERT_TRUE (answerQuestion ("Don't Save"));
    ASSERT_TRUE (switched (current)) << "Don't Save did not switch";
    EXPECT_EQ (bpm(), 120);

    // 3. Changed again, New, Save: the real chooser, then the new project.
    ASSERT_TRUE (focusEditor());
    ASSERT_TRUE (typeTempo (115));
    key ("ctrl+n");
    ASSERT_TRUE (answerQuestion ("Save"));
    answerChooser ("Save Project As", folder.getChildFile ("Song"), [&] { return song.existsAsFile(); });
    ASSERT_TRUE (song.existsAsFile()) << "nothing saved";
    ASSERT_TRUE (switched (current)) << "Save did not go on to the new project";
    EXPECT_EQ (savedBpm(), 115);
    EXPECT_EQ (bpm(), 120);

    // 4. Nothing changed: Open asks nothing. Then a change, and Ctrl+S writes the opened file.
    ASSERT_TRUE (focusEditor());
    key ("ctrl+o");
    answerChooser ("Open Project", song, [&] { return current == nullptr; });
    ASSERT_TRUE (switched (current)) << "Open did not switch";
    EXPECT_EQ (bpm(), 115);
    ASSERT_TRUE (focusEditor());
    ASSERT_TRUE (typeTempo (117));
    key ("ctrl+s");
    EXPECT_TRUE (pumpUntil ([&] { return savedBpm() == 117; }, 3000)) << "Ctrl+S did not write the opened file";
    EXPECT_EQ (waitForWindow ("Save Project As", 500), nullptr);
    screenshot (*window, shots.getChildFile ("unsaved-saved-after-open.png"));

    // 5. Closing: nothing changed, the application quits; changed, Cancel keeps it, Save writes
    // the opened file and quits.
    ASSERT_TRUE (requestClose (*window));
    EXPECT_TRUE (pumpUntil ([&] { return quits == 1; }, 3000));
    ASSERT_TRUE (focusEditor());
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
