// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrawableButton.h"

#include "ColourRules.h"
#include "model/Constants.h"

// The button has an empty name and draws its image over the button background.
DrawableButton::DrawableButton (std::unique_ptr<juce::LookAndFeel> lf, std::unique_ptr<juce::Drawable> onImage,
                                juce::Colour onColour, std::unique_ptr<juce::Drawable> offImage, juce::Colour offColour)
    : juce::DrawableButton ({}, juce::DrawableButton::ImageOnButtonBackground),
      onImageSource (std::move (onImage)),
      offImageSource (std::move (offImage)),
      lookAndFeel (std::move (lf))
{
    if (onImageSource == nullptr)
        onImageSource = std::make_unique<juce::DrawableComposite>();
    setColours (onColour, offColour);
    setLookAndFeel (lookAndFeel.get());
}

DrawableButton::~DrawableButton()
{
    // Detaching the look-and-feel here matters because the owned member is destroyed before the
    // base component, which would otherwise still point at it.
    setLookAndFeel (nullptr);
}

juce::Colour DrawableButton::offInk (juce::Colour onColour, juce::Colour offColour)
{
    // The transparent sentinel means 5/7 of the on colour: on (210, 140, 70) gives off (150, 100,
    // 50).
    return offColour == colourPalette::transparent ? ColourRules::offFromOn (onColour) : offColour;
}

void DrawableButton::setColours (juce::Colour onColour, juce::Colour offColour)
{
    // Only the first call copies the on image as the off source; later calls keep that copy.
    if (offImageSource == nullptr)
        offImageSource = onImageSource->createCopy();

    // Recolouring copies leaves the sources in iconInk, so the colours can be changed again.
    auto on = onImageSource->createCopy();
    auto off = offImageSource->createCopy();
    on->replaceColour (colourPalette::iconInk, onColour);
    off->replaceColour (colourPalette::iconInk, offInk (onColour, offColour));
    // Normal: off; toggled on: on (the framework then shows it hovered and pressed too).
    setImages (off.get(), nullptr, nullptr, nullptr, on.get(), nullptr, nullptr, nullptr);
}

juce::Rectangle<float> DrawableButton::getImageBounds() const
{
    // The icon fills the full local bounds, without padding.
    return getLocalBounds().toFloat();
}
