// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackMacroSliders.h"

#include "TrackSliders.h"
#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/KeyboardKnobList.h"

namespace
{
// The knob's arc is narrowed at both ends.
constexpr float macroArcInset = 0.7f;
constexpr int macroKnobSize = 50;
// Each knob gets a column this wide, counted from the left; resized() narrows the last columns
// when the component is narrower, down to nothing.
constexpr int macroColumn = 90;
constexpr int macroLabelHeight = 25;
// The name sits over the knob's lower edge.
constexpr int macroLabelRise = 7;
} // namespace

bool TrackMacroSliders::offersMacros (const juce::ValueTree& track)
{
    // Both must hold, so the macro plugin with no preset chosen offers no knobs.
    return track[ModelIds::pluginName].toString() == KeyboardKnobList::macroPluginName
           && track[ModelIds::presetName].toString().isNotEmpty();
}

TrackMacroSliders::TrackMacroSliders (juce::ValueTree t, juce::UndoManager& um)
    : track (std::move (t)), macroList (track.getChildWithName (ModelIds::MACRO_LIST))
{
    // Only read here, so no undo manager: the arm flag only picks the colours.
    arm.referTo (track, ModelIds::arm, nullptr);
    track.addListener (this);
    for (int i = 0; i < numKnobs; ++i)
    {
        auto& knob = knobs[(size_t) i];
        knob = std::make_unique<RoundSlider> (colourPalette::blue, macroArcInset);
        knob->setTextValueSuffix ("%");
        knob->setRange (0.0, 100.0, 1.0);
        addAndMakeVisible (*knob);
        // A MACRO missing from a damaged file leaves its knob unbound.
        const auto macro = macroList.getChild (i);
        if (macro.isValid())
            bindings[(size_t) i] = std::make_unique<SliderBinding> (*knob, macro, ModelIds::value, um, SliderBinding::Options {});

        auto& label = labels[(size_t) i];
        label.setJustificationType (juce::Justification::centredTop);
        label.setInterceptsMouseClicks (false, false);
        // An invalid MACRO reads as an empty name, so an unbound knob gets a blank label.
        label.setText (macro[ModelIds::name].toString(), juce::dontSendNotification);
        addAndMakeVisible (label);
    }
    colourByArm();
}

TrackMacroSliders::~TrackMacroSliders()
{
    track.removeListener (this);
    // The bindings go first, while the knobs they drive still exist.
    for (auto& b : bindings)
        b.reset();
}

void TrackMacroSliders::colourByArm()
{
    const auto c = trackAccent (arm.get());
    for (int i = 0; i < numKnobs; ++i)
    {
        knobs[(size_t) i]->setAccentColour (c);
        labels[(size_t) i].setColour (juce::Label::textColourId, c);
    }
}

void TrackMacroSliders::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == track && property == ModelIds::arm)
    {
        arm.forceUpdateOfCachedValue();
        colourByArm();
    }
    else if (tree.getParent() == macroList && property == ModelIds::name)
    {
        // A listener on the track also hears its subtree, so a MACRO's rename arrives here. Its
        // place in the list picks the label, and a MACRO past the fourth changes none.
        const int n = macroList.indexOf (tree);
        if (juce::isPositiveAndBelow (n, numKnobs))
            labels[(size_t) n].setText (tree[ModelIds::name].toString(), juce::dontSendNotification);
    }
}

void TrackMacroSliders::resized()
{
    const int w = getWidth(), h = getHeight();
    int start = 0;
    for (int i = 0; i < numKnobs; ++i)
    {
        // For example, a width of 200 gives columns of 90, 90, 20 and 0. Each knob stays 50 wide,
        // centred in its column, so it may hang over the edge.
        const int width = juce::jmax (0, juce::jmin (w - start, macroColumn));
        auto& knob = *knobs[(size_t) i];
        knob.setSize (macroKnobSize, macroKnobSize);
        knob.setCentrePosition (start + width / 2, h / 2);
        auto& label = labels[(size_t) i];
        label.setSize (width, macroLabelHeight);
        // A 25-high label centred 7 above the knob's bottom has its top 19 pixels above that edge,
        // over the knob.
        label.setCentrePosition (knob.getBounds().getCentreX(), knob.getBottom() - macroLabelRise);
        start += width;
    }
}
