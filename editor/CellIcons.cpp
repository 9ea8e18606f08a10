// SPDX-License-Identifier: GPL-3.0-or-later
#include "CellIcons.h"

#include "model/Constants.h"

std::unique_ptr<juce::Drawable> makeCellIcon (juce::Component& cell, Icon icon, juce::Colour ink)
{
    auto d = Icons::create (icon, ink);
    if (d != nullptr)
    {
        // Clicks pass through the icon, so the cell still gets them.
        d->setInterceptsMouseClicks (false, false);
        cell.addAndMakeVisible (*d);
    }
    // Whatever Icons::create gave is returned; when it gave nothing, no child was added.
    return d;
}

void centreCellIcon (juce::Drawable& icon, int cellWidth, int cellHeight)
{
    const auto own = icon.getDrawableBounds();
    // The target keeps the icon's own size and is centred on the cell's integer half size: a 51 by
    // 40 cell centres it at (25, 20), dropping the half pixel.
    const auto target = own.withPosition (0.0f, 0.0f).withCentre ({ (float) (cellWidth / 2), (float) (cellHeight / 2) });
    // Since the target is the icon's own size, this only moves it.
    icon.setTransformToFit (target, juce::RectanglePlacement::centred);
}

PlayStopIcons::PlayStopIcons (juce::Component& cell)
    : playIcon (makeCellIcon (cell, Icon::playIcon, juce::Colours::white)),
      stopIcon (makeCellIcon (cell, Icon::stopIcon, juce::Colours::white))
{
}

void PlayStopIcons::show (bool playing)
{
    playIcon->setVisible (playing);
    // Exactly one of the two icons is visible after each call.
    stopIcon->setVisible (! playing);
}

void PlayStopIcons::centre (int w, int h)
{
    centreCellIcon (*playIcon, w, h);
    centreCellIcon (*stopIcon, w, h);
}
