// SPDX-License-Identifier: GPL-3.0-or-later
#include "SubPageSwitch.h"

#include "ButtonLookAndFeels.h"
#include "model/Constants.h"

namespace
{
constexpr int switchSize = 50;
constexpr int switchCaptionHeight = 25;
constexpr int switchCaptionGap = 10;
} // namespace

SubPageSwitch::SubPageSwitch (juce::Component& page, PageWatch& watch, Page main, Page sub, Icon onIcon, Icon offIcon,
                              juce::Colour c, juce::String text)
    : pages (watch), mainPage (main), subPage (sub), colour (c), caption (std::move (text)),
      button (std::make_unique<RoundButtonLookAndFeel>(), Icons::create (onIcon), colour, Icons::create (offIcon), colour)
{
    page.addAndMakeVisible (button);
    button.onClick = [this]
    {
        if (pages.controllerLeads())
            return;
        if (pages.shown() == mainPage)
            pages.show (subPage);
        else if (pages.shown() == subPage)
            pages.show (mainPage);
    };
    label.setJustificationType (juce::Justification::centredTop);
    label.setColour (juce::Label::textColourId, colour);
    label.setInterceptsMouseClicks (false, false);
    page.addAndMakeVisible (label);
}

void SubPageSwitch::update (bool available)
{
    const auto shown = available ? colour : colourPalette::darkGrey;
    button.setColours (shown, shown);
    label.setText (available ? caption : juce::String(), juce::dontSendNotification);
    const bool takesClicks = ! pages.controllerLeads() && available;
    button.setInterceptsMouseClicks (takesClicks, takesClicks);
    const auto page = pages.shown();
    if (page == mainPage)
        button.setToggleState (false, juce::dontSendNotification);
    else if (page == subPage)
        button.setToggleState (true, juce::dontSendNotification);
}

void SubPageSwitch::place (int x, int y, int columnWidth)
{
    // The caption is wider than the column: switch and caption move right until it begins
    // inside the page.
    label.setSize (columnWidth + 20, switchCaptionHeight);
    const int centreX = juce::jmax (x, label.getWidth() / 2);
    button.setSize (switchSize, switchSize);
    button.setCentrePosition (centreX, y);
    label.setCentrePosition (centreX, button.getBottom() + switchCaptionGap);
}
