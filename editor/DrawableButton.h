// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's icon button: shows the on image while toggled on and the off image otherwise,
// each recoloured from its ink; the icon fills the whole button. Owns its look-and-feel.
class DrawableButton : public juce::DrawableButton
{
public:
    // An empty off image means the on image in both states. An off colour of transparent black
    // means the on colour darkened to 5/7.
    DrawableButton (std::unique_ptr<juce::LookAndFeel> lookAndFeel,
                    std::unique_ptr<juce::Drawable> onImage, juce::Colour onColour,
                    std::unique_ptr<juce::Drawable> offImage, juce::Colour offColour);
    ~DrawableButton() override;

    // The side of the editor's round icon buttons, and the height of the half-stadium ones.
    static constexpr int standardSize = 50;

    void setColours (juce::Colour onColour, juce::Colour offColour);

    juce::Rectangle<float> getImageBounds() const override;

    // The colour the off image is drawn in for the given pair.
    static juce::Colour offInk (juce::Colour onColour, juce::Colour offColour);

private:
    std::unique_ptr<juce::Drawable> onImageSource, offImageSource;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableButton)
};
