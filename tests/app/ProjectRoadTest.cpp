// SPDX-License-Identifier: GPL-3.0-or-later
// A project's whole road in the real main window with real X input: New from the main menu, a
// track added and the tempo dragged, Save As through the real file chooser (the framework's own
// dialog on this machine) with a name typed without its extension, the window closed as the
// application closes it at exit, a new one opened as at the next start, Open through the real
// chooser, and the project is back.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// X tools, run without the sanitizer runtime that a sanitizer build preloads for the tests.
juce::String runCommand (const juce::StringArray& command)
{
    juce::StringArray withoutPreload { "env", "-u", "LD_PRELOAD" };
    withoutPreload.addArray (command);
    juce::ChildProcess p;
    if (! p.start (withoutPreload))
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (10000);
    return out;
}

juce::String xWindowOf (juce::Component& window)
{
    return juce::String ((juce::int64) (juce::pointer_sized_int) window.getWindowHandle());
}

void clickAt (juce::Point<int> screen)
{
    runCommand ({ "xdotool", "mousemove", juce::String (screen.x), juce::String (screen.y), "click", "1" });
}

// Where the X server has the window's top-left corner. The window manager moves a new window
// under its frame after mapping it, and the framework may hear of the move only later.
juce::Point<int> xPositionOf (juce::Component& window)
{
    const auto info = runCommand ({ "xwininfo", "-id", xWindowOf (window) });
    const auto value = [&] (const char* key) { return info.fromFirstOccurrenceOf (key, false, false).trim().getIntValue(); };
    return { value ("Absolute upper-left X:"), value ("Absolute upper-left Y:") };
}

// The centre of a component inside a window, on the screen as the X server has it.
juce::Point<int> xCentreOf (juce::Component& window, juce::Component& c)
{
    return xPositionOf (window) + window.getLocalPoint (&c, c.getLocalBounds().getCentre());
}

juce::TextEditor* findTextEditor (juce::Component& c)
{
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        return editor;
    for (auto* child : c.getChildren())
        if (auto* found = findTextEditor (*child))
            return found;
    return nullptr;
}

// The window on the desktop titled so, once it shows.
juce::Component* waitForWindow (const juce::String& title)
{
    juce::Component* found = nullptr;
    TestSupport::pumpUntil ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c->getName() == title && c->isShowing())
                found = c;
        return found != nullptr;
    }, 5000);
    return found;
}

// The pointer into the window, and the X focus on it (the window manager's focus follows the
// pointer).
void focus (juce::Component& window)
{
    const auto centre = window.getScreenBounds().getCentre();
    runCommand ({ "xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y) });
    runCommand ({ "xdotool", "windowfocus", "--sync", xWindowOf (window) });
}

// A window as the application opens it at start, with the keyboard focus.
std::unique_ptr<orbinApplication::MainWindow> start()
{
    auto window = std::make_unique<orbinApplication::MainWindow> ("Trelin");
    TestSupport::pumpUntil ([&] { return window->isShowing(); });
    // The framework's splash screen covers the window, and takes its clicks, for its first seconds.
    TestSupport::pump (5000);
    focus (*window);
    return window;
}

MainComponent& mainOf (orbinApplication::MainWindow& window)
{
    return dynamic_cast<MainComponent&> (*window.getContentComponent());
}

// Types a path into the chooser's name box and confirms it with Return, until done() holds.
void answerChooser (const juce::String& title, const juce::File& file, const std::function<bool()>& done)
{
    auto* dialog = waitForWindow (title);
    ASSERT_NE (dialog, nullptr) << "no chooser titled " << title;
    auto* nameBox = findTextEditor (*dialog);
    ASSERT_NE (nameBox, nullptr);
    // The box takes the keyboard focus from a click only while its window has the X focus; the
    // keys are then sent to that window, wherever the window manager moves the focus meanwhile.
    const auto dialogWindow = xWindowOf (*dialog);
    runCommand ({ "xdotool", "windowfocus", "--sync", dialogWindow });
    TestSupport::pump (100);
    clickAt (xCentreOf (*dialog, *nameBox));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return nameBox->hasKeyboardFocus (false); }, 3000));
    runCommand ({ "xdotool", "key", "--window", dialogWindow, "ctrl+a" });
    runCommand ({ "xdotool", "type", "--window", dialogWindow, "--delay", "5", file.getFullPathName() });
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return nameBox->getText() == file.getFullPathName(); }, 3000)) << nameBox->getText();
    // Return takes the browser to the typed file's folder; a second one may be needed to
    // choose the file once the name alone is left in the box.
    for (int i = 0; i < 2 && ! done(); ++i)
    {
        runCommand ({ "xdotool", "key", "--window", dialogWindow, "Return" });
        TestSupport::pumpUntil (done, 5000);
    }
}
} // namespace

TEST (ProjectRoad, NewTrackSaveAsQuitStartAgainOpen)
{
    TRELIN_REQUIRE_DISPLAY();
    if (runCommand ({ "xdotool", "version" }).isEmpty())
        GTEST_SKIP() << "needs xdotool";

    const auto folder = TestSupport::temporaryHome().getChildFile ("road");
    ASSERT_TRUE (folder.createDirectory());
    const auto saved = folder.getChildFile ("Road.tlnproject");
    int bpm = 0;

    {
        auto window = start();
        auto& main = mainOf (*window);
        juce::Component::SafePointer<RootEditor> first (main.getRootEditor());
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return first->hasKeyboardFocus (true); }, 3000));

        // The fixture synth is known to this machine's plugin list.
        juce::VST3PluginFormat vst3;
        juce::OwnedArray<juce::PluginDescription> found;
        main.getSoundList().getKnownPluginList().scanAndAddFile (TestSupport::fixturePlugin ("PlainSynth").getFullPathName(), true, found, vst3);
        ASSERT_EQ (found.size(), 1);

        // New, from the main menu.
        clickAt (xCentreOf (*window, first->getToolbar().getMenuButton()));
        ASSERT_TRUE (TestSupport::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 3000)) << "no menu";
        auto* menu = juce::Component::getCurrentlyModalComponent();
        TestSupport::pump (200);
        runCommand ({ "xdotool", "key", "--window", xWindowOf (*menu), "Down", "Return" });
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return first == nullptr; }, 5000)) << "New did not switch";
        auto* editor = main.getRootEditor();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor->hasKeyboardFocus (true); }, 3000));

        // A track (the editor's sound pages that add one are still to come) and a tempo dragged.
        auto root = main.getRoot();
        main.getUndoManager().beginNewTransaction();
        root.getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack (found[0]->name, "VST3"), &main.getUndoManager());
        auto playhead = root.getChildWithName (ModelIds::PLAYHEAD);
        const auto tempo = xCentreOf (*window, editor->getToolbar().getTempoSlider().getKnob());
        runCommand ({ "xdotool", "mousemove", juce::String (tempo.x), juce::String (tempo.y), "mousedown", "1",
                      "mousemove", juce::String (tempo.x), juce::String (tempo.y - 20),
                      "mousemove", juce::String (tempo.x), juce::String (tempo.y - 40), "mouseup", "1" });
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (int) playhead[ModelIds::bpm] != 120; }, 3000));
        bpm = playhead[ModelIds::bpm];

        // Save As through the real chooser, the name typed without its extension.
        focus (*window);
        runCommand ({ "xdotool", "key", "--window", xWindowOf (*window), "ctrl+shift+s" });
        answerChooser ("Save Project As", folder.getChildFile ("Road"), [&] { return saved.existsAsFile(); });
        ASSERT_TRUE (saved.existsAsFile()) << "nothing saved";
        // Quit: the application deletes its window at exit.
    }

    auto window = start();
    auto& main = mainOf (*window);
    juce::Component::SafePointer<RootEditor> first (main.getRootEditor());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return first->hasKeyboardFocus (true); }, 3000));
    EXPECT_EQ (main.getRoot().getChildWithName (ModelIds::TRACK_LIST).getNumChildren(), 0);

    // A click on the page's empty background first, as a user's hand does.
    focus (*window);
    clickAt (xPositionOf (*window) + window->getLocalPoint (main.getRootEditor(), juce::Point<int> (200, 450)));
    TestSupport::pump (200);
    runCommand ({ "xdotool", "key", "--window", xWindowOf (*window), "ctrl+o" });
    answerChooser ("Open Project", saved, [&] { return first == nullptr; });
    ASSERT_EQ (first.getComponent(), nullptr) << "Open did not switch";

    const auto root = main.getRoot();
    const auto tracks = root.getChildWithName (ModelIds::TRACK_LIST);
    ASSERT_EQ (tracks.getNumChildren(), 1);
    EXPECT_EQ (tracks.getChild (0)[ModelIds::pluginName].toString(), "Trelin Test Synth");
    EXPECT_NE (tracks.getChild (0)[ModelIds::pluginNode].getObject(), nullptr) << "the plugin is loaded again";
    EXPECT_EQ ((int) root.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm], bpm);
    EXPECT_FALSE (main.getUndoManager().canUndo());
}
