// SPDX-License-Identifier: GPL-3.0-or-later
// "New Folder" in the file choosers of the real main window, with real X input: Save Project As
// from the toolbar's menu and Save Preset from a track cell's menu. The name field of the dialog
// it opens is seen as a box and has the keys as the dialog opens, so a name typed at once and
// Return make the folder, with no click into the field first. Screenshots go to
// <build>/editor-screenshots.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "editor/TrackHex.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"
#include "WindowTools.h"

#include <gtest/gtest.h>

TEST (ChooserNewFolder, ANameTypedAtOnceThenReturnMakesTheFolder)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    const auto shots = screenshotFolder(); // found from where the test was started
    // Save As starts in the folder the application was started in.
    const auto startedIn = TestSupport::temporaryHome().getChildFile ("started-in");
    ASSERT_TRUE (startedIn.createDirectory());
    const auto workingBefore = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (startedIn.setAsCurrentWorkingDirectory());

    auto window = start();
    auto& main = mainOf (*window);
    ASSERT_TRUE (addFixtureSynth (main.getSoundList()));
    main.getRoot().getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack ("Trelin Test Synth", "VST3"), nullptr);
    auto* editor = main.getRootEditor();
    auto* cell = trackCellOnLoopsPage (*window, 0);
    ASSERT_NE (cell, nullptr);

    const struct
    {
        const char* title;
        const char* shot;
        juce::File folder; // where the chooser starts
        std::function<bool()> open; // from its menu; true once the menu is gone
    } choosers[] = {
        { "Save Project As", "new-folder-save-as.png", startedIn,
          [&] { return chooseFromMenu (*window, editor->getToolbar().getMenuButton(), { "Down", "Down", "Down", "Down", "Return" }, 1); } },
        { "Save Preset", "new-folder-save-preset.png", cell->presetStartFolder(),
          [&] { return chooseFromMenu (*window, *cell, { "Down", "Down", "Return" }); } },
    };
    for (const auto& chooser : choosers)
    {
        SCOPED_TRACE (chooser.title);
        const auto made = chooser.folder.getChildFile ("Sketches");
        ASSERT_TRUE (chooser.open());
        juce::Component::SafePointer<juce::Component> dialog (waitForWindow (chooser.title));
        ASSERT_NE (dialog, nullptr) << "no chooser";
        auto* newFolder = buttonTitled (*dialog, "New Folder");
        ASSERT_NE (newFolder, nullptr);

        // The pointer to the button and a click, again if the new window did not hear the first.
        juce::Component::SafePointer<juce::Component> alert;
        for (int i = 0; i < 5 && alert == nullptr; ++i)
        {
            clickAt (xCentreOf (*dialog, *newFolder));
            alert = waitForWindow ("New Folder", 1000);
        }
        ASSERT_NE (alert, nullptr) << "no New Folder dialog";
        auto* field = findTextEditor (*alert);
        ASSERT_NE (field, nullptr);

        // The keys from the keyboard, wherever the X focus is, as soon as the dialog shows.
        EXPECT_TRUE (pumpUntil ([&] { return alert == nullptr || (field->hasKeyboardFocus (false) && alert->getPeer()->isFocused()); }, 3000))
            << "the name field does not have the keys as the dialog opens";
        run ({ "xdotool", "type", "--delay", "5", made.getFileName() });
        EXPECT_TRUE (pumpUntil ([&] { return alert == nullptr || field->getText() == made.getFileName(); }, 3000))
            << "the name is not in the field";

        // The field with the name in it, once the window manager has put the dialog up over the
        // other windows and the application has painted it: the screenshot shows what the dialog
        // paints, but for the blinking caret. Polled with the message loop's time counted: on a
        // loaded machine one screenshot can take most of a wait counted by the clock.
        constexpr int caretPixels = 100;
        juce::StringArray notSeen;
        pollUntil ([&] {
            if (alert == nullptr)
                return true;
            const auto shown = screenshot (*alert, shots.getChildFile (chooser.shot));
            notSeen = sidesNotSeen (shown, field->getBounds(), alert->findColour (juce::AlertWindow::backgroundColourId));
            return notSeen.isEmpty() && differenceOf (shown, freshPaint (*alert)).pixels < caretPixels;
        }, 3000);
        EXPECT_TRUE (notSeen.isEmpty()) << "sides of the name field lost in the dialog's background: " << notSeen.joinIntoString (", ");
        run ({ "xdotool", "key", "Return" });
        EXPECT_TRUE (pumpUntil ([&] { return made.isDirectory(); }, 3000)) << "no folder made";
        EXPECT_TRUE (pumpUntil ([&] { return alert == nullptr; }, 3000)) << "the New Folder dialog stays";

        // Cancelled: nothing saved.
        if (alert != nullptr)
            keys (*alert, { "Escape" });
        ASSERT_TRUE (pumpUntil ([&] { return alert == nullptr; }, 3000));
        keys (*dialog, { "Escape" });
        ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr; }, 3000)) << "the chooser stays";
    }

    window.reset();
    workingBefore.setAsCurrentWorkingDirectory();
}
