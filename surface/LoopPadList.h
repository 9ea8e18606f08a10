// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ValueTreeObjectList.h"
#include "surface/ClipPad.h"
#include "surface/TrackPad.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// One track's row on the loop page: the track's pad and one pad object per clip, in the clip
// list's order. Every change of the clips is reported, so that the page can lay out again.
class LoopPadRow : private ValueTreeObjectList<ClipPad>
{
public:
    LoopPadRow (juce::ValueTree track, juce::UndoManager& undoManager, ChoreTimer& chores, std::function<void()> clipsChanged);
    ~LoopPadRow() override;

    TrackPad& getTrackPad() noexcept { return trackPad; }
    const juce::ValueTree& getTrack() const noexcept { return trackPad.getTrack(); }
    int getNumClipPads() const noexcept { return size(); }
    ClipPad& getClipPad (int clip) const { return *(*this)[clip]; }

private:
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<ClipPad> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const ClipPad& object) const override { return object.getClip(); }
    void objectAdded (ClipPad&) override { changed(); }
    void objectRemoved (std::unique_ptr<ClipPad>&, int) override { changed(); }
    void objectOrderChanged() override { changed(); }
    void changed();

    juce::UndoManager& undoManager;
    ChoreTimer& chores;
    TrackPad trackPad;
    std::function<void()> clipsChanged;

    JUCE_DECLARE_NON_COPYABLE (LoopPadRow)
};

// The pad objects of every track and clip, kept in tree order at all times, and laid out on
// the pads (one row per track) while the page is active.
class LoopPadList : private ValueTreeObjectList<LoopPadRow>
{
public:
    LoopPadList (juce::ValueTree trackList, juce::UndoManager& undoManager, ChoreTimer& chores, juce::ValueTree padList);
    ~LoopPadList() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return active; }

    int getNumTrackPads() const noexcept { return size(); }
    TrackPad& getTrackPad (int track) const { return (*this)[track]->getTrackPad(); }
    int getNumClipPads (int track) const { return (*this)[track]->getNumClipPads(); }
    ClipPad& getClipPad (int track, int clip) const { return (*this)[track]->getClipPad (clip); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<LoopPadRow> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const LoopPadRow& object) const override { return object.getTrack(); }
    void objectAdded (LoopPadRow&) override { relayout(); }
    void objectRemoved (std::unique_ptr<LoopPadRow>&, int) override { relayout(); }
    void objectOrderChanged() override { relayout(); }
    void relayout();

    juce::UndoManager& undoManager;
    ChoreTimer& chores;
    juce::ValueTree padListNode;
    RemotePadList pads;
    // The page's pads are attached: the pad objects listen to their PADs, not this list.
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (LoopPadList)
};
