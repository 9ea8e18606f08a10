// SPDX-License-Identifier: GPL-3.0-or-later
// The editor in the real main window on the test display: its frame at the scaled size, a click
// made with real X input, and a screenshot of every page for reviewing by eye (written to
// <build>/editor-screenshots/menu-<n>.png).
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "WindowTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using WindowTools::run;
using WindowTools::screenshotFolder;
using WindowTools::windowId;

TEST (EditorWindow, ShowsTheEditorScaledTakesRealClicksAndScreenshotsEveryPage)
{
    TRELIN_REQUIRE_X_INPUT();

    orbinApplication::MainWindow window ("Trelin");
    auto& main = dynamic_cast<MainComponent&> (*window.getContentComponent());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return window.isShowing(); }));
    TestSupport::pump (300);

    auto* editor = main.getRootEditor();
    ASSERT_NE (editor, nullptr);
    const float scale = (float) main.getHeight() / 830.0f;
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1135, 830));
    EXPECT_NEAR (editor->getScreenBounds().getWidth(), 1135 * scale, 1.0f);
    EXPECT_NEAR (editor->getScreenBounds().getHeight(), main.getHeight(), 1);
    EXPECT_TRUE (editor->isShowing());

    // The framework's splash screen covers the window, and takes its clicks, for its first seconds.
    TestSupport::pump (5000);

    const auto id = windowId (window);
    run ({ "xdotool", "windowfocus", "--sync", id });
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor->hasKeyboardFocus (true); }, 3000));

    // The knobs and steppers where a user grabs them, on their value text: a drag from the
    // tempo's number, a wheel turn on the master gain's, a click on the denominator's number
    // (which opens it for typing and steps nothing).
    auto playhead = main.getRoot().getChildWithName (ModelIds::PLAYHEAD);
    auto trackList = main.getRoot().getChildWithName (ModelIds::TRACK_LIST);
    const auto centreOf = [] (juce::Component& c) { return c.localPointToGlobal (c.getLocalBounds().getCentre()); };
    const int bpmBefore = playhead[ModelIds::bpm];
    const auto tempo = centreOf (editor->getToolbar().getTempoSlider().getKnob());
    run ({ "xdotool", "mousemove", juce::String (tempo.x), juce::String (tempo.y), "mousedown", "1",
           "mousemove", juce::String (tempo.x), juce::String (tempo.y - 20),
           "mousemove", juce::String (tempo.x), juce::String (tempo.y - 40), "mouseup", "1" });
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (int) playhead[ModelIds::bpm] > bpmBefore; }, 3000))
        << "bpm " << playhead[ModelIds::bpm].toString();
    const double gainBefore = trackList[ModelIds::gain];
    const auto gain = centreOf (editor->getToolbar().getMasterGainSlider().getKnob());
    run ({ "xdotool", "mousemove", juce::String (gain.x), juce::String (gain.y), "click", "--repeat", "3", "--delay", "50", "4" });
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (double) trackList[ModelIds::gain] > gainBefore; }, 3000))
        << "gain " << trackList[ModelIds::gain].toString();
    auto& denominator = editor->getToolbar().getTimeSigEditor().getDenominatorStepper();
    const int denominatorBefore = playhead.getChildWithName (ModelIds::TIME_SIG)[ModelIds::denominator];
    const auto number = centreOf (denominator);
    run ({ "xdotool", "mousemove", juce::String (number.x), juce::String (number.y), "click", "1" });
    auto* numberText = dynamic_cast<juce::Label*> (denominator.getChildComponent (0));
    ASSERT_NE (numberText, nullptr);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return numberText->isBeingEdited(); }, 3000));
    EXPECT_EQ ((int) playhead.getChildWithName (ModelIds::TIME_SIG)[ModelIds::denominator], denominatorBefore);
    run ({ "xdotool", "key", "Escape" });
    TestSupport::pumpUntil ([&] { return ! numberText->isBeingEdited(); }, 3000);

    // A click on the time signature's numerator up arrow, above the value.
    auto root = main.getRoot();
    auto timeSig = root.getChildWithName (ModelIds::PLAYHEAD).getChildWithName (ModelIds::TIME_SIG);
    const int before = timeSig[ModelIds::numerator];
    auto& stepper = editor->getToolbar().getTimeSigEditor().getNumeratorStepper();
    const auto target = stepper.localPointToGlobal (juce::Point<int> (stepper.getWidth() / 2, 9));
    run ({ "xdotool", "mousemove", juce::String (target.x), juce::String (target.y), "click", "1" });
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (int) timeSig[ModelIds::numerator] == before + 1; }, 3000))
        << "numerator " << timeSig[ModelIds::numerator].toString() << " target " << target.toString()
        << " window " << window.getScreenBounds().toString() << " pointer " << run ({ "xdotool", "getmouselocation" });
    EXPECT_TRUE (main.getUndoManager().canUndo());

    // Each page's screenshot shows the page: the grid's top-left hexagon where the page
    // centres its matrix, the background beside it. A page number outside the pages shows none.
    const auto folder = screenshotFolder();
    folder.createDirectory();
    const auto inShot = [&] (juce::Point<int> editorPoint) { return editor->localPointToGlobal (editorPoint) - window.getScreenPosition(); };
    const auto gridCell = inShot ({ 90 + 270 + 34, 100 + 40 });
    // Below the centre: clear of the new-scene cell's plus sign.
    const auto gridCellLow = inShot ({ 90 + 270 + 34, 100 + 60 });
    const auto besideGrid = inShot ({ 100, 450 });
    // The keyboard and settings pages show the note of the top-left pad in its colour.
    const auto topLeftNote = root.getChildWithName (ModelIds::KEYBOARD).getChildWithName (ModelIds::NOTE_LIST).getChild (55);
    const auto topLeftNoteColour = juce::Colour ((juce::uint32) topLeftNote[ModelIds::colour].toString().getHexValue32());
    for (int page = 0; page <= numPages; ++page)
    {
        root.setProperty (ModelIds::menuFromRemote, page, nullptr);
        root.setProperty (ModelIds::menu, page, nullptr);
        TestSupport::pump (300);
        const auto file = folder.getChildFile (page < numPages ? "menu-" + juce::String (page) + ".png" : "no-page.png");
        file.deleteFile();
        run ({ "import", "-window", id, file.getFullPathName() });
        const auto shot = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (shot.isValid()) << file.getFullPathName();
        const bool notes = page == (int) Page::keyboard || page == (int) Page::settings;
        const auto cell = notes && topLeftNoteColour != colourPalette::black ? topLeftNoteColour : colourPalette::darkGrey;
        if (page == (int) Page::scene)
        {
            // The scene list starts with the cell that adds a scene.
            EXPECT_EQ (shot.getPixelAt (gridCellLow.x, gridCellLow.y).withAlpha ((juce::uint8) 255), colourPalette::yellow);
        }
        else
        {
            // A snapshot shows only for a scene the controller requests, and there is none.
            const bool grid = page < numPages && page != (int) Page::sceneLoop;
            EXPECT_EQ (shot.getPixelAt (gridCell.x, gridCell.y).withAlpha ((juce::uint8) 255),
                       grid ? cell : colourPalette::background) << "page " << page;
        }
        EXPECT_EQ (shot.getPixelAt (besideGrid.x, besideGrid.y).withAlpha ((juce::uint8) 255), colourPalette::background) << "page " << page;
    }
    root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
    root.setProperty (ModelIds::menu, 0, nullptr);
}
