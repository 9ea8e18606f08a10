// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A project tree with the menu buttons and every controller page on it, without engine or
// link: the controller's messages are stood in for by writes of PAD and BUTTON down, as the
// link makes them.
#include "PageTestBase.h"

#include "model/Constants.h"
#include "surface/MenuButtonBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct PageTestFixture : public ::testing::Test,
                         public PageTestBase
{
    juce::ValueTree sceneList { root.getChildWithName (ModelIds::SCENE_LIST) };
    std::unique_ptr<MenuButtonBar> menuButtons;

    ~PageTestFixture() override
    {
        pages.reset();
        menuButtons.reset();
    }

    void build()
    {
        menuButtons = std::make_unique<MenuButtonBar> (root, chores);
        pages = std::make_unique<PageDispatcher> (root);
        pages->buildEveryPage ({ root, undoManager, clock, chores });
        pages->start();
    }

    template <typename Menu>
    Menu& page (Page number) const
    {
        auto* menu = dynamic_cast<Menu*> (pages->getPage (number));
        jassert (menu != nullptr);
        return *menu;
    }

    Page shownPage() const { return PageTestBase::page(); }

    // Every pad's colour, as one comparable picture.
    std::vector<juce::uint32> padPicture() const
    {
        std::vector<juce::uint32> picture;
        for (int i = 0; i < ModelDefaults::numPads; ++i)
            picture.push_back (padColour (i).getARGB());
        return picture;
    }
};
