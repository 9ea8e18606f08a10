// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DrawableButton.h"
#include "Icons.h"
#include "PageWatch.h"
#include "model/Pages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The column of page tabs on the left of the editor: Settings, Sounds, Loops and Snaps. A click
// shows the tab's page (ROOT menu), a click on the lit tab page 0. While the controller is on a
// page of its own (menuFromRemote not 0) the bar takes no clicks, blanks its captions and
// colours only the controller's tab; on the controller's sound page the Sounds caption says
// "New Track" once a preset is chosen.
class TabBar : public juce::Component,
               private juce::ValueTree::Listener
{
public:
    explicit TabBar (juce::ValueTree root);
    ~TabBar() override;

    void resized() override;

    // The tabs in order from the top: caption, colour, images, and the pages each stands for
    // (the first is the one a click opens; a sub-page keeps its tab lit).
    struct Tab
    {
        const char* caption;
        juce::Colour colour;
        Icon onImage, offImage;
        Page page, subPage;
    };
    static const std::array<Tab, 4> tabs;

    juce::Button& getButton (int tab) noexcept { return *buttons[(size_t) tab]; }
    juce::Label& getLabel (int tab) noexcept { return labels[(size_t) tab]; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void clicked (int tab);
    void showMenu();
    void followRemote();
    void showPresetChoice();

    juce::ValueTree root;
    PageWatch pageWatch;
    // Heard for the presets' choice only.
    juce::ValueTree soundList;
    std::array<std::unique_ptr<DrawableButton>, 4> buttons;
    std::array<juce::Label, 4> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabBar)
};
