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
    // Checked again here: a button that kept the keyboard focus clicks on Return whether it
    // takes mouse clicks or not.
    button.onClick = [this]
    {
        if (pages.controllerLeads())
            return;
        if (pages.shown() == mainPage && available)
            pages.show (subPage);
        else if (pages.shown() == subPage)
            pages.show (mainPage);
    };
    label.setJustificationType (juce::Justification::centredTop);
    label.setColour (juce::Label::textColourId, colour);
    label.setInterceptsMouseClicks (false, false);
    page.addAndMakeVisible (label);
}

void SubPageSwitch::update (bool somethingToShow)
{
    available = somethingToShow;
    const auto page = pages.shown();
    // The sub-page stays when what it showed goes (a track un-armed by undo, a scene request
    // ended), so the switch stays the way back while it shows.
    const bool offered = available || page == subPage;
    const auto shown = offered ? colour : colourPalette::darkGrey;
    button.setColours (shown, shown);
    label.setText (offered ? caption : juce::String(), juce::dontSendNotification);
    const bool takesClicks = ! pages.controllerLeads() && offered;
    button.setInterceptsMouseClicks (takesClicks, takesClicks);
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
