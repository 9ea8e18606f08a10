// SPDX-License-Identifier: GPL-3.0-or-later
// The file choosers for saving in the real main window, with real X input: Save Project As from
// the toolbar's menu and Save Preset from a track cell's menu. Their name field has the keys as
// they open, so a name typed at once and Return save under it, and they open centred over the
// window. A file that exists is replaced only once the user agrees: Escape, Cancel and a Return
// held from the chooser leave it byte for byte as it was. Run under twm and under openbox
// (App.ChoosersForSavingUnderOpenbox).
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/FileChoosers.h"
#include "editor/ProjectFiles.h"
#include "editor/RootEditor.h"
#include "editor/TrackHex.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"
#include "WindowTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
struct Chooser
{
    const char* title;
    juce::File folder; // where it starts
    juce::String extension;
    std::function<bool()> ask; // from its menu or its shortcut; false if the menu failed

    // Asked again if it did not show: a menu stays open only while a window of the application
    // has the X focus, which the window manager may not have given back yet as the last dialog
    // closed. The wait is long: asked again while a slow chooser is on its way, its menu's keys
    // would go to the chooser. Fails with what each ask saw.
    testing::AssertionResult open() const
    {
        juce::String seen;
        for (int i = 1; i <= 3; ++i)
        {
            if (! ask())
                seen << "ask " << i << ": the menu did not open or did not take its keys; ";
            else if (WindowTools::waitForWindow (title, 10000) != nullptr)
                return testing::AssertionSuccess();
            else
                seen << "ask " << i << ": no chooser; ";
        }
        return testing::AssertionFailure() << seen << WindowTools::windowsShown();
    }
};

// The main window with one track of the fixture synth on the loops page, and the two choosers.
struct Choosers
{
    Choosers()
    {
        EXPECT_TRUE (startedIn.createDirectory());
        EXPECT_TRUE (startedIn.setAsCurrentWorkingDirectory()); // where Save As starts
        window = WindowTools::start();
        auto& main = WindowTools::mainOf (*window);
        EXPECT_TRUE (WindowTools::addFixtureSynth (main.getSoundList()));
        main.getRoot().getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack ("Trelin Test Synth", "VST3"), nullptr);
        cell = WindowTools::trackCellOnLoopsPage (*window, 0);
    }

    ~Choosers()
    {
        window.reset();
        workingBefore.setAsCurrentWorkingDirectory();
    }

    std::vector<Chooser> list()
    {
        return {
            { "Save Project As", startedIn, ProjectFiles::projectExtension,
              [this] {
                  WindowTools::focus (*window);
                  WindowTools::run ({ "xdotool", "key", "ctrl+shift+s" });
                  return true;
              } },
            { "Save Preset", cell->presetStartFolder(), ProjectFiles::presetExtension,
              [this] { return WindowTools::chooseFromMenu (*window, *cell, { "Down", "Down", "Return" }); } },
        };
    }

    const juce::File workingBefore = juce::File::getCurrentWorkingDirectory();
    const juce::File startedIn = TestSupport::temporaryHome().getChildFile ("started-in");
    std::unique_ptr<orbinApplication::MainWindow> window;
    TrackHex* cell = nullptr;
};

// Clicks the button of a dialog, again if the new window did not hear the first; true once the
// dialog is gone.
bool clickButtonOf (juce::Component* dialog, const juce::String& text)
{
    juce::Component::SafePointer<juce::Component> safe (dialog);
    for (int i = 0; i < 5 && safe != nullptr; ++i)
        if (auto* button = WindowTools::buttonTitled (*safe, text))
        {
            WindowTools::clickAt (WindowTools::xCentreOf (*safe, *button));
            TestSupport::pumpUntil ([&] { return safe == nullptr; }, 1000);
        }
    return safe == nullptr;
}
} // namespace

TEST (ChooserSave, ANameTypedAtOnceThenReturnSavesUnderIt)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    Choosers app;
    ASSERT_NE (app.cell, nullptr);
    auto& main = mainOf (*app.window);
    const auto shots = screenshotFolder();
    for (const auto& chooser : app.list())
    {
        SCOPED_TRACE (chooser.title);
        const auto saved = chooser.folder.getChildFile ("Typed" + chooser.extension);
        ASSERT_TRUE (chooser.open());
        juce::Component::SafePointer<juce::Component> dialog (waitForWindow (chooser.title));
        ASSERT_NE (dialog, nullptr) << "no chooser";
        auto* field = findTextEditor (*dialog);
        ASSERT_NE (field, nullptr);

        // The keys from the keyboard, at the X focus, as soon as the chooser shows; typed once
        // they have stayed there for as long as a hand takes to begin (the window manager may
        // still move the X focus about as it finishes framing the window).
        const auto hasKeys = [&] { return dialog == nullptr || (field->hasKeyboardFocus (false) && dialog->getPeer()->isFocused()); };
        EXPECT_TRUE (pumpUntil (hasKeys, 3000)) << "the name field does not have the keys as the chooser opens";
        auto keysSince = juce::Time::getMillisecondCounter();
        pumpUntil ([&] {
            if (! hasKeys())
                keysSince = juce::Time::getMillisecondCounter();
            return juce::Time::getMillisecondCounter() - keysSince >= 300;
        }, 3000);
        ASSERT_NE (dialog, nullptr);
        // Centred over the main window as the X server has them (a window manager's title bar of
        // leeway), once the window manager has framed it. This and the screenshots below are
        // polled with the message loop's time counted: on a loaded machine the X tools can take
        // most of a wait counted by the clock.
        juce::Point<int> offCentre;
        pollUntil ([&] {
            offCentre = juce::Rectangle<int> (xPositionOf (*dialog), xPositionOf (*dialog) + dialog->getLocalBounds().getBottomRight()).getCentre()
                        - juce::Rectangle<int> (xPositionOf (*app.window), xPositionOf (*app.window) + app.window->getLocalBounds().getBottomRight()).getCentre();
            return std::abs (offCentre.x) <= 2 && std::abs (offCentre.y) <= 30;
        }, 2000);
        EXPECT_TRUE (std::abs (offCentre.x) <= 2 && std::abs (offCentre.y) <= 30)
            << "the chooser's centre is " << offCentre.x << ", " << offCentre.y << " off the window's";

        // As the framework does when the window gets the X focus while it does not know where
        // the keys were: the window passes them on to the field at once, before the keys queued
        // behind that focus change are handled.
        dialog->grabKeyboardFocus();
        EXPECT_TRUE (field->hasKeyboardFocus (false)) << "the chooser's window keeps the keys itself";

        run ({ "xdotool", "type", "--delay", "5", "Typed" });
        EXPECT_TRUE (pumpUntil ([&] { return dialog == nullptr || field->getText() == "Typed"; }, 3000))
            << "the name is not in the field, which holds \"" << (dialog != nullptr ? field->getText() : juce::String ("(closed)"))
            << "\"; the keys are " << (hasKeys() ? "with it" : "elsewhere") << ", the X focus with "
            << run ({ "xdotool", "getwindowfocus", "getwindowname" }).trim();
        ASSERT_NE (dialog, nullptr);

        // The field with the name in it and the keys, as the X server shows it: a box.
        const auto fieldBox = dialog->getLocalArea (field, field->getLocalBounds());
        juce::StringArray notSeen;
        pollUntil ([&] {
            const auto shown = screenshot (*dialog, shots.getChildFile (juce::String (chooser.title).replaceCharacter (' ', '-').toLowerCase() + "-typed.png"));
            notSeen = sidesNotSeen (shown, fieldBox, dialog->findColour (juce::ResizableWindow::backgroundColourId));
            return notSeen.isEmpty();
        }, 3000);
        EXPECT_TRUE (notSeen.isEmpty()) << "sides of the name field lost in the chooser's background: " << notSeen.joinIntoString (", ");

        run ({ "xdotool", "key", "Return" });
        EXPECT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); }, 3000)) << "nothing saved as " << saved.getFullPathName();
        if (saved.hasFileExtension (ProjectFiles::projectExtension))
            EXPECT_EQ (main.getProjectFile(), saved);
        if (dialog != nullptr)
            keys (*dialog, { "Escape" });
        ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }, 3000)) << "the chooser stays";
    }
}

TEST (ChooserSave, AFileThatExistsIsReplacedOnlyOnceTheUserAgrees)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    Choosers app;
    ASSERT_NE (app.cell, nullptr);
    auto& main = mainOf (*app.window);
    const juce::MemoryBlock kept ("keep these bytes", 16);

    enum class Answer
    {
        escape,
        cancel,
        heldReturn, // the Return that closes the chooser held down, its repeats at the question
        replace
    };
    const struct
    {
        const char* name;
        Answer answer;
        bool typedWithExtension;
    } answers[] = {
        { "Escape", Answer::escape, false },
        { "Cancel", Answer::cancel, true },
        { "a Return held from the chooser", Answer::heldReturn, false },
        { "Replace", Answer::replace, false },
    };

    for (const auto& chooser : app.list())
        for (const auto& a : answers)
        {
            SCOPED_TRACE (juce::String (chooser.title) + ", " + a.name);
            const auto existing = chooser.folder.getChildFile ("Keep" + chooser.extension);
            ASSERT_TRUE (existing.getParentDirectory().createDirectory());
            ASSERT_TRUE (existing.replaceWithData (kept.getData(), kept.getSize()));
            const auto projectFileBefore = main.getProjectFile();
            ASSERT_TRUE (chooser.open());
            const auto typed = a.typedWithExtension ? existing : existing.withFileExtension ({});
            const auto asked = [] { return shownWindow (FileChoosers::replaceTitle) != nullptr; };

            if (a.answer != Answer::heldReturn)
            {
                answerChooser (chooser.title, typed, asked);
            }
            else
            {
                // Return down in the chooser, which closes as it is pressed; held while the
                // question shows, with the pointer and the X focus on it, then let go.
                answerChooser (chooser.title, typed, asked, -1);
                if (auto* question = shownWindow (FileChoosers::replaceTitle))
                {
                    run ({ "xdotool", "mousemove", juce::String (question->getScreenBounds().getCentreX()), juce::String (question->getScreenBounds().getCentreY()) });
                    run ({ "xdotool", "windowfocus", "--sync", windowId (*question) });
                }
                TestSupport::pump (1500);
                run ({ "xdotool", "keyup", "Return" });
                TestSupport::pump (300);
            }

            juce::Component::SafePointer<juce::Component> question (shownWindow (FileChoosers::replaceTitle));
            EXPECT_NE (question, nullptr) << "saved without asking";
            TestSupport::pump (200);
            juce::MemoryBlock now;
            existing.loadFileAsData (now);
            EXPECT_EQ (now, kept) << "replaced before the user agreed";

            if (a.answer == Answer::replace)
            {
                EXPECT_TRUE (clickButtonOf (question, "Replace")) << "the question stays";
                EXPECT_TRUE (pumpUntil ([&] { return existing.getSize() != (juce::int64) kept.getSize(); }, 3000)) << "not replaced";
                if (chooser.extension == ProjectFiles::projectExtension)
                {
                    EXPECT_TRUE (ProjectFiles::readProject (existing).wasOk());
                    EXPECT_EQ (main.getProjectFile(), existing);
                }
                continue;
            }
            if (a.answer == Answer::cancel)
                EXPECT_TRUE (clickButtonOf (question, "Cancel")) << "the question stays";
            else if (question != nullptr)
                keys (*question, { "Escape" });
            EXPECT_TRUE (pumpUntil ([&] { return question == nullptr; }, 3000)) << "the question stays";
            TestSupport::pump (300);
            now.reset();
            existing.loadFileAsData (now);
            EXPECT_EQ (now, kept) << "replaced though the user declined";
            EXPECT_EQ (main.getProjectFile(), projectFileBefore);
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "a dialog stays open";
        }
}
