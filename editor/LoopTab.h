// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopHexMatrix.h"
#include "MeterRepaintTicker.h"
#include "RowControlsTab.h"
#include "SubPageSwitch.h"
#include "MacroBars.h"
#include "SoundMatrices.h"
#include "TrackSliders.h"
#include "model/ValueTreeObjectList.h"

// The loops page: tracks and clips on the grid (menu 3) with each track's gain and pan left of
// its row and its macros right of it, linked by wires; or the armed track's sound (menu 4).
// "Change Sound" switches between them.
class LoopTab : public RowControlsTab, private juce::ValueTree::Listener
{
public:
    LoopTab (juce::ValueTree root, juce::UndoManager& undoManager, MeterRepaintTicker& meters, RingTicker& rings);
    ~LoopTab() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    LoopHexMatrix& getLoopMatrix() noexcept { return loopMatrix; }
    juce::Component& getTrackSoundMatrix() noexcept { return trackSoundMatrix; }
    SubPageSwitch& getChangeSound() noexcept { return changeSound; }
    int getNumTracks() const { return controls.size(); }
    TrackGainSlider& getGainSlider (int track) { return controls[track]->gain; }
    TrackPanSlider& getPanSlider (int track) { return controls[track]->pan; }
    TrackMacroSliders& getMacroSliders (int track) { return controls[track]->macros; }

private:
    // What the page holds beside each TRACK's row.
    struct TrackControls
    {
        TrackControls (juce::ValueTree track, juce::UndoManager& undoManager, MeterRepaintTicker& meters);
        juce::ValueTree track;
        TrackGainSlider gain;
        TrackPanSlider pan;
        TrackMacroSliders macros;
    };

    class TrackControlList : public ValueTreeObjectList<TrackControls>
    {
    public:
        TrackControlList (LoopTab& tab, juce::ValueTree trackList);
        ~TrackControlList() override { freeObjects(); }

    private:
        bool isSuitableType (const juce::ValueTree& node) const override;
        std::unique_ptr<TrackControls> createObject (const juce::ValueTree& node) override;
        juce::ValueTree nodeOf (const TrackControls& c) const override { return c.track; }
        void objectAdded (TrackControls&) override { tab.rowsChanged(); }
        void objectRemoved (std::unique_ptr<TrackControls>& c, int) override;
        void objectOrderChanged() override { tab.rowsChanged(); }
        LoopTab& tab;
    };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void update() override;

    juce::ValueTree trackList;
    juce::UndoManager& undoManager;
    MeterRepaintTicker& meters;
    LoopHexMatrix loopMatrix;
    TrackSoundHexMatrix trackSoundMatrix;
    SubPageSwitch changeSound;
    TrackControlList controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopTab)
};
