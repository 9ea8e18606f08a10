// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsKnobList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"

namespace
{
// Turns the settings page's four knobs into edits of the tempo, root, scale and luminosity, and
// colours knobs 1 to 3 from those values. The constructor binds the cached values to the keyboard
// and playhead nodes with undo, and listens to the keyboard for as long as the object lives. enter
// adds a listener on the knob list and starts the display chore; exit removes both and clears the
// scale display. A knob's value change reaches knobTurned, which gives its steps to that knob's
// KnobTurn. A change of the scale instead arms the timed scale display, which updateColours draws
// and ends.
constexpr int bpmKnob = 0, rootKnob = 1, scaleKnob = 2, luminosityKnob = 3;
constexpr int scalesPerFamily = 7;
} // namespace

SettingsKnobList::SettingsKnobList (juce::ValueTree rootNode, juce::UndoManager& um, const MillisecondClock& c, ChoreTimer& chores)
    : keyboard (rootNode.getChildWithName (ModelIds::KEYBOARD)),
      playhead (rootNode.getChildWithName (ModelIds::PLAYHEAD)),
      clock (c),
      knobListNode (rootNode.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::KNOB_LIST)),
      knobs (knobListNode),
      bpmTurn (um, c),
      rootTurn (um, c),
      scaleTurn (um, c),
      luminosityTurn (um, c),
      display (chores, [this] { updateColours(); })
{
    root.referTo (keyboard, ModelIds::root, &um);
    scale.referTo (keyboard, ModelIds::scale, &um);
    luminosity.referTo (keyboard, ModelIds::luminosity, &um);
    bpm.referTo (playhead, ModelIds::bpm, &um);
    keyboardListener.listenTo (keyboard);
}

SettingsKnobList::~SettingsKnobList() = default;

int SettingsKnobList::bounded (int value, int steps, int low, int high) { return KnobTurn::bounded (value, steps, low, high); }

// Any overshoot lands on the far end rather than wrapping modulo count: count 12, value 11, steps
// +2 gives 13, so the result is 0 and not 1; value 0, steps -3 gives 11. The int64 sum keeps value
// plus steps from overflowing int.
int SettingsKnobList::wrapped (int value, int steps, int count)
{
    const auto turned = (juce::int64) value + steps;
    if (turned < 0)
        return count - 1;
    if (turned >= count)
        return 0;
    return (int) turned;
}

void SettingsKnobList::enter()
{
    knobListener.listenTo (knobListNode);
    display.start();
}

void SettingsKnobList::exit()
{
    // Clearing both scale fields means the next entry starts with the normal colours unless the
    // scale changes again.
    knobListener.reset();
    showScale = false;
    showScaleUntil = 0;
    display.stop();
}

void SettingsKnobList::knobTurned (int index)
{
    auto& knob = knobs[index];

    if (showScale && (index == rootKnob || index == luminosityKnob))
    {
        // Dropped: only the steps are taken back.
        knob.value.forceUpdateOfCachedValue();
        knob.value = 0;
        return;
    }

    // The step callback reloads the target from the tree before applying the step, so a turn
    // builds on the current value even if it was changed elsewhere since the last read.
    const auto turnOf = [&] (KnobTurn& turn, juce::CachedValue<int>& target, const juce::ValueTree& node, const juce::Identifier& property,
                             std::function<int (int, int)> step)
    {
        turn.turned (knob, KnobTurn::transactionName (node, property), [&] (int steps)
                     {
                         target.forceUpdateOfCachedValue();
                         target = step (target.get(), steps);
                     });
    };

    switch (index)
    {
        case bpmKnob:
            // Clamped to 1..300: from 298, five steps up give 300.
            turnOf (bpmTurn, bpm, playhead, ModelIds::bpm, [] (int v, int s) { return bounded (v, s, minBpm, maxBpm); });
            break;
        case rootKnob:
            // Root and scale wrap over their name lists, so turning past the last entry continues
            // at the first.
            turnOf (rootTurn, root, keyboard, ModelIds::root, [] (int v, int s) { return wrapped (v, s, noteNames.size()); });
            break;
        case scaleKnob:
            turnOf (scaleTurn, scale, keyboard, ModelIds::scale, [] (int v, int s) { return wrapped (v, s, scaleNames.size()); });
            break;
        case luminosityKnob:
            turnOf (luminosityTurn, luminosity, keyboard, ModelIds::luminosity,
                    [] (int v, int s) { return bounded (v, s, minLuminosity, maxLuminosity); });
            break;
        default:
            break;
    }
}

void SettingsKnobList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The keyboard listener stays on after exit, so this branch arms the display for any scale
    // change, whether it comes from knob 2 or elsewhere, and even while the page is not shown.
    if (node == keyboard && property == ModelIds::scale)
    {
        scale.forceUpdateOfCachedValue();
        showScale = true;
        showScaleUntil = clock.now() + showScaleMs;
        return;
    }

    // Only direct children of the knob list count, and only while the page is active.
    if (isActive() && property == ModelIds::value && node.getParent() == knobListNode)
        knobTurned (knobListNode.indexOf (node));
}

void SettingsKnobList::updateColours()
{
    if (! isActive())
        return;

    root.forceUpdateOfCachedValue();
    scale.forceUpdateOfCachedValue();
    luminosity.forceUpdateOfCachedValue();

    // The scale index splits into a family of seven and a position from 1 to 7: s = 9 gives family
    // 1 and position 3, binary 011, so the root knob goes black while the scale and luminosity
    // knobs take the family colour.
    const int s = juce::jlimit (0, scaleNames.size() - 1, scale.get());
    const auto family = scaleFamilyColours[(size_t) (s / scalesPerFamily)];
    const int position = s % scalesPerFamily + 1;

    if (showScale)
    {
        ControlColour::set (knobs[rootKnob].colour, (position & 4) != 0 ? family : colourPalette::black);
        ControlColour::set (knobs[scaleKnob].colour, (position & 2) != 0 ? family : colourPalette::black);
        ControlColour::set (knobs[luminosityKnob].colour, (position & 1) != 0 ? family : colourPalette::black);
    }
    else
    {
        // Root is clamped to 0..11 so it always indexes rootColours.
        ControlColour::set (knobs[rootKnob].colour, rootColours[(size_t) juce::jlimit (0, 11, root.get())]);
        ControlColour::set (knobs[scaleKnob].colour, family);
        const int level = juce::jlimit (0, maxLuminosity, luminosity.get());
        // Luminosity scales off-white by level out of 100, so 50 gives half brightness.
        ControlColour::set (knobs[luminosityKnob].colour, ControlColour::scaled (colourPalette::offWhite, level, 100));
    }

    // Unsigned difference: correct across the counter's wrap-around.
    if (showScale && (juce::int32) (clock.now() - showScaleUntil) > 0)
        showScale = false;
}
