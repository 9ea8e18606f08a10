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
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess p;
    if (! p.start (command))
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (10000);
    return out;
}

// The X window of the main window: the peer's native handle.
juce::String windowId (juce::Component& window)
{
    return juce::String ((juce::int64) (juce::pointer_sized_int) window.getWindowHandle());
}

juce::File screenshotFolder()
{
    // The test binary lives in <build>/tests.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory()
        .getChildFile ("editor-screenshots");
}
} // namespace

TEST (EditorWindow, ShowsTheEditorScaledTakesRealClicksAndScreenshotsEveryPage)
{
    TRELIN_REQUIRE_DISPLAY();
    if (run ({ "xdotool", "version" }).isEmpty())
        GTEST_SKIP() << "needs xdotool";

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

    const auto folder = screenshotFolder();
    folder.createDirectory();
    for (int page = 0; page < numPages; ++page)
    {
        root.setProperty (ModelIds::menuFromRemote, page, nullptr);
        root.setProperty (ModelIds::menu, page, nullptr);
        TestSupport::pump (300);
        const auto file = folder.getChildFile ("menu-" + juce::String (page) + ".png");
        file.deleteFile();
        run ({ "import", "-window", id, file.getFullPathName() });
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    }
    root.setProperty (ModelIds::menuFromRemote, 0, nullptr);
}
