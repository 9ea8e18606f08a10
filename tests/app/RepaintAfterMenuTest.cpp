// SPDX-License-Identifier: GPL-3.0-or-later
// What a closed menu or dialog covered is painted again at once: the real main window on the
// test display, a menu and a dialog opened over it with real X input and closed, and the
// window's pixels as the X server shows them against a fresh paint of the whole window.
// Screenshots go to <build>/editor-screenshots/after-*.png.
#include "WindowTools.h"
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using WindowTools::run;

// The whole window painted afresh, at the screen's pixels.
juce::Image freshPaint (juce::Component& content)
{
    juce::Image image (juce::Image::RGB, content.getWidth(), content.getHeight(), true);
    juce::Graphics g (image);
    content.paintEntireComponent (g, true);
    return image;
}

// The pixels that differ clearly between the two, and the box around them.
struct Difference
{
    int pixels = 0;
    juce::Rectangle<int> box;
};

Difference compare (const juce::Image& shown, const juce::Image& painted)
{
    Difference d;
    const int w = juce::jmin (shown.getWidth(), painted.getWidth()), h = juce::jmin (shown.getHeight(), painted.getHeight());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto a = shown.getPixelAt (x, y), b = painted.getPixelAt (x, y);
            if (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 60)
            {
                ++d.pixels;
                d.box = d.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.box.getUnion ({ x, y, 1, 1 });
            }
        }
    return d;
}

bool menuOpen() { return juce::Component::getCurrentlyModalComponent() != nullptr; }

// Keys to the open menu's window, as the X server delivers them to it.
void keysToMenu (const juce::StringArray& names)
{
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    juce::StringArray command { "xdotool", "key", "--window", WindowTools::windowId (*menu) };
    command.addArray (names);
    run (command);
}
} // namespace

TEST (RepaintAfterMenu, WhatAClosedMenuOrDialogCoveredIsPaintedAgainAtOnce)
{
    TRELIN_REQUIRE_X_INPUT();

    auto window = WindowTools::start();
    auto& main = WindowTools::mainOf (*window);
    auto& toolbar = main.getRootEditor()->getToolbar();
    const auto folder = WindowTools::screenshotFolder();

    const auto shownMatchesAFreshPaint = [&] (const juce::String& name)
    {
        // The pointer stays where the menu was: nothing moves over that place.
        TestSupport::pump (300);
        const auto shown = WindowTools::screenshot (*window, folder.getChildFile ("after-" + name + ".png"));
        EXPECT_FALSE (shown.isNull());
        const auto d = compare (shown, freshPaint (main));
        EXPECT_LT (d.pixels, 20) << name << ": " << d.pixels << " pixels differ from a fresh paint, within " << d.box.toString();
    };

    // The main menu, opened with a click and closed with Escape.
    WindowTools::clickAt (WindowTools::xCentreOf (*window, toolbar.getMenuButton()));
    ASSERT_TRUE (TestSupport::pumpUntil (menuOpen, 3000));
    TestSupport::pump (300);
    WindowTools::screenshot (*window, folder.getChildFile ("after-menu-open.png"));
    keysToMenu ({ "Escape" });
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return ! menuOpen(); }, 3000));
    shownMatchesAFreshPaint ("menu-escape");

    // The record button's menu, closed by clicking an item: the pointer then rests where it was.
    main.getRoot().getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::recordEnable, true, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*window, toolbar.getRecordButton()), 3);
    ASSERT_TRUE (TestSupport::pumpUntil (menuOpen, 3000));
    TestSupport::pump (300);
    {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        const auto item = WindowTools::xPositionOf (*menu) + juce::Point<int> (menu->getWidth() / 2, menu->getHeight() / 2);
        WindowTools::clickAt (item);
    }
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return ! menuOpen(); }, 3000));
    shownMatchesAFreshPaint ("record-menu");

    // A dialog over the window, opened from the main menu.
    WindowTools::clickAt (WindowTools::xCentreOf (*window, toolbar.getMenuButton()));
    ASSERT_TRUE (TestSupport::pumpUntil (menuOpen, 3000));
    keysToMenu ({ "Down", "Down", "Down", "Down", "Down", "Return" });
    juce::Component* dialog = WindowTools::waitForWindow ("Audio/MIDI Settings");
    ASSERT_NE (dialog, nullptr);
    TestSupport::pump (300);
    WindowTools::screenshot (*window, folder.getChildFile ("after-dialog-open.png"));
    // Closed as its close button does (this window manager's frame has none).
    juce::Component::SafePointer<juce::Component> open (dialog);
    dynamic_cast<juce::DialogWindow&> (*dialog).closeButtonPressed();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return open == nullptr; }, 3000));
    shownMatchesAFreshPaint ("dialog");

    // A window told to paint only the areas a closing window uncovered (as the window system
    // tells it) paints them as a whole paint does, cached layers and all: areas cutting through
    // the knobs, buttons and the grid at odd offsets.
    for (const auto area : { juce::Rectangle<int> (3, 5, 333, 97), juce::Rectangle<int> (1201, 17, 117, 251), juce::Rectangle<int> (400, 120, 301, 301) })
        window->getPeer()->repaint (area);
    shownMatchesAFreshPaint ("partial");
}
