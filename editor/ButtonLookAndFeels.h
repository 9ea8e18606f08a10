// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Icons.h"
#include "LookAndFeel.h"

// Button backgrounds: a circle, or a half stadium with its round side left or right, filled with
// the framework's button colour rule in the square centred in the button.
class RoundButtonLookAndFeel : public LookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
};

class HalfStadiumButtonLookAndFeel : public LookAndFeel
{
public:
    explicit HalfStadiumButtonLookAndFeel (Icon shape);
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;

private:
    juce::Path shapeOutline;
};

class HalfStadiumLeftButtonLookAndFeel : public HalfStadiumButtonLookAndFeel
{
public:
    HalfStadiumLeftButtonLookAndFeel() : HalfStadiumButtonLookAndFeel (Icon::halfStadiumLeftIcon) {}
};

class HalfStadiumRightButtonLookAndFeel : public HalfStadiumButtonLookAndFeel
{
public:
    HalfStadiumRightButtonLookAndFeel() : HalfStadiumButtonLookAndFeel (Icon::halfStadiumRightIcon) {}
};

// A popup menu on a plain background, without a border.
class PopupMenuLookAndFeel : public LookAndFeel
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
};
