// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/LoopHexMatrix.h"
#include "editor/LoopTab.h"
#include "editor/ProjectFiles.h"
#include "editor/RootEditor.h"
#include "editor/TabBar.h"
#include "editor/TrackHex.h"
#include "engine/RootProcessor.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "model/SoundList.h"
#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

// Skips the current test without a display (fails where the test script promised one), or
// without xdotool, which gives the window its real X input.
#define TRELIN_REQUIRE_X_INPUT()                                          \
    do {                                                                  \
        TRELIN_REQUIRE_DISPLAY();                                         \
        if (WindowTools::run ({ "xdotool", "version" }).isEmpty())        \
            GTEST_SKIP() << "needs xdotool";                              \
    } while (false)

// What the tests of the real window use to reach it from outside, as a user does: X tools
// (xdotool, xwininfo, import), the window's place on the X screen, the file chooser, the
// folder its screenshots go to and what they show.
namespace WindowTools
{
// Runs a tool and returns what it printed. The tools run without the sanitizer runtime that a
// sanitizer build preloads for the tests. A tool that has not ended after thirty seconds is
// stopped and fails the test, named, rather than holding it until CTest's timeout.
inline juce::String run (const juce::StringArray& command)
{
    juce::StringArray withoutPreload { "env", "-u", "LD_PRELOAD" };
    withoutPreload.addArray (command);
    juce::ChildProcess p;
    if (! p.start (withoutPreload))
        return {};
    // What these tools print fits in the pipe, so waiting before reading cannot block them.
    if (! p.waitForProcessToFinish (30000))
    {
        p.kill();
        ADD_FAILURE() << "\"" << command.joinIntoString (" ") << "\" did not end within 30 s";
    }
    return p.readAllProcessOutput();
}

// The X window of a window: the peer's native handle.
inline juce::String windowId (juce::Component& window)
{
    return juce::String ((juce::int64) (juce::pointer_sized_int) window.getWindowHandle());
}

// Where the X server has the window's top-left corner. The window manager moves a new window
// under its frame after mapping it, and the framework may hear of the move only later.
inline juce::Point<int> xPositionOf (juce::Component& window)
{
    const auto info = run ({ "xwininfo", "-id", windowId (window) });
    const auto value = [&] (const char* key) { return info.fromFirstOccurrenceOf (key, false, false).trim().getIntValue(); };
    return { value ("Absolute upper-left X:"), value ("Absolute upper-left Y:") };
}

// The window's content on the screen as the X server has it.
inline juce::Rectangle<int> xGeometryOf (juce::Component& window)
{
    const auto info = run ({ "xwininfo", "-id", windowId (window) });
    const auto value = [&] (const char* key) { return info.fromFirstOccurrenceOf (key, false, false).trim().getIntValue(); };
    return { value ("Absolute upper-left X:"), value ("Absolute upper-left Y:"), value ("Width:"), value ("Height:") };
}

// Waits until a condition that asks the X server through its tools holds, for as long as the
// time given lets the message loop run. The tools run on the message thread: checked every
// `everyMs`, the message loop runs between checks, so that what the application does meanwhile
// (its window chores, its paints) goes on unstarved. Only that time is counted: on a loaded
// machine a check (a tool, a screenshot compared) can take longer than the wait between checks,
// and a wait counted by the clock could then end having left the application almost no time to
// do what it waited for.
inline bool pollUntil (const std::function<bool()>& condition, int timeoutMs, int everyMs = 100)
{
    for (int ran = 0; ! condition(); ran += everyMs)
    {
        if (ran >= timeoutMs)
            return false;
        TestSupport::pump (everyMs);
    }
    return true;
}

// The window manager's frame of a window: the root's child that holds it (the window itself if
// no window manager framed it).
inline juce::String xFrameIdOf (juce::Component& window)
{
    auto id = windowId (window);
    for (;;)
    {
        const auto tree = run ({ "xwininfo", "-tree", "-id", id });
        const auto idAfter = [&] (const char* key) { return tree.fromFirstOccurrenceOf (key, false, false).trim().upToFirstOccurrenceOf (" ", false, false); };
        const auto parent = idAfter ("Parent window id:");
        if (parent.isEmpty() || parent == idAfter ("Root window id:"))
            return id;
        id = parent;
    }
}

// That frame on the screen as the X server has it, its border included.
inline juce::Rectangle<int> xFrameOf (juce::Component& window)
{
    const auto info = run ({ "xwininfo", "-id", xFrameIdOf (window) });
    const auto value = [&] (const char* key) { return info.fromFirstOccurrenceOf (key, false, false).trim().getIntValue(); };
    const int border = value ("Border width:");
    return { value ("Absolute upper-left X:"), value ("Absolute upper-left Y:"), value ("Width:") + 2 * border, value ("Height:") + 2 * border };
}

// A point of a component inside a window (the editor's scaling included), on the screen as
// the X server has it.
inline juce::Point<int> xPointOf (juce::Component& window, juce::Component& c, juce::Point<int> local)
{
    return xPositionOf (window) + window.getLocalPoint (&c, local);
}

inline juce::Point<int> xCentreOf (juce::Component& window, juce::Component& c)
{
    return xPointOf (window, c, c.getLocalBounds().getCentre());
}

// Moves the pointer there and clicks: button 1 left, 3 right; two clicks make a double click.
inline void clickAt (juce::Point<int> screen, int button = 1, int clicks = 1)
{
    run ({ "xdotool", "mousemove", juce::String (screen.x), juce::String (screen.y),
           "click", "--repeat", juce::String (clicks), "--delay", "80", juce::String (button) });
}

// The pointer into the window, and the X focus on it (the window manager's focus follows the
// pointer), once the window has heard of it.
inline void focus (juce::Component& window)
{
    const auto centre = window.getScreenBounds().getCentre();
    run ({ "xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y) });
    run ({ "xdotool", "windowfocus", "--sync", windowId (window) });
    TestSupport::pumpUntil ([&] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); }, 10000);
}

// Keys (e.g. "ctrl+z") sent to the window, wherever the X focus is.
inline void keys (juce::Component& window, const juce::StringArray& names)
{
    juce::StringArray command { "xdotool", "key", "--window", windowId (window) };
    command.addArray (names);
    run (command);
}

// A key held down for the time given, at the X focus, as a hand holds it: the X server repeats
// it after its delay (Xvfb: 660 ms, then 25 a second) until it is let go.
inline void holdKey (const juce::String& name, int milliseconds)
{
    run ({ "xdotool", "keydown", name });
    TestSupport::pump (milliseconds);
    run ({ "xdotool", "keyup", name });
}

// Keys to the open menu's window, as the X server delivers them to it.
inline void keysToMenu (const juce::StringArray& names)
{
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    keys (*menu, names);
}

// True while a menu is open: the modal window is a temporary one, not any modal dialog.
inline bool menuOpen()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->getPeer() != nullptr
           && (modal->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0;
}

// Chooses from a component's menu with the keys: the menu opens on a click (a right click unless
// told), and stays open only while a window of the application has the X focus. True once the
// menu is gone. A menu that did not take its keys is closed, so that a caller asking again
// starts from no menu.
inline bool chooseFromMenu (juce::Component& window, juce::Component& c, const juce::StringArray& names, int button = 3)
{
    focus (window);
    clickAt (xCentreOf (window, c), button);
    if (! TestSupport::pumpUntil (menuOpen, 10000))
        return false;
    juce::Component::SafePointer<juce::Component> menu (juce::Component::getCurrentlyModalComponent());
    TestSupport::pump (200);
    if (menu == nullptr)
        return false;
    keys (*menu, names);
    if (TestSupport::pumpUntil ([&] { return menu == nullptr; }, 10000))
        return true;
    if (menu != nullptr)
        keys (*menu, { "Escape" });
    TestSupport::pumpUntil ([&] { return menu == nullptr; }, 3000);
    return false;
}

// The application's windows on the desktop, and whether a menu is open: what a failed wait saw.
inline juce::String windowsShown()
{
    juce::StringArray names;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c->isShowing())
            names.add ("\"" + c->getName() + "\"");
    return "windows shown: " + names.joinIntoString (", ") + (menuOpen() ? "; a menu is open" : "; no menu open");
}

// A screenshot of the window as the X server shows it, written to the file (replaced).
inline juce::Image screenshot (juce::Component& window, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    run ({ "import", "-window", windowId (window), file.getFullPathName() });
    return juce::ImageFileFormat::loadFrom (file);
}

// The component painted afresh, whole, at the screen's pixels.
inline juce::Image freshPaint (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// Two pixels an eye tells apart.
inline bool differClearly (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 60;
}

// The sides of a box drawn on a ground of the given colour ("left", "right", "top", "bottom")
// whose middle pixel is not told apart from the ground a few steps outside it, or where the
// picture shows no such ground there (another window over it): where the box is not seen.
inline juce::StringArray sidesNotSeen (const juce::Image& picture, juce::Rectangle<int> box, juce::Colour ground)
{
    constexpr int away = 3;
    const auto centre = box.getCentre();
    const struct
    {
        const char* name;
        juce::Point<int> on, outside;
    } sides[] = {
        { "left", { box.getX(), centre.y }, { box.getX() - away, centre.y } },
        { "right", { box.getRight() - 1, centre.y }, { box.getRight() - 1 + away, centre.y } },
        { "top", { centre.x, box.getY() }, { centre.x, box.getY() - away } },
        { "bottom", { centre.x, box.getBottom() - 1 }, { centre.x, box.getBottom() - 1 + away } },
    };
    juce::StringArray notSeen;
    for (const auto& side : sides)
        if (! picture.getBounds().contains (side.outside) || differClearly (picture.getPixelAt (side.outside.x, side.outside.y), ground)
            || ! differClearly (picture.getPixelAt (side.on.x, side.on.y), ground))
            notSeen.add (side.name);
    return notSeen;
}

// The pixels that differ clearly between what is shown and a fresh paint, outside the areas
// left out (what other windows cover), and the box around them. A missing or empty picture (a
// screenshot the X tools did not write) compares nothing: the test fails, saying so, and every
// pixel counts as differing.
struct Difference
{
    int pixels = 0;
    juce::Rectangle<int> box;
};

inline Difference differenceOf (const juce::Image& shown, const juce::Image& painted, const juce::RectangleList<int>& leftOut = {})
{
    Difference d;
    const auto isEmpty = [] (const juce::Image& image) { return ! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0; };
    if (isEmpty (shown) || isEmpty (painted))
    {
        ADD_FAILURE() << "no picture to compare: " << (isEmpty (shown) ? "the screenshot is missing or empty" : "the fresh paint is empty");
        d.pixels = juce::jmax (1, shown.getWidth() * shown.getHeight(), painted.getWidth() * painted.getHeight());
        d.box = painted.getBounds().getUnion (shown.getBounds());
        return d;
    }
    const int w = juce::jmin (shown.getWidth(), painted.getWidth()), h = juce::jmin (shown.getHeight(), painted.getHeight());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (leftOut.containsPoint ({ x, y }))
                continue;
            if (differClearly (shown.getPixelAt (x, y), painted.getPixelAt (x, y)))
            {
                ++d.pixels;
                d.box = d.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.box.getUnion ({ x, y, 1, 1 });
            }
        }
    return d;
}

// Fails unless what is shown matches a fresh paint (fewer than 20 pixels differ clearly) once
// the message loop has run for up to three seconds: a loaded machine repaints slowly, and what
// is not painted again stays as it was, as nothing else paints that place.
inline void expectPaintedAgain (const juce::String& name, const std::function<Difference()>& look)
{
    Difference d;
    pollUntil ([&] {
        d = look();
        return d.pixels < 20;
    }, 3000, 300);
    EXPECT_LT (d.pixels, 20) << name << ": " << d.pixels << " pixels differ from a fresh paint, within " << d.box.toString();
}

// The window on the desktop titled so, if it shows now.
inline juce::Component* shownWindow (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == title && c->isShowing())
            return c;
    return nullptr;
}

// The window on the desktop titled so, once it shows.
inline juce::Component* waitForWindow (const juce::String& title, int timeoutMs = 10000)
{
    juce::Component* found = nullptr;
    TestSupport::pumpUntil ([&] { return (found = shownWindow (title)) != nullptr; }, timeoutMs);
    return found;
}

// The window titled so, opened from a component's menu with the keys (a left click opens it).
// Asked again, up to three times, where the menu did not open or did not take its keys, as a
// loaded machine can lose them; not once the menu took them, as something else may have opened
// instead. Null, with a failure saying what each ask saw, if it does not show.
inline juce::Component* openFromMenu (juce::Component& window, juce::Component& c, const juce::StringArray& names, const juce::String& title)
{
    juce::String seen;
    for (int i = 1; i <= 3; ++i)
    {
        if (! chooseFromMenu (window, c, names, 1))
        {
            seen << "ask " << i << ": the menu did not open or did not take its keys; ";
            continue;
        }
        if (auto* shown = waitForWindow (title))
            return shown;
        seen << "ask " << i << ": the menu closed and no window showed; ";
        break;
    }
    ADD_FAILURE() << "\"" << title << "\" did not show: " << seen << windowsShown();
    return nullptr;
}

inline juce::TextEditor* findTextEditor (juce::Component& c)
{
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        return editor;
    for (auto* child : c.getChildren())
        if (auto* found = findTextEditor (*child))
            return found;
    return nullptr;
}

inline juce::Button* buttonTitled (juce::Component& c, const juce::String& text)
{
    if (auto* button = dynamic_cast<juce::Button*> (&c); button != nullptr && button->getButtonText() == text)
        return button;
    for (auto* child : c.getChildren())
        if (auto* found = buttonTitled (*child, text))
            return found;
    return nullptr;
}

// Types a path into the file chooser's name box and confirms it with Return, until done() holds.
// holdReturnMs: the Return that chooses the file is held down that long at the X focus, as a
// hand may hold it, its repeats reaching whatever window has the focus once the chooser closes;
// if negative, it is pressed there and left down for the caller to let go.
inline void answerChooser (const juce::String& title, const juce::File& file, const std::function<bool()>& done, int holdReturnMs = 0)
{
    auto* dialog = waitForWindow (title);
    ASSERT_NE (dialog, nullptr) << "no chooser titled " << title;
    auto* nameBox = findTextEditor (*dialog);
    ASSERT_NE (nameBox, nullptr);
    // The box takes the keyboard focus from a click only while its window has the X focus; the
    // keys are then sent to that window, wherever the window manager moves the focus meanwhile.
    const auto dialogWindow = windowId (*dialog);
    run ({ "xdotool", "windowfocus", "--sync", dialogWindow });
    TestSupport::pump (100);
    clickAt (xCentreOf (*dialog, *nameBox));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return nameBox->hasKeyboardFocus (false); }, 3000));
    run ({ "xdotool", "key", "--window", dialogWindow, "ctrl+a" });
    run ({ "xdotool", "type", "--window", dialogWindow, "--delay", "5", file.getFullPathName() });
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return nameBox->getText() == file.getFullPathName(); }, 3000)) << nameBox->getText();
    // Return may only take the browser to the typed file's folder, leaving the name alone in
    // the box; a second one then chooses the file.
    run ({ "xdotool", "key", "--window", dialogWindow, "Return" });
    juce::Component::SafePointer<juce::TextEditor> box (nameBox);
    TestSupport::pumpUntil ([&] { return done() || box == nullptr || box->getText() != file.getFullPathName(); }, 5000);
    if (! done() && box != nullptr)
    {
        if (holdReturnMs > 0)
        {
            run ({ "xdotool", "windowfocus", "--sync", dialogWindow });
            holdKey ("Return", holdReturnMs);
        }
        else if (holdReturnMs < 0)
        {
            run ({ "xdotool", "windowfocus", "--sync", dialogWindow });
            run ({ "xdotool", "keydown", "Return" });
        }
        else
        {
            run ({ "xdotool", "key", "--window", dialogWindow, "Return" });
        }
        TestSupport::pumpUntil (done, 5000);
    }
}

inline MainComponent& mainOf (orbinApplication::MainWindow& window)
{
    return dynamic_cast<MainComponent&> (*window.getContentComponent());
}

// The editor, which the shortcuts reach, with the keyboard focus: the pointer in the window
// and a click on the empty background beside the pages' grids, as a user's hand does (the
// X focus alone may come back to the window before the framework hears of it).
inline bool focusEditor (orbinApplication::MainWindow& window)
{
    focus (window);
    auto& editor = *mainOf (window).getRootEditor();
    clickAt (xPointOf (window, editor, { 100, 450 }));
    return TestSupport::pumpUntil ([&] { return mainOf (window).getRootEditor()->hasKeyboardFocus (true); }, 3000);
}

// The loops page opened with a click on its tab, as a user opens it, and a track's cell on it;
// null if the page did not open.
inline TrackHex* trackCellOnLoopsPage (orbinApplication::MainWindow& window, int track)
{
    auto& main = mainOf (window);
    auto* editor = main.getRootEditor();
    focus (window);
    clickAt (xCentreOf (window, editor->getTabBar().getButton (2)));
    if (! TestSupport::pumpUntil ([&] { return juce::VariantConverter<Page>::fromVar (main.getRoot()[ModelIds::menu]) == Page::loop; }, 3000))
        return nullptr;
    return editor->getLoopTab().getLoopMatrix().getTrackCell (track);
}

// A main window as the application opens it at start, past the framework's splash screen
// (which covers the window, and takes its clicks, for its first seconds), with the X focus.
// created runs as soon as the window exists (e.g. to hear of its device manager's changes).
inline std::unique_ptr<orbinApplication::MainWindow> start (const std::function<void (MainComponent&)>& created = {})
{
    auto window = std::make_unique<orbinApplication::MainWindow> ("Trelin");
    if (created)
        created (mainOf (*window));
    TestSupport::pumpUntil ([&] { return window->isShowing(); });
    TestSupport::pump (5000);
    focus (*window);
    return window;
}

// Makes the fixture synth known to the library, as a scan would.
inline bool addFixtureSynth (SoundList& library)
{
    juce::VST3PluginFormat vst3;
    juce::KnownPluginList scanned;
    juce::OwnedArray<juce::PluginDescription> found;
    scanned.scanAndAddFile (TestSupport::fixturePlugin ("PlainSynth").getFullPathName(), true, found, vst3);
    for (const auto* d : found)
    {
        if (d->name != "Trelin Test Synth")
            continue;
        auto& known = library.getKnownPluginList();
        known.addType (*d);
        known.dispatchPendingMessages();
        library.timerCallback();
        return true;
    }
    return false;
}

// A project of one armed track of the fixture synth, saved to the file (recording possible, as
// the engine had it) and opened from it, as Open opens it: nothing to save yet.
inline bool openFixtureSynthProject (MainComponent& main, const juce::File& file)
{
    if (! addFixtureSynth (main.getSoundList()))
        return false;
    auto project = ModelDefaults::createRoot();
    project.getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack ("Trelin Test Synth", "VST3"), nullptr);
    project.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::recordEnable, true, nullptr);
    if (ProjectFiles::saveProject (project, file).failed())
        return false;
    main.loadProject (ProjectFiles::readProject (file).tree, file);
    return main.getProjectFile() == file && main.getRootProcessor()->getTrackList().getNumTracks() == 1 && ! main.hasUnsavedChanges();
}

inline juce::File screenshotFolder()
{
    // The test binary lives in <build>/tests. Tests run again under another window manager write
    // into a folder of its name: their run under the test display's may go on at the same time,
    // on another desk, and a screenshot read back must be the one the test took.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory()
        .getChildFile ("editor-screenshots");
    const auto manager = juce::SystemStats::getEnvironmentVariable ("TRELIN_WINDOW_MANAGER", {});
    return manager.isEmpty() ? folder : folder.getChildFile (manager);
}
} // namespace WindowTools
