// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GlobalValueSliders.h"
#include "TrackSliders.h"
#include "model/ValueTreeObjectList.h"

// The knob bar over the pages while the controller shows its loop page: the armed track's gain
// and pan, as the controller's knobs turn them there, and the master gain.
class LoopMacroBar : public juce::Component, private juce::ValueTree::Listener
{
public:
    LoopMacroBar (juce::ValueTree trackList, juce::UndoManager& undoManager, MeterRepaintTicker& meters);
    ~LoopMacroBar() override;

    void resized() override;

    int getNumTracks() const { return controls.size(); }
    TrackGainSlider& getGainSlider (int track) { return controls[track]->gain; }
    TrackPanSlider& getPanSlider (int track) { return controls[track]->pan; }
    MasterGainSlider& getMasterGainSlider() noexcept { return masterGainSlider; }
    juce::Label& getTrackGainLabel() noexcept { return trackGainLabel; }
    juce::Label& getTrackPanLabel() noexcept { return trackPanLabel; }
    juce::Label& getMasterGainLabel() noexcept { return masterGainLabel; }

private:
    struct TrackKnobs
    {
        TrackKnobs (juce::ValueTree track, juce::UndoManager& undoManager, MeterRepaintTicker& meters);
        juce::ValueTree track;
        TrackGainSlider gain;
        TrackPanSlider pan;
    };

    class TrackKnobList : public ValueTreeObjectList<TrackKnobs>
    {
    public:
        TrackKnobList (LoopMacroBar& bar, juce::ValueTree trackList);
        ~TrackKnobList() override { freeObjects(); }

    private:
        bool isSuitableType (const juce::ValueTree& node) const override;
        std::unique_ptr<TrackKnobs> createObject (const juce::ValueTree& node) override;
        juce::ValueTree nodeOf (const TrackKnobs& k) const override { return k.track; }
        void objectAdded (TrackKnobs&) override { bar.changed(); }
        void objectRemoved (std::unique_ptr<TrackKnobs>& k, int) override;
        void objectOrderChanged() override { bar.changed(); }
        LoopMacroBar& bar;
    };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void update();
    void changed();

    juce::ValueTree trackList;
    juce::UndoManager& undoManager;
    MeterRepaintTicker& meters;
    MasterGainSlider masterGainSlider;
    juce::Label trackGainLabel, trackPanLabel, masterGainLabel;
    // Set once every member exists: the list reports its first objects before that.
    bool built = false;
    TrackKnobList controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopMacroBar)
};
