// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopPadList.h"

#include "model/ModelIds.h"
#include "surface/LoopPage.h"

LoopPadRow::LoopPadRow (juce::ValueTree track, juce::UndoManager& um, ChoreTimer& c, std::function<void()> onClipsChanged)
    : ValueTreeObjectList (track.getChildWithName (ModelIds::CLIP_LIST)),
      undoManager (um),
      chores (c),
      trackPad (track, um, c)
{
    rebuildObjects();
    // Set after the first clips are made: the page lays the row out once it holds it.
    clipsChanged = std::move (onClipsChanged);
}

LoopPadRow::~LoopPadRow()
{
    // The callback is cleared before the clip objects are freed, so their removal does not call
    // back into the page.
    clipsChanged = nullptr;
    freeObjects();
}

bool LoopPadRow::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::CLIP); }

std::unique_ptr<ClipPad> LoopPadRow::createObject (const juce::ValueTree& node)
{
    return std::make_unique<ClipPad> (node, undoManager, chores);
}

void LoopPadRow::changed()
{
    if (clipsChanged != nullptr)
        clipsChanged();
}

//==============================================================================
LoopPadList::LoopPadList (juce::ValueTree trackList, juce::UndoManager& um, ChoreTimer& c, juce::ValueTree padList)
    : ValueTreeObjectList (std::move (trackList)),
      undoManager (um),
      chores (c),
      padListNode (std::move (padList)),
      pads (padListNode)
{
    rebuildObjects();
}

LoopPadList::~LoopPadList()
{
    // With active false, the relayout that each removal triggers returns at once during teardown.
    active = false;
    freeObjects();
}

bool LoopPadList::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::TRACK); }

std::unique_ptr<LoopPadRow> LoopPadList::createObject (const juce::ValueTree& node)
{
    // Any change to a row's clips lays the whole page out again, but only while it is active.
    return std::make_unique<LoopPadRow> (node, undoManager, chores, [this] { relayout(); });
}

void LoopPadList::enter()
{
    // Each row places the track's pad first and then its clips in list order. endRow moves on to
    // the next row.
    LoopPage::PadWalk walk (pads, padListNode);
    for (auto& row : getObjects())
    {
        walk.place (row->getTrackPad());
        for (int c = 0; c < row->getNumClipPads(); ++c)
            walk.place (row->getClipPad (c));
        walk.endRow();
    }

    // active is set only after every pad is placed, so a relayout during placement does nothing.
    active = true;
}

void LoopPadList::exit()
{
    for (auto& row : getObjects())
    {
        // The track pad and each clip pad let go of their PADs.
        row->getTrackPad().detach();
        for (int c = 0; c < row->getNumClipPads(); ++c)
            row->getClipPad (c).detach();
    }
    active = false;
}

void LoopPadList::relayout()
{
    // Inactive lists skip the relayout, because enter rebuilds the layout from the objects'
    // current order.
    if (! active)
        return;
    exit();
    enter();
}
