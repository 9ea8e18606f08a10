// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsPadList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"

// Mirrors the keyboard's note colours onto the remote's pads while the settings page is shown.
// enter copies each note's colour to the pad that settingsPadMap gives for it, then listens to the
// note list so that later colour changes are copied as they happen. exit only stops listening and
// leaves the pads as they are.
SettingsPadList::SettingsPadList (juce::ValueTree root)
    : pads (root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::PAD_LIST)),
      noteListNode (root.getChildWithName (ModelIds::KEYBOARD).getChildWithName (ModelIds::NOTE_LIST)),
      notes (noteListNode)
{
}

SettingsPadList::~SettingsPadList() = default;

void SettingsPadList::copyColour (int note)
{
    // Notes beyond either the note list or the map are ignored, and so is -1 from indexOfNode. Map
    // entries outside the pad list are ignored too, so nothing is indexed out of range.
    if (! juce::isPositiveAndBelow (note, juce::jmin (notes.size(), (int) settingsPadMap.size())))
        return;
    const int pad = settingsPadMap[(size_t) note];
    if (! juce::isPositiveAndBelow (pad, pads.size()))
        return;
    notes[note].colour.forceUpdateOfCachedValue();
    ControlColour::set (pads[pad].colour, notes[note].colour.get());
}

void SettingsPadList::enter()
{
    for (int n = 0; n < notes.size(); ++n)
        copyColour (n);
    noteListener.listenTo (noteListNode);
}

void SettingsPadList::exit() { noteListener.reset(); }

void SettingsPadList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (property == ModelIds::colour && node.getParent() == noteListNode)
        copyColour (notes.indexOfNode (node));
}
