// SPDX-License-Identifier: GPL-3.0-or-later
#include "Toolbar.h"

#include "model/ModelIds.h"

namespace
{
constexpr int slotWidth = 90;
} // namespace

Toolbar::Toolbar (juce::ValueTree r, juce::UndoManager& undoManager)
    : root (std::move (r)),
      tempoSlider (root.getChildWithName (ModelIds::PLAYHEAD), undoManager),
      timeSigEditor (root.getChildWithName (ModelIds::PLAYHEAD).getChildWithName (ModelIds::TIME_SIG), undoManager),
      masterGainSlider (root.getChildWithName (ModelIds::TRACK_LIST), undoManager)
{
    addAndMakeVisible (tempoSlider);
    addAndMakeVisible (timeSigEditor);
    addAndMakeVisible (masterGainSlider);
}

void Toolbar::resized()
{
    // Slots of 90 pixels cut from the left and from the right, so that every control keeps its
    // place whatever else the strip shows; the first left slot is the menu's.
    auto area = getLocalBounds();
    const auto cut = [&] (bool left)
    {
        const int w = juce::jmin (slotWidth, area.getWidth());
        return left ? area.removeFromLeft (w) : area.removeFromRight (w);
    };
    const auto centreIn = [this] (juce::Component& c, juce::Rectangle<int> slot, int w, int h)
    {
        c.setSize (w, h);
        c.setCentrePosition (slot.getX() + slot.getWidth() / 2, getHeight() / 2);
    };

    cut (true);
    tempoSlider.setBounds (cut (true));
    centreIn (timeSigEditor, cut (true), 70, 50);
    centreIn (masterGainSlider, cut (false), 50, 50);
}
