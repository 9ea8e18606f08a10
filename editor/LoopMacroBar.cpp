// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopMacroBar.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
// The bar's four knob places lie this far apart around its centre; the third stays empty.
constexpr int knobStep = 90;
constexpr int barKnobSize = 50;
constexpr int barCaptionHeight = 25;
constexpr int barCaptionGap = 10;
} // namespace

LoopMacroBar::TrackKnobs::TrackKnobs (juce::ValueTree t, juce::UndoManager& um, MeterRepaintTicker& meterTicker)
    : track (std::move (t)), gain (track, um, meterTicker), pan (track, um)
{
    gain.hideMeter();
}

LoopMacroBar::TrackKnobList::TrackKnobList (LoopMacroBar& b, juce::ValueTree list)
    : ValueTreeObjectList<TrackKnobs> (std::move (list)), bar (b)
{
    rebuildObjects();
}

bool LoopMacroBar::TrackKnobList::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::TRACK); }

std::unique_ptr<LoopMacroBar::TrackKnobs> LoopMacroBar::TrackKnobList::createObject (const juce::ValueTree& node)
{
    auto k = std::make_unique<TrackKnobs> (node, bar.undoManager, bar.meters);
    bar.addAndMakeVisible (k->gain);
    bar.addAndMakeVisible (k->pan);
    return k;
}

void LoopMacroBar::TrackKnobList::objectRemoved (std::unique_ptr<TrackKnobs>& k, int)
{
    bar.removeChildComponent (&k->gain);
    bar.removeChildComponent (&k->pan);
    k.reset();
    bar.changed();
}

LoopMacroBar::LoopMacroBar (juce::ValueTree list, juce::UndoManager& um, MeterRepaintTicker& meterTicker)
    : trackList (std::move (list)), undoManager (um), meters (meterTicker), masterGainSlider (trackList, undoManager),
      controls (*this, trackList)
{
    trackList.addListener (this);
    addAndMakeVisible (masterGainSlider);
    const auto caption = [this] (juce::Label& label, const juce::String& text, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredTop);
        label.setColour (juce::Label::textColourId, colour);
        addAndMakeVisible (label);
    };
    caption (trackGainLabel, "Track Gain", colourPalette::blue);
    caption (trackPanLabel, "Track Pan", colourPalette::blue);
    caption (masterGainLabel, "Master Gain", colourPalette::offWhite);
    built = true;
    update();
}

LoopMacroBar::~LoopMacroBar() { trackList.removeListener (this); }

void LoopMacroBar::changed()
{
    if (! built)
        return;
    resized();
    update();
}

void LoopMacroBar::update()
{
    trackGainLabel.setVisible (false);
    trackPanLabel.setVisible (false);
    for (auto& k : controls.getObjects())
    {
        const bool armed = (bool) k->track[ModelIds::arm];
        k->gain.setVisible (armed);
        k->pan.setVisible (armed);
        if (armed)
        {
            trackGainLabel.setVisible (true);
            trackPanLabel.setVisible (true);
        }
    }
}

void LoopMacroBar::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (ModelIds::TRACK) && property == ModelIds::arm)
        update();
}

void LoopMacroBar::resized()
{
    const int cx = getWidth() / 2, cy = getHeight() / 2;
    const auto place = [] (juce::Component& c, int x, int y, int w, int h)
    {
        c.setSize (w, h);
        c.setCentrePosition (x, y);
    };
    for (auto& k : controls.getObjects())
    {
        place (k->gain, cx - 3 * knobStep / 2, cy, barKnobSize, barKnobSize);
        place (k->pan, cx - knobStep / 2, cy, barKnobSize, barKnobSize);
        place (trackGainLabel, cx - 3 * knobStep / 2, k->gain.getBottom() + barCaptionGap, knobStep, barCaptionHeight);
        place (trackPanLabel, cx - knobStep / 2, k->pan.getBottom() + barCaptionGap, knobStep, barCaptionHeight);
    }
    place (masterGainSlider, cx + 3 * knobStep / 2, cy, barKnobSize, barKnobSize);
    place (masterGainLabel, cx + 3 * knobStep / 2, masterGainSlider.getBottom() + barCaptionGap, knobStep, barCaptionHeight);
}
