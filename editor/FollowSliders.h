// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RoundSliders.h"
#include "SliderBinding.h"

#include <juce_data_structures/juce_data_structures.h>

// A scene's follow action, as two steppers left of the scene's cell, green while the scene is
// the controller's requested one and orange otherwise. Each step is its own undo step.
class FollowSlider : public juce::Component, private juce::ValueTree::Listener
{
public:
    ~FollowSlider() override;

    void resized() override;

    ArrowVerticalSlider& getSlider() noexcept { return slider; }
    juce::Label& getLabel() noexcept { return label; }

protected:
    // configure sets the slider's texts and gives the binding's options.
    FollowSlider (juce::ValueTree scene, const juce::Identifier& property, juce::UndoManager& undoManager,
                  double maximum, const juce::String& caption,
                  const std::function<SliderBinding::Options (juce::Slider&)>& configure);

    juce::ValueTree scene;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void colourByRequest();

    const juce::Identifier property;
    ArrowVerticalSlider slider;
    SliderBinding binding;
    juce::Label label;
};

// followRepeat: how often the scene's longest clip plays before the follow action; 0 ("inf")
// means never.
class SceneRepeatSlider : public FollowSlider
{
public:
    SceneRepeatSlider (juce::ValueTree scene, juce::UndoManager& undoManager);
};

// followTarget: the scene that follows, counted from 1 on screen and never past the last
// scene; "-" while no target is set (-1, after the first scene was deleted).
class SceneTargetSlider : public FollowSlider
{
public:
    SceneTargetSlider (juce::ValueTree scene, juce::UndoManager& undoManager);

    // The stored target a change asks for: from no target a step goes to the first scene;
    // nothing goes past the last of `scenes`.
    static double nextTarget (double before, double asked, bool typed, int scenes);
};
