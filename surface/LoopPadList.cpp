// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopPadList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"
#include "surface/LoopPage.h"

LoopPadRow::LoopPadRow (juce::ValueTree track, juce::UndoManager& um, std::function<void()> onClipsChanged)
    : ValueTreeObjectList (track.getChildWithName (ModelIds::CLIP_LIST)),
      undoManager (um),
      trackPad (track, um)
{
    rebuildObjects();
    // Set after the first clips are made: the page lays the row out once it holds it.
    clipsChanged = std::move (onClipsChanged);
}

LoopPadRow::~LoopPadRow()
{
    clipsChanged = nullptr;
    freeObjects();
}

bool LoopPadRow::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::CLIP); }

std::unique_ptr<ClipPad> LoopPadRow::createObject (const juce::ValueTree& node)
{
    return std::make_unique<ClipPad> (node, undoManager);
}

void LoopPadRow::changed()
{
    if (clipsChanged != nullptr)
        clipsChanged();
}

//==============================================================================
LoopPadList::LoopPadList (juce::ValueTree trackList, juce::UndoManager& um, juce::ValueTree padList)
    : ValueTreeObjectList (std::move (trackList)),
      undoManager (um),
      padListNode (std::move (padList)),
      pads (padListNode)
{
    rebuildObjects();
}

LoopPadList::~LoopPadList()
{
    active = false;
    freeObjects();
}

bool LoopPadList::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::TRACK); }

std::unique_ptr<LoopPadRow> LoopPadList::createObject (const juce::ValueTree& node)
{
    return std::make_unique<LoopPadRow> (node, undoManager, [this] { relayout(); });
}

void LoopPadList::activate()
{
    for (int i = 0; i < pads.size(); ++i)
        ControlColour::set (pads[i].colour, colourPalette::black);

    // Objects beyond the last pad stay detached.
    const auto place = [this] (PadBinding& padObject, int k)
    {
        if (k <= LoopPage::lastPad && k < padListNode.getNumChildren())
            padObject.attachToPad (padListNode.getChild (k));
        else
            padObject.detach();
    };

    int k = 0;
    for (auto& row : getObjects())
    {
        place (row->getTrackPad(), k++);
        for (int c = 0; c < row->getNumClipPads(); ++c)
            place (row->getClipPad (c), k++);
        k = LoopPage::nextRowStart (k);
    }

    active = true;
}

void LoopPadList::deactivate()
{
    for (auto& row : getObjects())
    {
        row->getTrackPad().detach();
        for (int c = 0; c < row->getNumClipPads(); ++c)
            row->getClipPad (c).detach();
    }
    active = false;
}

void LoopPadList::relayout()
{
    if (! active)
        return;
    deactivate();
    activate();
}
