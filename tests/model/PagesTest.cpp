// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Pages.h"

#include <gtest/gtest.h>

// findPage returns the table row for each number 0 to numPages − 1, and null for a number outside
// that range.
TEST (Pages, EachRowOfTheTableIsItsOwnPageAndOtherNumbersNameNone)
{
    for (int i = 0; i < numPages; ++i)
    {
        const auto* row = findPage (static_cast<Page> (i));
        ASSERT_NE (row, nullptr) << i;
        EXPECT_EQ (static_cast<int> (row->page), i);
    }
    for (int number : { -1, numPages, 1000 })
        EXPECT_EQ (findPage (static_cast<Page> (number)), nullptr) << number;
}

// The variant converter keeps the raw int even when it names no page, so 9 round-trips; a cached
// 42 becomes a Page that findPage answers with null.
TEST (Pages, TheTreeKeepsANumberThatNamesNoPageAsItStands)
{
    using Pages = juce::VariantConverter<Page>;
    EXPECT_EQ (Pages::fromVar (4), Page::trackSound);
    EXPECT_EQ ((int) Pages::toVar (Page::sceneLoop), 6);
    EXPECT_EQ ((int) Pages::toVar (Pages::fromVar (9)), 9);

    juce::ValueTree root ("ROOT");
    root.setProperty ("menu", 42, nullptr);
    juce::CachedValue<Page> menu (root, "menu", nullptr);
    EXPECT_EQ (findPage (menu.get()), nullptr);
}

// Buttons 2, 5 and −1 hold no page; the others hold the row findPage gives.
TEST (Pages, TheMenuButtonsHoldTheirPages)
{
    struct Case
    {
        int button;
        const PageTraits* shows;
    };
    const Case cases[] {
        { 0, findPage (Page::settings) }, { 1, findPage (Page::sound) }, { 2, nullptr }, { 3, findPage (Page::loop) },
        { 4, findPage (Page::scene) },    { 5, nullptr },                { -1, nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ (findPageHeldBy (c.button), c.shows) << c.button;
}
