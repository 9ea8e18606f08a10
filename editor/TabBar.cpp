// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabBar.h"

#include "ButtonLookAndFeels.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

#include <algorithm>

namespace
{
constexpr int tabLabelHeight = 25;
constexpr int firstButtonY = 160;
constexpr int buttonSpacing = 120;
constexpr int captionGap = 10;
constexpr int radioGroup = 1;
const char* const newTrackCaption = "New Track";
// This index must match the row order of the table below: row 1 is the Sounds row, which holds
// Page::sound.
constexpr size_t soundsTab = 1; // the tab of Page::sound in the table below
} // namespace

// The Settings and Sounds tabs have no sub-page, so they repeat their page in the subPage column.
// For the Loops and Snaps tabs, the sub-page is a second page that also counts as that tab's own.
const std::array<TabBar::Tab, 4> TabBar::tabs { {
    { "Settings", colourPalette::offWhite, Icon::settingsIconFilled, Icon::settingsIconRing, Page::settings, Page::settings },
    { "Sounds", colourPalette::blue, Icon::soundIconFilled, Icon::soundIconRing, Page::sound, Page::sound },
    { "Loops", colourPalette::green, Icon::loopIconFilled, Icon::loopIconRing, Page::loop, Page::trackSound },
    { "Snaps", colourPalette::yellow, Icon::snapIconFilled, Icon::snapIconRing, Page::scene, Page::sceneLoop },
} };

// The watch reports two kinds of change. A change of the shown page relights the tabs, and any
// other change follows the controller's page.
TabBar::TabBar (juce::ValueTree r)
    : root (std::move (r)),
      pageWatch (root, [this] (PageWatch::Change change) { change == PageWatch::Change::shown ? showMenu() : followRemote(); }),
      soundList (root.getChildWithName (ModelIds::SOUND_LIST))
{
    for (size_t i = 0; i < tabs.size(); ++i)
        buttons[i] = std::make_unique<DrawableButton> (std::make_unique<RoundButtonLookAndFeel>(), Icons::create (tabs[i].onImage),
                                                       tabs[i].colour, Icons::create (tabs[i].offImage), tabs[i].colour);

    // The listener is added on the sound list rather than the root, so it hears only the select
    // properties of presets and other nodes inside the library.
    soundList.addListener (this);

    for (size_t i = 0; i < tabs.size(); ++i)
    {
        buttons[i]->setRadioGroupId (radioGroup);
        addAndMakeVisible (*buttons[i]);
        // The index is captured by value, so each button reports its own tab.
        buttons[i]->onClick = [this, i] { clicked ((int) i); };
    }
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        labels[i].setJustificationType (juce::Justification::centredTop);
        labels[i].setColour (juce::Label::textColourId, tabs[i].colour);
        labels[i].setText (tabs[i].caption, juce::dontSendNotification);
        addAndMakeVisible (labels[i]);
    }
}

TabBar::~TabBar()
{
    soundList.removeListener (this);
}

void TabBar::resized()
{
    const int w = getWidth();
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        auto& button = *buttons[i];
        button.setSize (DrawableButton::standardSize, DrawableButton::standardSize);
        // The tabs are stacked from the top at fixed centres. With 160 and 120, the four buttons
        // sit at y = 160, 280, 400 and 520, whatever the bar's height.
        button.setCentrePosition (w / 2, firstButtonY + (int) i * buttonSpacing);
        labels[i].setSize (w, tabLabelHeight);
        labels[i].setCentrePosition (w / 2, button.getBottom() + captionGap);
    }
}

void TabBar::clicked (int tab)
{
    // The buttons take no mouse clicks then, but one that kept the keyboard focus still clicks
    // on Return.
    if (pageWatch.controllerLeads())
        return;
    const auto& t = tabs[(size_t) tab];
    const Page m = pageWatch.shown();
    // Clicking the tab whose page or sub-page is showing goes back to the keyboard page, and
    // clicking any other tab opens that tab's page. For example, clicking Loops while
    // Page::trackSound shows returns to Page::keyboard.
    pageWatch.show ((m == t.page || m == t.subPage) ? Page::keyboard : t.page);
}

void TabBar::showMenu()
{
    // Only one button is lit directly; the radio group turns the others off. When the shown page
    // is in no tab's page column (a sub-page), nothing changes.
    const Page m = pageWatch.shown();
    if (m == Page::keyboard)
    {
        for (auto& button : buttons)
            button->setToggleState (false, juce::dontSendNotification);
        return;
    }
    // A sub-page keeps whatever tab was lit: none when it was entered directly.
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].page == m)
            buttons[i]->setToggleState (true, juce::dontSendNotification);
}

void TabBar::followRemote()
{
    const Page r = pageWatch.remote();
    // The editor leads only while the controller reports the keyboard page, Page::keyboard.
    const bool editorLeads = r == Page::keyboard;

    for (size_t i = 0; i < tabs.size(); ++i)
    {
        buttons[i]->setInterceptsMouseClicks (editorLeads, editorLeads);
        labels[i].setText (editorLeads ? tabs[i].caption : "", juce::dontSendNotification);
    }

    // Only the page column is searched. When the controller is on a sub-page, such as
    // Page::trackSound, no tab is found and the early return keeps the present colours.
    const auto controllerTab = std::find_if (tabs.begin(), tabs.end(), [r] (const Tab& t) { return t.page == r; });
    if (! editorLeads && controllerTab == tabs.end())
        return; // a sub-page keeps the colours of the page it was entered from
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        // When the controller leads from the Loops page, only Loops keeps green, and the other
        // three turn dark grey.
        const auto colour = editorLeads || &tabs[i] == controllerTab ? tabs[i].colour : colourPalette::darkGrey;
        buttons[i]->setColours (colour, colour);
    }
}

void TabBar::showPresetChoice()
{
    // The caption says "New Track" as long as any preset in any bank and category is selected. The
    // search stops at the first selected preset; when none is found, the caption is cleared.
    for (const auto& bank : soundList.getChildWithName (ModelIds::BANK_LIST))
        for (const auto& category : bank.getChildWithName (ModelIds::CATEGORY_LIST))
            for (const auto& preset : category.getChildWithName (ModelIds::PRESET_LIST))
                if ((bool) preset[ModelIds::select])
                {
                    labels[soundsTab].setText (newTrackCaption, juce::dontSendNotification);
                    return;
                }
    labels[soundsTab].setText ({}, juce::dontSendNotification);
}

void TabBar::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The check runs only when a preset's selection changes while the controller is on the sound
    // page. Otherwise followRemote has blanked the captions.
    if (property == ModelIds::select && tree.hasType (ModelIds::PRESET) && pageWatch.remote() == Page::sound)
    {
        showPresetChoice();
    }
}
