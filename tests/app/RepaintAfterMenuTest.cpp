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

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{
using WindowTools::menuOpen;
} // namespace

// A comparison whose screenshot the X tools did not write (no file, or an empty one), or whose
// fresh paint is empty, fails whatever the test then checks of the difference.
TEST (WindowTools, AComparisonWithoutItsPicturesFails)
{
    juce::TemporaryFile empty (".png");
    ASSERT_TRUE (empty.getFile().create());
    juce::Image painted (juce::Image::RGB, 40, 30, true);
    const struct
    {
        const char* name;
        juce::Image shown, painted;
    } cases[] = {
        { "no screenshot", juce::ImageFileFormat::loadFrom (empty.getFile().getSiblingFile ("never-written.png")), painted },
        { "an empty screenshot", juce::ImageFileFormat::loadFrom (empty.getFile()), painted },
        { "an empty fresh paint", painted, juce::Image() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WindowTools::Difference d;
        EXPECT_NONFATAL_FAILURE (d = WindowTools::differenceOf (c.shown, c.painted), "no picture to compare");
        EXPECT_GE (d.pixels, 40 * 30);
    }
}

TEST (RepaintAfterMenu, WhatAClosedMenuOrDialogCoveredIsPaintedAgainAtOnce)
{
    TRELIN_REQUIRE_X_INPUT();

    auto window = WindowTools::start();
    auto& main = WindowTools::mainOf (*window);
    auto& toolbar = main.getRootEditor()->getToolbar();
    const auto folder = WindowTools::screenshotFolder();

    // The pointer stays where the menu was: nothing moves over it.
    const auto shownMatchesAFreshPaint = [&] (const juce::String& name)
    {
        WindowTools::expectPaintedAgain (name, [&] {
            const auto shown = WindowTools::screenshot (*window, folder.getChildFile ("after-" + name + ".png"));
            return WindowTools::differenceOf (shown, WindowTools::freshPaint (main));
        });
    };

    // The main menu, opened with a click and closed with Escape.
    WindowTools::clickAt (WindowTools::xCentreOf (*window, toolbar.getMenuButton()));
    ASSERT_TRUE (TestSupport::pumpUntil (menuOpen, 10000));
    TestSupport::pump (300);
    WindowTools::screenshot (*window, folder.getChildFile ("after-menu-open.png"));
    WindowTools::keysToMenu ({ "Escape" });
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return ! menuOpen(); }, 10000));
    shownMatchesAFreshPaint ("menu-escape");

    // The record button's menu, closed by clicking an item: the pointer then rests where it was.
    main.getRoot().getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::recordEnable, true, nullptr);
    WindowTools::clickAt (WindowTools::xCentreOf (*window, toolbar.getRecordButton()), 3);
    ASSERT_TRUE (TestSupport::pumpUntil (menuOpen, 10000));
    TestSupport::pump (300);
    {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_TRUE (menuOpen()) << "the menu closed by itself";
        const auto item = WindowTools::xPositionOf (*menu) + juce::Point<int> (menu->getWidth() / 2, menu->getHeight() / 2);
        WindowTools::clickAt (item);
    }
    ASSERT_TRUE (TestSupport::pumpUntil ([] { return ! menuOpen(); }, 10000));
    shownMatchesAFreshPaint ("record-menu");

    // A dialog over the window, opened from the main menu.
    juce::Component* dialog = WindowTools::openFromMenu (*window, toolbar.getMenuButton(), { "Down", "Down", "Down", "Down", "Down", "Return" }, "Audio/MIDI Settings");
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
