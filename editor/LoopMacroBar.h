// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GlobalValueSliders.h"
#include "MacroBars.h"
#include "TrackSliders.h"

// The controller's loop page: the armed track's gain and pan, and the master gain. It holds a
// gain and a pan knob per TRACK, following TRACK_LIST, and shows the armed track's. Message
// thread only.
class LoopMacroBar : public MacroBar, private juce::ValueTree::Listener
{
public:
    LoopMacroBar (juce::ValueTree trackList, juce::UndoManager& undoManager, MeterRepaintTicker& meters);
    ~LoopMacroBar() override;

    void resized() override;

    int getNumTracks() const;
    TrackGainSlider* getGainSlider (int track) const;
    TrackPanSlider* getPanSlider (int track) const;
    MasterGainSlider& getMasterGainSlider() noexcept { return masterGainSlider; }
    juce::Label& getTrackGainLabel() noexcept { return trackGainLabel; }
    juce::Label& getTrackPanLabel() noexcept { return trackPanLabel; }
    juce::Label& getMasterGainLabel() noexcept { return masterGainLabel; }

private:
    struct TrackKnobs;
    class Tracks;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void update();

    juce::ValueTree trackList;
    juce::UndoManager& undoManager;
    MeterRepaintTicker& meters;
    MasterGainSlider masterGainSlider;
    juce::Label trackGainLabel, trackPanLabel, masterGainLabel;
    std::unique_ptr<Tracks> tracks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopMacroBar)
};
