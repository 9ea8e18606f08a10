// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsBlink.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"
#include "surface/BeatLength.h"
#include "surface/ControlColour.h"

#include <array>

namespace
{
using MusicalTime::beatGrid;
using MusicalTime::fullStrength;
// Each row lists the zones in the order they light; sequenceOf clamps any mode outside 0 to 5 to
// the nearest row.
constexpr int numModes = 6;
// The zones lit on successive beats, by arpeggiator mode (mode 0 lights all six).
constexpr std::array<std::array<int, SettingsBlink::numZones>, numModes> sequences { {
    { 0, 1, 2, 3, 4, 5 },
    { 0, 3, 1, 4, 2, 5 },
    { 0, 1, 2, 3, 4, 5 },
    { 5, 4, 3, 2, 1, 0 },
    { 0, 5, 1, 4, 2, 3 },
    { 3, 2, 4, 1, 5, 0 },
} };

// For example, arpMode 9 reads row 5, and -1 reads row 0.
const std::array<int, SettingsBlink::numZones>& sequenceOf (int arpMode)
{
    return sequences[(size_t) juce::jlimit (0, numModes - 1, arpMode)];
}
} // namespace

// Knob 0 is the first child of the knob list. The playhead listener starts here, so a transport
// start resets the beat even while the blink is inactive.
SettingsBlink::SettingsBlink (juce::ValueTree root, ChoreTimer& chores)
    : playhead (root.getChildWithName (ModelIds::PLAYHEAD)),
      slider (root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::SLIDER)),
      knob (root.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::KNOB_LIST).getChild (0)),
      timeSig (playhead.getChildWithName (ModelIds::TIME_SIG)),
      blinkChore (chores, [this] { blink(); })
{
    auto keyboard = root.getChildWithName (ModelIds::KEYBOARD);
    arpMode.referTo (keyboard, ModelIds::arpMode, nullptr);
    ticksFreerun.referTo (playhead, ModelIds::ticksFreerun, nullptr);
    play.referTo (playhead, ModelIds::play, nullptr);
    lastArpMode = arpMode.get();
    playheadListener.listenTo (playhead);
}

SettingsBlink::~SettingsBlink() = default;

int SettingsBlink::startStep (int mode) { return sequenceOf (mode)[0]; }

// The zone after the given one is returned, wrapping at the end. In mode 1, zone 2 is followed by
// 5 and zone 5 by 0. A zone that is not in the sequence restarts at the first entry.
int SettingsBlink::nextStep (int mode, int zone)
{
    const auto& sequence = sequenceOf (mode);
    for (size_t i = 0; i < sequence.size(); ++i)
        if (sequence[i] == zone)
            return sequence[(i + 1) % sequence.size()];
    return sequence[0];
}

void SettingsBlink::setZones (juce::Colour colour)
{
    for (int i = 0; i < slider.zones.size(); ++i)
        ControlColour::set (slider.zones[i].colour, colour);
}

void SettingsBlink::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    // Both entering and exiting black out the zones. The knob is left as it is here.
    setZones (colourPalette::black);
    if (active)
        blinkChore.start();
    else
        blinkChore.stop();
}

void SettingsBlink::enter()
{
    arpMode.forceUpdateOfCachedValue();
    blinkStep = startStep (arpMode.get());
    setActive (true);
}

void SettingsBlink::exit() { setActive (false); }

void SettingsBlink::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != playhead || property != ModelIds::play)
        return;

    play.forceUpdateOfCachedValue();
    // The free-running count starts again with playing.
    if (play.get())
        nextBeat = 0.0;
}

void SettingsBlink::blink()
{
    if (! active)
        return;

    arpMode.forceUpdateOfCachedValue();
    ticksFreerun.forceUpdateOfCachedValue();
    const int mode = arpMode.get();
    const double t = ticksFreerun.get();

    // A mode change restarts the pattern at the new mode's first zone.
    if (mode != lastArpMode)
        blinkStep = startStep (mode);

    // For example, with 960-tick beats and nextBeat at 0, a tick of 10 lights the knob and moves
    // nextBeat to the next beat. Ticks that come within half a beat of it turn everything black,
    // and passing it lights the knob again.
    if (t > nextBeat)
    {
        ControlColour::set (knob.colour, colourPalette::offWhite);
        nextBeat = MusicalTime::quantiseUp (beatGrid, t, timeSig, fullStrength);
        if (mode == 0)
        {
            setZones (colourPalette::offWhite);
        }
        else
        {
            // Only the current step's zone is lit before the step advances, so blinkStep always
            // names the zone for the following beat.
            for (int i = 0; i < slider.zones.size(); ++i)
                ControlColour::set (slider.zones[i].colour, i == blinkStep ? colourPalette::offWhite : colourPalette::black);
            blinkStep = nextStep (mode, blinkStep);
        }
    }
    else if (t + beatLengthTicks (timeSig) / 2.0 > nextBeat)
    {
        ControlColour::set (knob.colour, colourPalette::black);
        setZones (colourPalette::black);
    }

    // The mode is stored after the step, so each change restarts the pattern once.
    lastArpMode = mode;
}
