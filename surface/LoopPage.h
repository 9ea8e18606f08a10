// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModelDefaults.h"
#include "surface/LoopButtonList.h"
#include "surface/LoopKnobList.h"
#include "surface/LoopPadList.h"
#include "surface/RemotePage.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

class PadBinding;
class RemotePadList;

// The controller's loop page (page 3, shown while button 3 is held): one pad row per track,
// the track's pad arms it and each clip's pad requests the clip; releasing button 3 launches
// the requests. Knobs 0 and 1 set the armed track's gain and pan, knob 3 the master gain.
// Everything here runs on the message thread.
namespace LoopPage
{
constexpr int numPads = ModelDefaults::numPads;
constexpr int lastPad = numPads - 1;
constexpr int padsPerTwoRows = 11;
constexpr float minGainDb = -60.0f, maxGainDb = 6.0f;
constexpr float panSteps = 50.0f;

// A gain in dB as a knob colour: the base colour dimmed from full at +6 dB to black at -60 dB.
juce::Colour gainColour (float gainDb, juce::Colour base);
// A pan position (-1 to 1) as a knob colour: black at the centre, full blue at either end.
juce::Colour panColour (float pan);
// The first pad of the row after pad index k's position in the walk (k itself at a row start).
int nextRowStart (int k);
// Whether a node is one of the list's tracks.
bool isTrackOf (const juce::ValueTree& node, const juce::ValueTree& trackList);

// Lays pad objects out on the pads in the page's walk: every pad goes black first, then the
// objects take the pads one after another, each row (a track's object, then its clips')
// from a row start. Objects beyond the last pad stay detached.
class PadWalk
{
public:
    PadWalk (RemotePadList& pads, const juce::ValueTree& padList);

    void place (PadBinding& padObject);
    void endRow();

private:
    const juce::ValueTree& padList;
    int next = 0;
};
} // namespace LoopPage

// The loop page's object: its entry lays out the pads and colours the buttons and knobs.
class LoopMenu : public RemotePage
{
public:
    explicit LoopMenu (const RemotePageContext& context);

    void enter() override;
    void exit() override;

    LoopButtonList& getButtonList() noexcept { return buttonList; }
    LoopKnobList& getKnobList() noexcept { return knobList; }
    LoopPadList& getPadList() noexcept { return padList; }

private:
    LoopButtonList buttonList;
    LoopKnobList knobList;
    LoopPadList padList;

    JUCE_DECLARE_NON_COPYABLE (LoopMenu)
};
