// SPDX-License-Identifier: GPL-3.0-or-later
// Return in the real main window with real X input. A framework button with the keyboard focus
// takes Return as a click: a mouse click on a control of the window must leave the focus off it,
// so that neither one Return nor a held one (the X server's repeats) clicks it again, and a
// Return held from the file chooser it closes must reach nothing in the window. The shortcuts
// keep working after clicks, and a control reached with Tab still takes Return.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/LoopHexMatrix.h"
#include "editor/LoopTab.h"
#include "editor/ProjectHost.h"
#include "editor/RootEditor.h"
#include "editor/SettingsTab.h"
#include "editor/TabBar.h"
#include "editor/TrackHex.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "support/TestSupport.h"
#include "WindowTools.h"

#include <gtest/gtest.h>

namespace
{
// The playhead's positions, which the engine moves as time passes, and the controller's button
// lights, which blink with the beat while recording.
bool movesByItself (const juce::ValueTree& t, const juce::Identifier& p)
{
    return (t.hasType (ModelIds::PLAYHEAD) && (p == ModelIds::ticks || p == ModelIds::ticksFreerun))
           || (t.hasType (ModelIds::BUTTON) && p == ModelIds::colour);
}

void removeWhatMovesByItself (juce::ValueTree t)
{
    for (int i = t.getNumProperties(); --i >= 0;)
        if (const auto p = t.getPropertyName (i); movesByItself (t, p))
            t.removeProperty (p, nullptr);
    for (auto child : t)
        removeWhatMovesByItself (child);
}

// Every write to the project while it listens, so that a write taken back at once (the panic
// switch, which the engine turns off as it hears it) shows too.
class WriteLog : private juce::ValueTree::Listener
{
public:
    explicit WriteLog (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
    ~WriteLog() override { tree.removeListener (this); }

    juce::StringArray writes;

private:
    void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& p) override
    {
        if (! movesByItself (t, p))
            writes.add (name (t) + "." + p.toString());
    }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override { writes.add (name (parent) + " + " + name (child)); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override { writes.add (name (parent) + " - " + name (child)); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override { writes.add (name (parent) + " order"); }
    static juce::String name (const juce::ValueTree& t) { return t.getType().toString(); }

    juce::ValueTree tree;
};

// What a Return could change: the project's content and where its undo history stands.
struct ProjectState
{
    juce::String content;
    int undoable = 0, redoable = 0;

    bool operator== (const ProjectState& o) const { return content == o.content && undoable == o.undoable && redoable == o.redoable; }
};

ProjectState stateOf (MainComponent& main)
{
    auto content = main.getRoot().createCopy();
    removeWhatMovesByItself (content);
    auto& history = main.getUndoManager();
    return { content.toXmlString(), history.getUndoDescriptions().size(), history.getRedoDescriptions().size() };
}

std::ostream& operator<< (std::ostream& s, const ProjectState& p)
{
    return s << p.undoable << " undoable, " << p.redoable << " redoable steps, " << p.content.length() << " characters";
}

// A stepper's up or down arrow.
juce::Button& arrowOf (juce::Slider& stepper, bool up)
{
    juce::Button* found = nullptr;
    for (auto* c : stepper.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c))
            if (found == nullptr || (up ? b->getY() < found->getY() : b->getY() > found->getY()))
                found = b;
    jassert (found != nullptr);
    return *found;
}

juce::ValueTree playheadOf (MainComponent& main) { return main.getRoot().getChildWithName (ModelIds::PLAYHEAD); }

// Undoable tempo changes, for the undo and redo buttons to take back and bring again.
void makeHistory (MainComponent& main, int steps, int undone)
{
    auto& history = main.getUndoManager();
    for (int i = 1; i <= steps; ++i)
    {
        history.beginNewTransaction();
        playheadOf (main).setProperty (ModelIds::bpm, 120 + i, &history);
    }
    for (int i = 0; i < undone; ++i)
        history.undo();
}

void showPage (MainComponent& main, Page page)
{
    main.getRoot().setProperty (ModelIds::menu, (int) page, nullptr);
}

// The window's menus and dialogs closed with Escape, each at its own window.
bool closeMenusAndDialogs()
{
    for (int i = 0; i < 10 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
    {
        juce::Component::SafePointer<juce::Component> open (juce::Component::getCurrentlyModalComponent());
        WindowTools::keys (*open->getTopLevelComponent(), { "Escape" });
        TestSupport::pumpUntil ([&] { return open == nullptr || ! open->isCurrentlyModal(); }, 2000);
    }
    return juce::Component::getCurrentlyModalComponent() == nullptr;
}

enum class ClickDoes
{
    write,    // writes to the project (seen, so that a click that missed fails)
    openMenu, // opens a menu, closed again with Escape before the Returns
    nothing   // a knob clicked without a turn
};

struct Control
{
    const char* name;
    std::function<juce::Component& (RootEditor&)> find;
    ClickDoes does;
    // What the click needs first (history to undo, the page that shows the control).
    std::function<void (MainComponent&)> prepare = {};
};
} // namespace

TEST (ReturnKey, AClickOnAControlLeavesReturnAndAHeldReturnAlone)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    auto window = start();
    auto& main = mainOf (*window);
    // One armed track: the record button takes clicks, and the loops page has a track cell.
    ASSERT_TRUE (openFixtureSynthProject (main, TestSupport::temporaryHome().getChildFile ("Return.tlnproject")));
    auto& desktop = juce::Desktop::getInstance();

    const auto toolbar = [] (RootEditor& e) -> Toolbar& { return e.getToolbar(); };
    const auto timeSig = [toolbar] (RootEditor& e) -> TimeSigEditor& { return toolbar (e).getTimeSigEditor(); };
    const Control controls[] = {
        { "play", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getPlayButton(); }, ClickDoes::write },
        { "metronome", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getMetronomeButton(); }, ClickDoes::write },
        { "record", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getRecordButton(); }, ClickDoes::write },
        { "undo", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getUndoButton(); }, ClickDoes::write,
          [] (MainComponent& m) { makeHistory (m, 3, 0); } },
        { "redo", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getRedoButton(); }, ClickDoes::write,
          [] (MainComponent& m) { makeHistory (m, 3, 3); } },
        { "tempo knob", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getTempoSlider().getKnob(); }, ClickDoes::nothing },
        { "numerator up", [=] (RootEditor& e) -> juce::Component& { return arrowOf (timeSig (e).getNumeratorStepper(), true); }, ClickDoes::write },
        { "numerator down", [=] (RootEditor& e) -> juce::Component& { return arrowOf (timeSig (e).getNumeratorStepper(), false); }, ClickDoes::write },
        { "denominator up", [=] (RootEditor& e) -> juce::Component& { return arrowOf (timeSig (e).getDenominatorStepper(), true); }, ClickDoes::write },
        { "denominator down", [=] (RootEditor& e) -> juce::Component& { return arrowOf (timeSig (e).getDenominatorStepper(), false); }, ClickDoes::write },
        { "master gain knob", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getMasterGainSlider().getKnob(); }, ClickDoes::nothing },
        { "panic", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getPanicButton(); }, ClickDoes::write },
        { "loops tab", [] (RootEditor& e) -> juce::Component& { return e.getTabBar().getButton (2); }, ClickDoes::write },
        { "track cell", [] (RootEditor& e) -> juce::Component& { return *e.getLoopTab().getLoopMatrix().getTrackCell (0); }, ClickDoes::write,
          [] (MainComponent& m) { showPage (m, Page::loop); } },
        { "root stepper's up arrow", [] (RootEditor& e) -> juce::Component& { return arrowOf (e.getSettingsTab().getSlider (SettingsTab::rootSelector), true); },
          ClickDoes::write, [] (MainComponent& m) { showPage (m, Page::settings); } },
        { "main menu", [=] (RootEditor& e) -> juce::Component& { return toolbar (e).getMenuButton(); }, ClickDoes::openMenu },
    };

    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.name);
        if (control.prepare)
            control.prepare (main);
        TestSupport::pump (200);
        auto* editor = main.getRootEditor();
        ASSERT_NE (editor, nullptr);
        auto& target = control.find (*editor);
        ASSERT_TRUE (target.isShowing() && target.isEnabled());

        focus (*window);
        {
            WriteLog clickWrites (main.getRoot());
            clickAt (xCentreOf (*window, target));
            if (control.does == ClickDoes::write)
                EXPECT_TRUE (pumpUntil ([&] { return ! clickWrites.writes.isEmpty(); }, 3000)) << "the click did not land";
            if (control.does == ClickDoes::openMenu)
            {
                EXPECT_TRUE (pumpUntil (WindowTools::menuOpen, 10000)) << "no menu: " << WindowTools::windowsShown();
                EXPECT_TRUE (closeMenusAndDialogs());
            }
            TestSupport::pump (300);
        }

        const auto before = stateOf (main);
        const int windows = desktop.getNumComponents();
        WriteLog returnWrites (main.getRoot());
        run ({ "xdotool", "key", "Return" });
        TestSupport::pump (300);
        holdKey ("Return", 2000);
        TestSupport::pump (300);

        EXPECT_EQ (returnWrites.writes.joinIntoString (", "), "");
        EXPECT_EQ (stateOf (main), before);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "a menu or dialog opened";
        EXPECT_EQ (desktop.getNumComponents(), windows);

        ASSERT_TRUE (closeMenusAndDialogs());
        auto playhead = playheadOf (main);
        playhead.setProperty (ModelIds::record, false, nullptr);
        playhead.setProperty (ModelIds::play, false, nullptr);
        main.getRoot().getChildWithName (ModelIds::METRONOME).setProperty (ModelIds::play, false, nullptr);
        showPage (main, Page::keyboard);
        ASSERT_TRUE (pumpUntil ([&] { return ! main.getRootProcessor()->getTrackList().getTrack (0)->getRecorder().isBusy(); }, 3000));
    }
}

// The chooser closes on the press of Return; its repeats then reach the main window, where
// the focus comes back to: to the editor, whatever a click or Tab had focused before.
TEST (ReturnKey, AReturnHeldFromTheSaveAsChooserItClosesReachesNothingInTheWindow)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    auto window = start();
    auto& main = mainOf (*window);
    const auto folder = TestSupport::temporaryHome().getChildFile ("held-return");
    ASSERT_TRUE (folder.createDirectory());

    struct Before
    {
        const char* name;
        // Leaves the keyboard focus where a user's hand may have left it; true once it has.
        std::function<bool (juce::Button& numeratorUp, juce::Button& metronome)> focusSomething;
    };
    const Before befores[] = {
        { "a click on the numerator's up arrow",
          [&] (juce::Button& up, juce::Button&)
          {
              focus (*window);
              const int numerator = playheadOf (main).getChildWithName (ModelIds::TIME_SIG)[ModelIds::numerator];
              clickAt (xCentreOf (*window, up));
              return pumpUntil ([&] { return (int) playheadOf (main).getChildWithName (ModelIds::TIME_SIG)[ModelIds::numerator] == numerator + 1; }, 3000);
          } },
        { "the metronome button reached with Tab",
          [&] (juce::Button&, juce::Button& metronome)
          {
              if (! focusEditor (*window))
                  return false;
              for (int i = 0; i < 60 && ! metronome.hasKeyboardFocus (false); ++i)
              {
                  keys (*window, { "Tab" });
                  TestSupport::pump (30);
              }
              return metronome.hasKeyboardFocus (false);
          } },
    };

    int n = 0;
    for (const auto& b : befores)
    {
        SCOPED_TRACE (b.name);
        auto& toolbar = main.getRootEditor()->getToolbar();
        ASSERT_TRUE (b.focusSomething (arrowOf (toolbar.getTimeSigEditor().getNumeratorStepper(), true), toolbar.getMetronomeButton()));

        const auto before = stateOf (main);
        WriteLog writes (main.getRoot());
        const auto song = folder.getChildFile ("Song" + juce::String (++n) + ".tlnproject");
        run ({ "xdotool", "key", "ctrl+shift+s" });
        answerChooser ("Save Project As", song, [&] { return song.existsAsFile(); }, 1500);
        ASSERT_TRUE (song.existsAsFile()) << "nothing saved";
        TestSupport::pump (500);

        EXPECT_EQ (writes.writes.joinIntoString (", "), "");
        EXPECT_EQ (stateOf (main), before);
        EXPECT_FALSE (main.hasUnsavedChanges()) << "the project just saved reads as changed";
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "a menu or dialog opened";
        ASSERT_TRUE (closeMenusAndDialogs());
    }
}

// The window back in front hands the keyboard focus to the control that had it when another
// window took it, but the editor takes it from the control: a Return held as the window comes
// back reaches nothing, though Tab had put the focus on a button. The other window is another
// program's, which takes the focus only through the X server, whichever way the race between
// the X server and the framework goes.
TEST (ReturnKey, TheWindowBackInFrontLeavesAHeldReturnAloneWhereTabHadPutTheFocus)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    auto window = start();
    auto& main = mainOf (*window);
    auto& metronome = main.getRootEditor()->getToolbar().getMetronomeButton();
    ASSERT_TRUE (focusEditor (*window));
    for (int i = 0; i < 60 && ! metronome.hasKeyboardFocus (false); ++i)
    {
        keys (*window, { "Tab" });
        TestSupport::pump (30);
    }
    ASSERT_TRUE (metronome.hasKeyboardFocus (false)) << "Tab does not reach the metronome";

    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { "env", "-u", "LD_PRELOAD", "xmessage", "-title", "Another program", "elsewhere" }, 0));
    const auto otherId = run ({ "timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Another program$" })
                             .trim().upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (otherId.isNotEmpty()) << "the other program's window did not show";
    run ({ "xdotool", "windowfocus", "--sync", otherId });
    const bool left = pumpUntil ([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }, 5000);
    other.kill();
    other.waitForProcessToFinish (5000);
    ASSERT_TRUE (left) << "the window did not lose the focus";

    const auto before = stateOf (main);
    WriteLog writes (main.getRoot());
    focus (*window);
    ASSERT_TRUE (pumpUntil ([&] { return main.getRootEditor()->hasKeyboardFocus (true); }, 3000)) << "the window did not get the focus back";
    holdKey ("Return", 1500);
    TestSupport::pump (300);

    EXPECT_FALSE (metronome.hasKeyboardFocus (false)) << "the control kept the focus";
    EXPECT_EQ (writes.writes.joinIntoString (", "), "");
    EXPECT_EQ (stateOf (main), before);
}

// The shortcuts after a click on a control; a control reached with Tab clicks on Return.
TEST (ReturnKey, ShortcutsWorkAfterClicksAndAControlReachedByTabTakesReturn)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    auto window = start();
    auto& main = mainOf (*window);
    const auto numerator = [&] { return (int) playheadOf (main).getChildWithName (ModelIds::TIME_SIG)[ModelIds::numerator]; };

    // Each after a click on the numerator's up arrow, which leaves the numerator at clicked.
    struct Shortcut
    {
        const char* keys;
        std::function<bool (int clicked)> done;
        std::function<void()> prepare = {};
    };
    const Shortcut shortcuts[] = {
        { "space", [&] (int) { return pumpUntil ([&] { return (bool) playheadOf (main)[ModelIds::play]; }, 3000); } },
        { "ctrl+z", [&] (int clicked) { return pumpUntil ([&] { return numerator() == clicked - 1; }, 3000); } },
        { "ctrl+y", [&] (int clicked) { return pumpUntil ([&] { return numerator() == clicked; }, 3000); },
          [&] { main.getUndoManager().undo(); } },
        // Changes to save: New and Open ask first; no file yet: Save asks where.
        { "ctrl+n", [&] (int) { return waitForWindow (FileDialogs::askToSaveTitle, 3000) != nullptr; } },
        { "ctrl+o", [&] (int) { return waitForWindow (FileDialogs::askToSaveTitle, 3000) != nullptr; } },
        { "ctrl+s", [&] (int) { return waitForWindow ("Save Project As", 3000) != nullptr; } },
        { "ctrl+shift+s", [&] (int) { return waitForWindow ("Save Project As", 3000) != nullptr; } },
    };

    for (const auto& shortcut : shortcuts)
    {
        SCOPED_TRACE (shortcut.keys);
        auto& up = arrowOf (main.getRootEditor()->getToolbar().getTimeSigEditor().getNumeratorStepper(), true);
        focus (*window);
        const int clicked = numerator() + 1;
        clickAt (xCentreOf (*window, up));
        ASSERT_TRUE (pumpUntil ([&] { return numerator() == clicked; }, 3000)) << "the click did not land";
        TestSupport::pump (200);
        if (shortcut.prepare)
            shortcut.prepare();

        run ({ "xdotool", "key", shortcut.keys });
        EXPECT_TRUE (shortcut.done (clicked));
        ASSERT_TRUE (closeMenusAndDialogs());
        playheadOf (main).setProperty (ModelIds::play, false, nullptr);
        TestSupport::pump (300);
    }

    // Tab from the editor reaches the metronome button, which then clicks on Return.
    ASSERT_TRUE (focusEditor (*window));
    auto& metronome = main.getRootEditor()->getToolbar().getMetronomeButton();
    for (int i = 0; i < 60 && ! metronome.hasKeyboardFocus (false); ++i)
    {
        keys (*window, { "Tab" });
        TestSupport::pump (30);
    }
    ASSERT_TRUE (metronome.hasKeyboardFocus (false)) << "Tab does not reach the metronome";
    const auto metronomePlays = [&] { return (bool) main.getRoot().getChildWithName (ModelIds::METRONOME)[ModelIds::play]; };
    const bool was = metronomePlays();
    run ({ "xdotool", "key", "Return" });
    EXPECT_TRUE (pumpUntil ([&] { return metronomePlays() != was; }, 3000)) << "Return did not click the button Tab reached";
}
