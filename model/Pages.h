// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Modes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// The pages of the window and of the controller: ROOT menu names the one the window shows,
// menuFromRemote the one the controller shows, both as ints in the tree. A number outside
// these (a file may hold one) is kept as it stands and names no page.
enum class Page
{
    keyboard = 0,
    settings = 1,
    sound = 2,
    loop = 3,
    trackSound = 4,
    scene = 5,
    sceneLoop = 6
};

constexpr int numPages = 7;

// The window's tab that shows a page.
enum class PageTab
{
    settings,
    sound,
    loop,
    scene
};

// The macro bar the window shows while the controller shows a page (the editor's bar classes
// derive from its MacroBar component, hence the name).
enum class PageMacroBar
{
    none,
    keyboard,
    settings,
    loop
};

// What each page is, in one place: the window, the controller and the engine read it here
// instead of comparing page numbers of their own.
struct PageTraits
{
    Page page;
    PageTab tab;
    PageMacroBar macroBar;
    // The controller's menu button whose hold shows the page, or -1 for the keyboard page and
    // the pages opened from another page.
    int menuButton;
    // Shown on the controller, the sound library forgets the chosen preset: a track added
    // there starts from none.
    bool startsWithNoPresetChosen;
    // Shown in the window, the sound browser opens on the armed track's sound.
    bool selectsArmedTrackSound;
};

inline constexpr std::array<PageTraits, numPages> pageTable { {
    { Page::keyboard, PageTab::settings, PageMacroBar::keyboard, -1, false, false },
    { Page::settings, PageTab::settings, PageMacroBar::settings, 0, false, false },
    { Page::sound, PageTab::sound, PageMacroBar::none, 1, true, false },
    { Page::loop, PageTab::loop, PageMacroBar::loop, 3, false, false },
    { Page::trackSound, PageTab::loop, PageMacroBar::none, -1, false, true },
    { Page::scene, PageTab::scene, PageMacroBar::none, 4, false, false },
    { Page::sceneLoop, PageTab::scene, PageMacroBar::none, -1, false, false },
} };

// The page's row, or nullptr for a number that names no page.
constexpr const PageTraits* findPage (Page page) noexcept
{
    const auto index = static_cast<int> (page);
    return index >= 0 && index < numPages ? &pageTable[(size_t) index] : nullptr;
}

// The page a menu button's hold shows, or nullptr for a button that shows none.
constexpr const PageTraits* findPageHeldBy (int button) noexcept
{
    for (const auto& row : pageTable)
        if (row.menuButton >= 0 && row.menuButton == button)
            return &row;
    return nullptr;
}

namespace juce
{
// The one conversion between a page and the tree's int.
template <>
struct VariantConverter<Page> : ModeVariantConverter<Page>
{
};
} // namespace juce
