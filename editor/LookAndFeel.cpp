// SPDX-License-Identifier: GPL-3.0-or-later
#include "LookAndFeel.h"

#include "model/Constants.h"

LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, colourPalette::background);
}
