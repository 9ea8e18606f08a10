// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's own dialogs shown from the plugin list (its options menu, the folder list of a
// scan, the folder chooser over it, the scan's progress) leave no image behind when they close:
// the real windows on the test display driven with real X input, and each window's pixels as
// the X server shows them against a fresh paint, outside the frames of the windows over it.
// And each stays over the windows it blocks (X's stacking order of the frames).
// Screenshots go to <build>/editor-screenshots/plugin-list-*.png.
#include "WindowTools.h"
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "editor/Toolbar.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace ListDialogs
{
using WindowTools::run;
using WindowTools::xFrameIdOf;
using WindowTools::xFrameOf;

juce::TextButton* findButton (juce::Component& c, const juce::String& text)
{
    if (auto* b = dynamic_cast<juce::TextButton*> (&c); b != nullptr && b->getButtonText() == text && b->isShowing())
        return b;
    for (auto* child : c.getChildren())
        if (auto* found = findButton (*child, text))
            return found;
    return nullptr;
}

// The pixels of the window as shown that differ clearly from a fresh paint, leaving out what
// the given other windows' frames cover.
WindowTools::Difference shownAgainstFreshPaint (juce::Component& window, const juce::String& name, const juce::Array<juce::Component*>& above)
{
    const auto file = WindowTools::screenshotFolder().getChildFile ("plugin-list-" + name + ".png");
    SCOPED_TRACE (file.getFullPathName());
    const auto shown = WindowTools::screenshot (window, file);
    const auto origin = WindowTools::xPositionOf (window);
    juce::RectangleList<int> covered;
    for (auto* other : above)
        if (other != nullptr && other->isShowing())
            covered.add (xFrameOf (*other).translated (-origin.x, -origin.y).expanded (2));
    return WindowTools::differenceOf (shown, WindowTools::freshPaint (window), covered);
}

using WindowTools::windowsShown;
using WindowTools::menuOpen;

// The windows in X's stacking order, each as the rank of its frame among the root's children,
// topmost first (xwininfo lists the children from the top down).
using Windows = juce::Array<juce::Component::SafePointer<juce::Component>>;

juce::Array<int> stackRanks (const Windows& windows)
{
    juce::StringArray frames;
    for (auto& w : windows)
        frames.add (w != nullptr ? juce::String (xFrameIdOf (*w).getHexValue64()) : juce::String ("gone"));
    juce::StringArray ids;
    for (const auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-root", "-children" })))
        if (line.trim().startsWith ("0x"))
            ids.add (juce::String (line.trim().upToFirstOccurrenceOf (" ", false, false).getHexValue64()));
    juce::Array<int> ranks;
    for (const auto& f : frames)
        ranks.add (ids.indexOf (f));
    return ranks;
}

// Each window over the next, in X's stacking order, within a bounded wait.
::testing::AssertionResult stackedTopDown (const Windows& windows)
{
    juce::Array<int> ranks;
    const auto inOrder = [&]
    {
        ranks = stackRanks (windows);
        for (int i = 1; i < ranks.size(); ++i)
            if (ranks[i - 1] < 0 || ranks[i - 1] > ranks[i])
                return false;
        return true;
    };
    // The message loop runs between the looks, which start processes of their own: the chore
    // that restacks the windows runs on it.
    if (WindowTools::pollUntil (inOrder, 10000))
        return ::testing::AssertionSuccess();
    juce::StringArray names;
    for (int i = 0; i < windows.size(); ++i)
        names.add ("\"" + (windows[i] != nullptr ? windows[i]->getName() : "(closed)") + "\" at " + juce::String (ranks[i]));
    return ::testing::AssertionFailure() << "stacked from the top: " << names.joinIntoString (", ");
}

// A point of the window outside the frames of the others, on the X screen.
juce::Point<int> uncoveredPointOf (juce::Component& window, const juce::Array<juce::Component*>& over)
{
    const auto frame = xFrameOf (window);
    juce::RectangleList<int> covered;
    for (auto* o : over)
        covered.add (xFrameOf (*o).expanded (2));
    for (int y = frame.getY() + 40; y < frame.getBottom() - 10; y += 10)
        for (int x = frame.getX() + 10; x < frame.getRight() - 10; x += 10)
            if (! covered.containsPoint ({ x, y }))
                return { x, y };
    return frame.getCentre();
}

// The plugin list, from the main menu; null if it does not show.
juce::DialogWindow* openPluginList (orbinApplication::MainWindow& window)
{
    auto& toolbar = WindowTools::mainOf (window).getRootEditor()->getToolbar();
    if (WindowTools::openFromMenu (window, toolbar.getMenuButton(), { "Down", "Down", "Down", "Down", "Down", "Down", "Return" }, "Plugin List") == nullptr)
        return nullptr;
    return toolbar.getPluginListDialog();
}
// The folders to scan for VST3 plugins, from the list's options menu (its last item); null if
// they do not show. The pointer stays on the options button.
juce::Component* openFoldersToScan (juce::Component& list)
{
    auto* options = findButton (list, "Options...");
    if (options == nullptr)
    {
        ADD_FAILURE() << "the list has no options button";
        return nullptr;
    }
    return WindowTools::openFromMenu (list, *options, { "Up", "Return" }, "Select folders to scan...");
}
} // namespace ListDialogs

TEST (PluginListDialogs, NoClosedDialogLeavesItsImageBehind)
{
    TRELIN_REQUIRE_X_INPUT();

    auto window = WindowTools::start();

    // The plugin list, from the main menu.
    juce::Component::SafePointer<juce::DialogWindow> list (ListDialogs::openPluginList (*window));
    ASSERT_NE (list, nullptr);
    auto* listComponent = dynamic_cast<juce::PluginListComponent*> (list->getContentComponent());
    ASSERT_NE (listComponent, nullptr);
    TestSupport::pump (500);

    const auto check = [&] (juce::Component& shown, const juce::String& name, const juce::Array<juce::Component*>& above)
    {
        // The pointer stays where the closed window was: nothing moves over that place.
        TestSupport::pump (500);
        WindowTools::expectPaintedAgain (name, [&] { return ListDialogs::shownAgainstFreshPaint (shown, name, above); });
    };

    // Its options menu, closed with Escape.
    auto* options = ListDialogs::findButton (*list, "Options...");
    ASSERT_NE (options, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*list, *options));
    ASSERT_TRUE (TestSupport::pumpUntil (ListDialogs::menuOpen, 10000));
    TestSupport::pump (300);
    WindowTools::keysToMenu ({ "Escape" });
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return ! ListDialogs::menuOpen(); }, 10000));
    check (*list, "options-menu", { window.get() });

    // A scan for VST3 plug-ins: first the folders to scan.
    juce::Component::SafePointer<juce::Component> folders (ListDialogs::openFoldersToScan (*list));
    ASSERT_NE (folders, nullptr);
    TestSupport::pump (500);

    // The folder chooser over it, cancelled with its button.
    auto* add = ListDialogs::findButton (*folders, "+");
    ASSERT_NE (add, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*folders, *add));
    juce::Component::SafePointer<juce::Component> chooser (WindowTools::waitForWindow ("Add a folder...", 10000));
    ASSERT_NE (chooser, nullptr);
    TestSupport::pump (500);
    auto* cancel = ListDialogs::findButton (*chooser, "Cancel");
    ASSERT_NE (cancel, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*chooser, *cancel));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return chooser == nullptr || ! chooser->isShowing(); }, 10000));
    check (*folders, "folders-after-chooser", { list.getComponent() });
    check (*list, "list-after-chooser", { folders.getComponent() });

    // The scan, and its progress window, gone when it ends.
    auto* scan = ListDialogs::findButton (*folders, "Scan");
    ASSERT_NE (scan, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*folders, *scan));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return folders == nullptr || ! folders->isShowing(); }, 5000));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! listComponent->isScanning(); }, 60000));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return juce::TopLevelWindow::getNumTopLevelWindows() == 2; }, 5000));
    check (*list, "list-after-scan", {});
    check (*window, "main-after-scan", { list.getComponent() });

    delete list.getComponent();
}

// Each modal dialog of the plugin list stays over the windows it blocks, and over the dialogs
// before it, when a blocked window gets the pointer or a click, and when a dialog over it
// closes: the user sees it and it takes the clicks.
TEST (PluginListDialogs, ModalDialogsStayOverTheWindowsTheyBlock)
{
    TRELIN_REQUIRE_X_INPUT();

    auto window = WindowTools::start();
    // Plugins in the user's folder that the list holds deactivated, so many that the scan
    // outlasts the checks of its progress however loaded the machine: it passes over each
    // without loading it, one per turn of its timer, and the application stays as quick as with
    // a few plugins (plugins it loaded would each grow the list and slow every turn). Held so
    // before the scan begins, which would report them as newly deactivated. The test cancels it.
    const auto userPlugins = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
    auto& known = WindowTools::mainOf (*window).getSoundList().getKnownPluginList();
    const int copies = 2000;
    for (int copy = 0; copy < copies; ++copy)
        for (const auto* name : { "PlainSynth", "MacroSynth", "DrumSynth" })
        {
            const auto folder = userPlugins.getChildFile (juce::String (copy));
            const auto link = folder.getChildFile (juce::String (name) + ".vst3");
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (TestSupport::fixturePlugin (name).createSymbolicLink (link, true));
            known.addToBlacklist (link.getFullPathName());
        }

    juce::Component::SafePointer<juce::DialogWindow> list (ListDialogs::openPluginList (*window));
    ASSERT_NE (list, nullptr);
    TestSupport::pump (500);
    auto* listComponent = dynamic_cast<juce::PluginListComponent*> (list->getContentComponent());
    ASSERT_NE (listComponent, nullptr);

    // A blocked window clicked: the dialogs stay over it.
    const auto clickBlocked = [&] (juce::Component& blocked, const juce::Array<juce::Component*>& over)
    {
        WindowTools::clickAt (ListDialogs::uncoveredPointOf (blocked, over));
        TestSupport::pump (300);
    };
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ list.getComponent(), window.get() }));
    clickBlocked (*window, { list.getComponent() });
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ list.getComponent(), window.get() }));

    // The folders to scan, from the list's options menu.
    juce::Component::SafePointer<juce::Component> folders (ListDialogs::openFoldersToScan (*list));
    ASSERT_NE (folders, nullptr);
    TestSupport::pump (500);
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ folders.getComponent(), list.getComponent(), window.get() }));
    clickBlocked (*list, { folders.getComponent() });
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ folders.getComponent(), list.getComponent(), window.get() }));
    clickBlocked (*window, { folders.getComponent(), list.getComponent() });
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ folders.getComponent(), list.getComponent(), window.get() }));

    // Its folder chooser, from a click on the folders' "+": over them all while it is open, and
    // the folders back over the list when it is cancelled.
    auto* add = ListDialogs::findButton (*folders, "+");
    ASSERT_NE (add, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*folders, *add));
    juce::Component::SafePointer<juce::Component> chooser (WindowTools::waitForWindow ("Add a folder...", 10000));
    ASSERT_NE (chooser, nullptr) << "the click on the folders' + did not reach them";
    TestSupport::pump (500);
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ chooser.getComponent(), folders.getComponent(), list.getComponent() }));
    clickBlocked (*list, { chooser.getComponent(), folders.getComponent() });
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ chooser.getComponent(), folders.getComponent(), list.getComponent() }));
    auto* cancel = ListDialogs::findButton (*chooser, "Cancel");
    ASSERT_NE (cancel, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*chooser, *cancel));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return chooser == nullptr || ! chooser->isShowing(); }, 10000)) << "the click on Cancel did not reach the chooser";
    TestSupport::pump (300);
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ folders.getComponent(), list.getComponent(), window.get() }));

    // The scan's progress, over the list while the scan runs.
    auto* scan = ListDialogs::findButton (*folders, "Scan");
    ASSERT_NE (scan, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*folders, *scan));
    juce::Component::SafePointer<juce::Component> progress;
    const auto scanStarted = juce::Time::getMillisecondCounter();
    // How far the scan went: whether it ran through every link or stopped early.
    const auto scanSoFar = [&] {
        return "scanned for " + juce::String ((juce::Time::getMillisecondCounter() - scanStarted) / 1000.0, 1) + " s of at least "
               + juce::String (3 * copies / 50) + " s"
               + (progress == nullptr ? juce::String ("; the progress window is gone")
                                      : juce::String ("; the progress window is ") + (progress->isCurrentlyModal() ? "modal" : "not modal"));
    };
    ASSERT_TRUE (TestSupport::pumpUntil ([&] {
        if (auto* m = juce::Component::getCurrentlyModalComponent(); m != folders.getComponent() && dynamic_cast<juce::AlertWindow*> (m) != nullptr && m->isShowing())
            progress = m;
        return progress != nullptr;
    }, 10000)) << "no progress window; " << ListDialogs::windowsShown() << "; the list is " << (listComponent->isScanning() ? "" : "not ") << "scanning";
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ progress.getComponent(), list.getComponent(), window.get() }));
    clickBlocked (*list, { progress.getComponent() });
    EXPECT_TRUE (ListDialogs::stackedTopDown ({ progress.getComponent(), list.getComponent(), window.get() }));
    ASSERT_TRUE (listComponent->isScanning()) << "the scan ended before its progress window was checked: " << scanSoFar();

    // Cancelled from its progress window, the scan ends and its window goes.
    auto* cancelScan = ListDialogs::findButton (*progress, "Cancel");
    ASSERT_NE (cancelScan, nullptr);
    const auto clicked = WindowTools::xCentreOf (*progress, *cancelScan);
    WindowTools::clickAt (clicked);
    // The scan ends at its next turn, after the file it is at (seconds on a loaded machine).
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! listComponent->isScanning(); }, 60000))
        << "the click on Cancel at " << clicked.toString() << " did not end the scan; the progress window "
        << (progress == nullptr ? juce::String ("is gone")
                                : "is at " + WindowTools::xGeometryOf (*progress).toString() + ", Cancel at "
                                      + WindowTools::xCentreOf (*progress, *cancelScan).toString()
                                      + (progress->isCurrentlyModal() ? ", modal" : ", not modal"))
        << "; " << scanSoFar();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return juce::TopLevelWindow::getNumTopLevelWindows() == 2; }, 5000))
        << juce::TopLevelWindow::getNumTopLevelWindows() << " windows; " << ListDialogs::windowsShown();

    delete list.getComponent();
}
