// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A project tree with the menu buttons and every controller page on it, without engine or
// link: the controller's messages are stood in for by writes of PAD and BUTTON down, as the
// link makes them.
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/MenuButtonBar.h"
#include "surface/PageDispatcher.h"

#include <gtest/gtest.h>

#include <memory>

struct PageTestFixture : public ::testing::Test
{
    juce::ValueTree root { ModelDefaults::createRoot() };
    juce::ValueTree trackList { root.getChildWithName (ModelIds::TRACK_LIST) };
    juce::ValueTree sceneList { root.getChildWithName (ModelIds::SCENE_LIST) };
    juce::ValueTree remote { root.getChildWithName (ModelIds::REMOTE) };
    juce::UndoManager undoManager;
    MillisecondClock clock;
    std::unique_ptr<MenuButtonBar> menuButtons;
    std::unique_ptr<PageDispatcher> pages;

    ~PageTestFixture() override
    {
        pages.reset();
        menuButtons.reset();
    }

    void build()
    {
        menuButtons = std::make_unique<MenuButtonBar> (root);
        pages = std::make_unique<PageDispatcher> (root);
        pages->buildEveryPage ({ root, undoManager, clock });
        pages->start();
    }

    template <typename Menu>
    Menu& page (int number) const
    {
        auto* menu = dynamic_cast<Menu*> (pages->getPage (number));
        jassert (menu != nullptr);
        return *menu;
    }

    juce::ValueTree control (const juce::Identifier& list, int i) const { return remote.getChildWithName (list).getChild (i); }
    void showPage (int number) { root.setProperty (ModelIds::menuFromRemote, number, nullptr); }
    int shownPage() const { return root[ModelIds::menuFromRemote]; }

    void setDown (const juce::Identifier& list, int i, bool down) { control (list, i).setProperty (ModelIds::down, down, nullptr); }
    void pressPad (int pad) { setDown (ModelIds::PAD_LIST, pad, true); }
    void releasePad (int pad) { setDown (ModelIds::PAD_LIST, pad, false); }
    void tapPad (int pad)
    {
        pressPad (pad);
        releasePad (pad);
    }
    void pressButton (int button) { setDown (ModelIds::BUTTON_LIST, button, true); }
    void releaseButton (int button) { setDown (ModelIds::BUTTON_LIST, button, false); }

    juce::Colour colourOf (const juce::Identifier& list, int i) const
    {
        return juce::VariantConverter<juce::Colour>::fromVar (control (list, i)[ModelIds::colour]);
    }
    juce::Colour padColour (int i) const { return colourOf (ModelIds::PAD_LIST, i); }
    juce::Colour buttonColour (int i) const { return colourOf (ModelIds::BUTTON_LIST, i); }

    // Every pad's colour, as one comparable picture.
    std::vector<juce::uint32> padPicture() const
    {
        std::vector<juce::uint32> picture;
        for (int i = 0; i < ModelDefaults::numPads; ++i)
            picture.push_back (padColour (i).getARGB());
        return picture;
    }
};
