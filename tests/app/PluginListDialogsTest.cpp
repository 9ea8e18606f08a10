// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's own dialogs shown from the plugin list (its options menu, the folder list of a
// scan, the folder chooser over it, the scan's progress) leave no image behind when they close:
// the real windows on the test display driven with real X input, and each window's pixels as
// the X server shows them against a fresh paint, outside the frames of the windows over it.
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

juce::Image freshPaint (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// A window's frame on the screen as the window manager draws it (the window's parent), or the
// window itself if it has none.
juce::Rectangle<int> xFrameOf (juce::Component& window)
{
    const auto tree = run ({ "xwininfo", "-tree", "-id", WindowTools::windowId (window) });
    const auto parent = tree.fromFirstOccurrenceOf ("Parent window id:", false, false).trim().upToFirstOccurrenceOf (" ", false, false);
    const auto root = tree.fromFirstOccurrenceOf ("Root window id:", false, false).trim().upToFirstOccurrenceOf (" ", false, false);
    const auto info = run ({ "xwininfo", "-id", parent == root ? WindowTools::windowId (window) : parent });
    const auto value = [&] (const char* key) { return info.fromFirstOccurrenceOf (key, false, false).trim().getIntValue(); };
    return { value ("Absolute upper-left X:"), value ("Absolute upper-left Y:"), value ("Width:") + 4, value ("Height:") + 4 };
}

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
struct Difference
{
    int pixels = 0;
    juce::Rectangle<int> box;
};

Difference shownAgainstFreshPaint (juce::Component& window, const juce::String& name, const juce::Array<juce::Component*>& above)
{
    const auto shown = WindowTools::screenshot (window, WindowTools::screenshotFolder().getChildFile ("plugin-list-" + name + ".png"));
    const auto painted = freshPaint (window);
    const auto origin = WindowTools::xPositionOf (window);
    juce::RectangleList<int> covered;
    for (auto* other : above)
        if (other != nullptr && other->isShowing())
            covered.add (xFrameOf (*other).translated (-origin.x, -origin.y).expanded (2));
    Difference d;
    const int w = juce::jmin (shown.getWidth(), painted.getWidth()), h = juce::jmin (shown.getHeight(), painted.getHeight());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (covered.containsPoint ({ x, y }))
                continue;
            const auto a = shown.getPixelAt (x, y), b = painted.getPixelAt (x, y);
            if (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 60)
            {
                ++d.pixels;
                d.box = d.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.box.getUnion ({ x, y, 1, 1 });
            }
        }
    return d;
}

bool menuOpen() { return juce::Component::getCurrentlyModalComponent() != nullptr
                         && dynamic_cast<juce::TopLevelWindow*> (juce::Component::getCurrentlyModalComponent()) == nullptr
                         && juce::Component::getCurrentlyModalComponent()->getPeer() != nullptr
                         && (juce::Component::getCurrentlyModalComponent()->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0; }

void keysToMenu (const juce::StringArray& names)
{
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    juce::StringArray command { "xdotool", "key", "--window", WindowTools::windowId (*menu) };
    command.addArray (names);
    run (command);
}
} // namespace ListDialogs

TEST (PluginListDialogs, NoClosedDialogLeavesItsImageBehind)
{
    TRELIN_REQUIRE_DISPLAY();
    if (WindowTools::run ({ "xdotool", "version" }).isEmpty())
        GTEST_SKIP() << "needs xdotool";

    auto window = WindowTools::start();
    auto& main = WindowTools::mainOf (*window);
    auto& toolbar = main.getRootEditor()->getToolbar();

    // The plugin list, from the main menu.
    WindowTools::clickAt (WindowTools::xCentreOf (*window, toolbar.getMenuButton()));
    ASSERT_TRUE (TestSupport::pumpUntil (ListDialogs::menuOpen, 3000));
    ListDialogs::keysToMenu ({ "Down", "Down", "Down", "Down", "Down", "Down", "Return" });
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return toolbar.getPluginListDialog() != nullptr && toolbar.getPluginListDialog()->isShowing(); }, 3000));
    juce::Component::SafePointer<juce::DialogWindow> list (toolbar.getPluginListDialog());
    auto* listComponent = dynamic_cast<juce::PluginListComponent*> (list->getContentComponent());
    ASSERT_NE (listComponent, nullptr);
    TestSupport::pump (500);

    const auto check = [&] (juce::Component& shown, const juce::String& name, const juce::Array<juce::Component*>& above)
    {
        // The pointer stays where the closed window was: nothing moves over that place.
        TestSupport::pump (500);
        const auto d = ListDialogs::shownAgainstFreshPaint (shown, name, above);
        EXPECT_LT (d.pixels, 20) << name << ": " << d.pixels << " pixels differ from a fresh paint, within " << d.box.toString();
    };

    // Its options menu, closed with Escape.
    auto* options = ListDialogs::findButton (*list, "Options...");
    ASSERT_NE (options, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*list, *options));
    ASSERT_TRUE (TestSupport::pumpUntil (ListDialogs::menuOpen, 3000));
    TestSupport::pump (300);
    ListDialogs::keysToMenu ({ "Escape" });
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return ! ListDialogs::menuOpen(); }, 3000));
    check (*list, "options-menu", { window.get() });

    // A scan for VST3 plug-ins: first the folders to scan.
    WindowTools::clickAt (WindowTools::xCentreOf (*list, *options));
    ASSERT_TRUE (TestSupport::pumpUntil (ListDialogs::menuOpen, 3000));
    TestSupport::pump (300);
    ListDialogs::keysToMenu ({ "Up", "Return" }); // the last item
    juce::Component::SafePointer<juce::Component> folders (WindowTools::waitForWindow ("Select folders to scan..."));
    ASSERT_NE (folders, nullptr);
    // Over the list, where a user sees it.
    WindowTools::run ({ "xdotool", "windowraise", WindowTools::windowId (*folders) });
    TestSupport::pump (500);

    // The folder chooser over it, cancelled with its button.
    auto* add = ListDialogs::findButton (*folders, "+");
    ASSERT_NE (add, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*folders, *add));
    juce::Component::SafePointer<juce::Component> chooser (WindowTools::waitForWindow ("Add a folder..."));
    ASSERT_NE (chooser, nullptr);
    TestSupport::pump (500);
    auto* cancel = ListDialogs::findButton (*chooser, "Cancel");
    ASSERT_NE (cancel, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*chooser, *cancel));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return chooser == nullptr || ! chooser->isShowing(); }, 3000));
    check (*folders, "folders-after-chooser", { list.getComponent() });
    check (*list, "list-after-chooser", { folders.getComponent() });

    // The scan, and its progress window, gone when it ends.
    WindowTools::run ({ "xdotool", "windowraise", WindowTools::windowId (*folders) });
    TestSupport::pump (300);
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
