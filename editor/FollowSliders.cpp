// SPDX-License-Identifier: GPL-3.0-or-later
#include "FollowSliders.h"

#include "ValueText.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
constexpr int followSliderWidth = 50;
// Stepper and caption within one row's step, so that neither touches the next row's arrows.
constexpr int followSliderHeight = 41;

// Green marks the scene the controller has requested, orange any other.
juce::Colour requestColour (bool requested) { return requested ? colourPalette::green : colourPalette::orange; }
} // namespace

// Members are built in declaration order: scene and property, then slider, then binding. So the
// lambda sets the slider's range and configure sets its texts before the binding first shows the
// model's value, and the label is built after the binding.
FollowSlider::FollowSlider (juce::ValueTree s, const juce::Identifier& p, juce::UndoManager& um, double maximum,
                            const juce::String& caption, const std::function<SliderBinding::Options (juce::Slider&)>& configure)
    : scene (std::move (s)),
      property (p),
      slider (colourPalette::green),
      binding ([&]() -> EditorSlider& { slider.setRange (0.0, maximum, 1.0); return slider; }(), scene, property, um, configure (slider))
{
    // Listening to the scene keeps the colour and the shown text current when the request flag or
    // the bound property changes from anywhere.
    scene.addListener (this);
    addAndMakeVisible (slider);
    label.setJustificationType (juce::Justification::centredTop);
    label.setText (caption, juce::dontSendNotification);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    colourByRequest();
}

FollowSlider::~FollowSlider() { scene.removeListener (this); }

void FollowSlider::resized()
{
    slider.setSize (followSliderWidth, followSliderHeight);
    slider.setCentrePosition (getWidth() / 2, getHeight() / 2);
    // The caption's text begins where the down arrow ends.
    const int top = slider.getBottom() - label.getBorderSize().getTop();
    // jmax keeps the label's height from going negative when the stepper reaches the bottom edge.
    label.setBounds (0, top, getWidth(), juce::jmax (0, getHeight() - top));
}

void FollowSlider::colourByRequest()
{
    const auto c = requestColour ((bool) scene[ModelIds::launchFromRemote]);
    slider.setAccentColour (c);
    label.setColour (juce::Label::textColourId, c);
}

void FollowSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& changed)
{
    // A tree listener also hears changes in the scene's children; only the scene's own properties
    // matter here.
    if (tree != scene)
        return;
    if (changed == ModelIds::launchFromRemote)
        colourByRequest();
    else if (changed == property)
        slider.updateText(); // a text may stand for a value outside the range ("-")
}

// ---------------------------------------------------------------------------------------------

namespace
{
SliderBinding::Options repeatOptions (juce::Slider& slider)
{
    // 0 is shown as "inf", any other value as a whole number.
    slider.textFromValueFunction = [] (double v) { return v == 0.0 ? juce::String ("inf") : juce::String ((int) v); };
    SliderBinding::Options options;
    options.wholeNumber = true;
    options.eachChangeIsAStep = true;
    options.parse = [] (const juce::String& text) -> std::optional<double>
    {
        // The word "inf" is taken in any case and with surrounding spaces, so the shown text
        // parses back to 0.
        if (text.trim().equalsIgnoreCase ("inf"))
            return 0.0;
        return ValueText::number (text);
    };
    return options;
}
} // namespace

SceneRepeatSlider::SceneRepeatSlider (juce::ValueTree s, juce::UndoManager& um)
    : FollowSlider (s, ModelIds::followRepeat, um, 64.0, "Repeat", repeatOptions)
{
}

// ---------------------------------------------------------------------------------------------

double SceneTargetSlider::nextTarget (double before, double asked, bool typed, int scenes)
{
    // Index of the last scene; with no scenes it is 0.
    const double last = juce::jmax (0, scenes - 1);
    // The stepper shows no target at its lowest place: its first step up means the first scene.
    const double wanted = (before < 0.0 && ! typed) ? juce::jmax (0.0, asked - 1.0) : asked;
    // Example with 3 scenes: typed "7" parses to 6 and is held at 2, the third scene.
    return juce::jmin (wanted, last);
}

SceneTargetSlider::SceneTargetSlider (juce::ValueTree s, juce::UndoManager& um)
    : FollowSlider (s, ModelIds::followTarget, um, 10.0, "Target", [this] (juce::Slider& slider)
                    {
                        // Reads the stored target, not v: the slider's range starts at 0, so -1
                        // can only be seen in the tree.
                        slider.textFromValueFunction = [this] (double v)
                        {
                            if ((int) scene[ModelIds::followTarget] < 0)
                                return juce::String ("-");
                            return juce::String ((int) v + 1);
                        };
                        SliderBinding::Options options;
                        options.wholeNumber = true;
                        options.eachChangeIsAStep = true;
                        options.parse = [] (const juce::String& text) -> std::optional<double>
                        {
                            // Screen numbers count from 1, stored ones from 0: "1" becomes 0.
                            if (auto v = ValueText::number (text))
                                return *v - 1.0;
                            return std::nullopt;
                        };
                        // The scene count is read from the scene's parent at each change, so it
                        // follows added and deleted scenes.
                        options.rule = [this] (double before, double asked, bool typed)
                        { return nextTarget (before, asked, typed, scene.getParent().getNumChildren()); };
                        return options;
                    })
{
    // Renders the text once more after construction, so a stored -1 shows "-".
    getSlider().updateText();
}
