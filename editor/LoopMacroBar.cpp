// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopMacroBar.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/ValueTreeObjectList.h"

namespace
{
// A label's centre sits 10 px below its knob's bottom edge. A knob centred at y 100 spans 75..125,
// so its label is centred at 135.
constexpr int loopKnobSize = 50, loopLabelWidth = 90, loopLabelHeight = 25, loopLabelGap = 10;

void placeLoopKnob (juce::Component& knob, juce::Point<int> centre)
{
    knob.setSize (loopKnobSize, loopKnobSize);
    knob.setCentrePosition (centre);
}

void placeLoopLabel (juce::Label& label, const juce::Component& knob)
{
    label.setSize (loopLabelWidth, loopLabelHeight);
    label.setCentrePosition (knob.getBounds().getCentreX(), knob.getBottom() + loopLabelGap);
}
} // namespace

// A track's two knobs on the bar; the meters belong to the loops page's gain knobs.
struct LoopMacroBar::TrackKnobs
{
    // The gain knob is given the meters but hides its own meter; both knobs become children of the
    // bar.
    TrackKnobs (LoopMacroBar& bar, const juce::ValueTree& track)
        : node (track), gain (track, bar.undoManager, bar.meters), pan (track, bar.undoManager)
    {
        // The knobs of every track share one spot on the bar, and update shows only the armed
        // track's.
        gain.hideMeter();
        bar.addAndMakeVisible (gain);
        bar.addAndMakeVisible (pan);
    }

    juce::ValueTree getNode() const { return node; }

    juce::ValueTree node;
    TrackGainSlider gain;
    TrackPanSlider pan;
};

class LoopMacroBar::Tracks : public ValueTreeObjectList<TrackKnobs>
{
public:
    // rebuildObjects calls changed for each track while the bar's tracks pointer is still null, so
    // update returns early then, and resized places only the master knob.
    Tracks (LoopMacroBar& b, juce::ValueTree list) : ValueTreeObjectList (std::move (list)), bar (b) { rebuildObjects(); }
    ~Tracks() override { freeObjects(); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (ModelIds::TRACK); }
    std::unique_ptr<TrackKnobs> createObject (const juce::ValueTree& node) override { return std::make_unique<TrackKnobs> (bar, node); }
    juce::ValueTree nodeOf (const TrackKnobs& knobs) const override { return knobs.getNode(); }
    void objectAdded (TrackKnobs&) override { changed(); }
    void objectRemoved (std::unique_ptr<TrackKnobs>&, int) override { changed(); }
    void objectOrderChanged() override { changed(); }
    // Each change to the list places the knobs again and works out again which ones show.
    void changed()
    {
        bar.resized();
        bar.update();
    }

    LoopMacroBar& bar;
};

LoopMacroBar::LoopMacroBar (juce::ValueTree list, juce::UndoManager& um, MeterRepaintTicker& meterTicker)
    : trackList (std::move (list)), undoManager (um), meters (meterTicker), masterGainSlider (trackList, um)
{
    trackList.addListener (this);
    tracks = std::make_unique<Tracks> (*this, trackList);
    addAndMakeVisible (masterGainSlider);
    const std::pair<juce::Label*, std::pair<const char*, juce::Colour>> labels[] {
        { &trackGainLabel, { "Track Gain", colourPalette::blue } },
        { &trackPanLabel, { "Track Pan", colourPalette::blue } },
        { &masterGainLabel, { "Master Gain", colourPalette::offWhite } },
    };
    for (auto& [label, textAndColour] : labels)
    {
        label->setText (textAndColour.first, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredTop);
        label->setColour (juce::Label::textColourId, textAndColour.second);
        addAndMakeVisible (*label);
    }
    // This first real update runs only once tracks is set and the labels exist.
    update();
}

LoopMacroBar::~LoopMacroBar()
{
    // The listener goes first, so no arm change can reach update while the knobs are being
    // destroyed.
    trackList.removeListener (this);
    tracks.reset();
}

// tracks is null while the constructor is still building the list.
int LoopMacroBar::getNumTracks() const { return tracks != nullptr ? tracks->size() : 0; }

TrackGainSlider* LoopMacroBar::getGainSlider (int track) const
{
    auto* knobs = tracks != nullptr ? (*tracks)[track] : nullptr;
    return knobs != nullptr ? &knobs->gain : nullptr;
}

TrackPanSlider* LoopMacroBar::getPanSlider (int track) const
{
    auto* knobs = tracks != nullptr ? (*tracks)[track] : nullptr;
    return knobs != nullptr ? &knobs->pan : nullptr;
}

void LoopMacroBar::update()
{
    if (tracks == nullptr)
        return; // still being built
    trackGainLabel.setVisible (false);
    trackPanLabel.setVisible (false);
    for (auto& knobs : tracks->getObjects())
    {
        // A TRACK with no arm property reads as false.
        const bool armed = knobs->getNode()[ModelIds::arm];
        knobs->gain.setVisible (armed);
        knobs->pan.setVisible (armed);
        if (armed)
        {
            trackGainLabel.setVisible (true);
            // The captions show when any track is armed.
            trackPanLabel.setVisible (true);
        }
    }
}

void LoopMacroBar::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The listener also hears nested trees, so only arm on a direct TRACK child of this list
    // counts.
    if (property == ModelIds::arm && node.hasType (ModelIds::TRACK) && node.getParent() == trackList)
        update();
}

void LoopMacroBar::resized()
{
    // With a width of 400, cx is 200: the track gain knob sits at 65, the track pan at 155 and the
    // master gain at 335.
    const int cx = getWidth() / 2, cy = getHeight() / 2;
    if (tracks != nullptr)
    {
        for (auto& knobs : tracks->getObjects())
        {
            placeLoopKnob (knobs->gain, { cx - 135, cy });
            placeLoopKnob (knobs->pan, { cx - 45, cy });
        }
    }
    placeLoopKnob (masterGainSlider, { cx + 135, cy });
    // The track captions sit where the knobs are, whether a track is armed or not.
    trackGainLabel.setSize (loopLabelWidth, loopLabelHeight);
    // Same spot that placeLoopLabel would give a knob centred here: 25 + 10 px below cy.
    trackGainLabel.setCentrePosition (cx - 135, cy + loopKnobSize / 2 + loopLabelGap);
    trackPanLabel.setSize (loopLabelWidth, loopLabelHeight);
    trackPanLabel.setCentrePosition (cx - 45, cy + loopKnobSize / 2 + loopLabelGap);
    placeLoopLabel (masterGainLabel, masterGainSlider);
}
