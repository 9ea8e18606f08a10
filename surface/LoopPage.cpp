// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopPage.h"

#include "model/Constants.h"
#include "model/ElementModels.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"
#include "surface/PadBinding.h"

#include <cmath>

namespace
{
// Multiplies each red, green and blue channel by level and truncates, so a level of 0.5 turns 255
// into 127; the result is rebuilt from the three channels alone, so it is opaque whatever the
// base's alpha.
juce::Colour scaled (juce::Colour base, float level)
{
    const auto channel = [level] (juce::uint8 value) { return (juce::uint8) (int) ((float) value * level); };
    return juce::Colour (channel (base.getRed()), channel (base.getGreen()), channel (base.getBlue()));
}
} // namespace

namespace LoopPage
{
juce::Colour gainColour (float gainDb, juce::Colour base)
{
    // The dB value is mapped linearly onto the range and clamped: -27 dB gives (-27 + 60) / 66 =
    // 0.5, so half brightness; -80 dB or +10 dB clamp to 0 and 1.
    return scaled (base, juce::jlimit (0.0f, 1.0f, (gainDb - minGainDb) / (maxGainDb - minGainDb)));
}

juce::Colour panColour (float pan)
{
    // Only the distance from the centre counts, so -0.25 and 0.25 give the same quarter-bright
    // blue; values past either end clamp to full.
    return scaled (colourPalette::blue, juce::jlimit (0.0f, 1.0f, std::abs (pan)));
}

// Traced: k = 3 gives r = 3 and returns 6; k = 8 gives r = 8 and returns 11; k = 14 gives r = 3
// and returns 17; k = 6 or 11 is already a start and is returned unchanged.
int nextRowStart (int k)
{
    // Rows of 6 and 5 pads repeat every 11 pads: rows start at offsets 0 and 6.
    const int r = k % padsPerTwoRows;
    if (r >= 1 && r <= 5)
        return k + (6 - r);
    if (r >= 7)
        return k + (padsPerTwoRows - r);
    return k;
}

bool isTrackOf (const juce::ValueTree& node, const juce::ValueTree& trackList)
{
    // The node must be a direct child of this list; a TRACK anywhere else does not count.
    return node.hasType (ModelIds::TRACK) && node.getParent() == trackList;
}

PadWalk::PadWalk (RemotePadList& pads, const juce::ValueTree& padListNode) : padList (padListNode)
{
    // Every pad goes black here, before any placement, so pads the walk never reaches stay dark.
    for (int i = 0; i < pads.size(); ++i)
        ControlColour::set (pads[i].colour, colourPalette::black);
}

void PadWalk::place (PadBinding& padObject)
{
    // The index is used up even when the object ends up detached, so every later object in the
    // walk also falls past the end.
    const int k = next++;
    // Bounded both by the page's pad count and by how many PAD children the list actually holds.
    if (k <= lastPad && k < padList.getNumChildren())
        padObject.attachToPad (padList.getChild (k));
    else
        padObject.detach();
}

void PadWalk::endRow()
{
    // A row that ended exactly on a row start (for example five clips after a track at 0, leaving
    // next at 6) does not skip a further row.
    next = nextRowStart (next);
}
} // namespace LoopPage

LoopMenu::LoopMenu (const RemotePageContext& context)
    : buttonList (context.root.getChildWithName (ModelIds::TRACK_LIST),
                  context.root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST)),
      knobList (context.root.getChildWithName (ModelIds::TRACK_LIST), context.undoManager,
                context.root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::KNOB_LIST), context.clock),
      padList (context.root.getChildWithName (ModelIds::TRACK_LIST), context.undoManager, context.chores,
               context.root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::PAD_LIST))
{
}

void LoopMenu::enter()
{
    // Entry and exit both run pads, then buttons, then knobs.
    padList.enter();
    buttonList.enter();
    knobList.enter();
}

void LoopMenu::exit()
{
    padList.exit();
    buttonList.exit();
    knobList.exit();
}

std::unique_ptr<RemotePage> makeLoopPage (const RemotePageContext& context)
{
    return std::make_unique<LoopMenu> (context);
}
