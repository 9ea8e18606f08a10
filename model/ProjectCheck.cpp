// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectCheck.h"

#include "Constants.h"
#include "ModelDefaults.h"
#include "ModelIds.h"
#include "MusicalTime.h"
#include "Pages.h"

#include <cmath>

namespace ProjectCheck
{
namespace
{
// True only when the list exists and holds exactly count children, each of the given type; an
// invalid list fails even when count is zero, so a missing fixed-size list is never mistaken for
// an empty one.
bool hasChildren (const juce::ValueTree& list, const juce::Identifier& type, int count)
{
    if (! list.isValid() || list.getNumChildren() != count)
        return false;
    for (const auto& child : list)
        if (! child.hasType (type))
            return false;
    return true;
}

// Returns the first child of that type, or an invalid tree when there is none or when parent is
// itself invalid, so chained look-ups fail at a later isValid test instead of needing a check at
// each step.
juce::ValueTree child (const juce::ValueTree& parent, const juce::Identifier& type)
{
    return parent.getChildWithName (type);
}

// A clip needs its loop, time signature and quantizer present, and a snapshot list of exactly
// numSnapshots CLIP_SNAP entries; the contents of those children are not checked.
bool isCompleteClip (const juce::ValueTree& clip)
{
    return clip.hasType (ModelIds::CLIP)
        && child (clip, ModelIds::MIDI_MESSAGE_LOOP).isValid()
        && child (clip, ModelIds::TIME_SIG).isValid()
        && child (clip, ModelIds::QUANTIZER).isValid()
        && hasChildren (child (clip, ModelIds::CLIP_SNAP_LIST), ModelIds::CLIP_SNAP, ModelDefaults::numSnapshots);
}

bool isCompleteTrack (const juce::ValueTree& track)
{
    if (! track.hasType (ModelIds::TRACK))
        return false;

    // Only the presence of these three children is tested; their properties are brought into range
    // separately by bringIntoRange.
    for (const auto* type : { &ModelIds::CHANNEL_FILTER_IN, &ModelIds::CHANNEL_FILTER_OUT, &ModelIds::RECORDER })
        if (! child (track, *type).isValid())
            return false;

    // An empty clip list passes, but every clip that is present must itself be complete, so one
    // bad clip rejects the whole track.
    const auto clips = child (track, ModelIds::CLIP_LIST);
    if (! clips.isValid())
        return false;
    for (const auto& clip : clips)
        if (! isCompleteClip (clip))
            return false;

    // Macros and track snapshots are fixed-size lists indexed directly elsewhere, so each count
    // must match its default exactly.
    return hasChildren (child (track, ModelIds::MACRO_LIST), ModelIds::MACRO, ModelDefaults::numMacros)
        && hasChildren (child (track, ModelIds::TRACK_SNAP_LIST), ModelIds::TRACK_SNAP, ModelDefaults::numSnapshots);
}

// A missing property stays missing; a present one is clamped to [lowest, highest] and stored as an
// int.
void limitInt (juce::ValueTree& node, const juce::Identifier& id, int lowest, int highest)
{
    if (! node.hasProperty (id))
        return;

    const auto& value = node[id];
    const auto number = static_cast<double> (value);
    // Through double: a value beyond the range of int must not wrap round into it.
    const auto limited = std::isfinite (number) ? static_cast<int> (juce::jlimit ((double) lowest, (double) highest, number)) : lowest;
    // Written only when the stored value is not already an int equal to the limit, so an int
    // already in range causes no change message, while a double 4.0 in range is rewritten as the
    // int 4.
    if (! value.isInt() || static_cast<int> (value) != limited)
        node.setProperty (id, limited, nullptr);
}

// The same as limitInt for doubles, except that a non-finite value becomes otherwise rather than
// lowest.
void limitDouble (juce::ValueTree& node, const juce::Identifier& id, double lowest, double highest, double otherwise)
{
    if (! node.hasProperty (id))
        return;

    const auto& value = node[id];
    const auto number = static_cast<double> (value);
    const auto limited = std::isfinite (number) ? juce::jlimit (lowest, highest, number) : otherwise;
    // An int already in range is still rewritten, as the double of the same number, so every
    // limited property ends up stored as a double.
    if (! value.isDouble() || number != limited)
        node.setProperty (id, limited, nullptr);
}

// The top of every quantization range checked below; valid grids run from 0 to this value.
constexpr int lastGrid = 11;
// Gain is limited in decibels; a non-finite gain falls back to 0 dB.
constexpr double minGainDb = -60.0, maxGainDb = 6.0;
// Numerators run from 1 to this value, and each tuplet count from 1 to maxTuplet.
constexpr int maxNumerator = 99;
constexpr int maxTuplet = 64;
// The ranges in which the window's steppers and the controller keep the keyboard's layout.
constexpr int maxOctave = 6, maxTranspose = 11, minLuminosity = 5, maxLuminosity = 100, lastArpMode = 5;

// A number that names no page stands for the first: a page number is an index, not an amount.
void limitPage (juce::ValueTree& node, const juce::Identifier& id)
{
    // A missing menu property is left missing.
    if (! node.hasProperty (id))
        return;
    const auto& value = node[id];
    const auto number = static_cast<double> (value);
    // Example: 2.0 stored as a double and below numPages becomes the int 2, while 2.5, -1,
    // numPages itself or NaN all fail this test and become 0.
    const bool isPage = number >= 0.0 && number < numPages && number == std::floor (number);
    if (! value.isInt() || ! isPage)
        node.setProperty (id, isPage ? (int) number : 0, nullptr);
}

void limitTimeSig (juce::ValueTree& sig)
{
    // The numerator is clamped first; the denominator cannot be clamped the same way because only
    // certain values are allowed.
    limitInt (sig, ModelIds::numerator, 1, maxNumerator);
    if (sig.hasProperty (ModelIds::denominator))
    {
        const auto& value = sig[ModelIds::denominator];
        const auto d = static_cast<double> (value);
        // Only these five denominators are kept. Anything else, such as 3 or 32, falls back to 4,
        // and an allowed value stored as a double is rewritten as an int.
        const bool allowed = d == 1.0 || d == 2.0 || d == 4.0 || d == 8.0 || d == 16.0;
        if (! allowed || ! value.isInt())
            sig.setProperty (ModelIds::denominator, allowed ? (int) d : 4, nullptr);
    }
    // Each tuplet count is clamped on its own to the range 1 to maxTuplet.
    for (const auto* id : { &ModelIds::halfNoteTup, &ModelIds::quarterNoteTup, &ModelIds::eighthNoteTup,
                            &ModelIds::sixteenthNoteTup, &ModelIds::thirtySecondNoteTup })
        limitInt (sig, *id, 1, maxTuplet);
}

// Positions are limited in ticks from lowest up to maxTicks; a NaN or infinite position becomes 0
// rather than lowest.
void limitPosition (juce::ValueTree& node, const juce::Identifier& id, double lowest)
{
    limitDouble (node, id, lowest, MusicalTime::maxTicks, 0.0);
}

// Clamps the properties that the node's type defines, then recurses into every child. Each nested
// node of a known type is therefore limited wherever it sits in the tree, and a node of any other
// type is passed over except for its children.
void limitNode (juce::ValueTree node)
{
    const auto type = node.getType();

    if (type == ModelIds::PLAYHEAD)
    {
        limitInt (node, ModelIds::bpm, 1, MusicalTime::maxBpm);
        // The device's rate replaces it before the first block; until then none.
        if (node.hasProperty (ModelIds::sampleRate))
        {
            const auto rate = (double) node[ModelIds::sampleRate];
            // The test is negated so that NaN also counts as out of range; 0 is kept as it is.
            // Example: a rate of 1e9 is replaced by 0.
            if (! (rate >= MusicalTime::minSampleRate && rate <= MusicalTime::maxSampleRate) && rate != 0.0)
                node.setProperty (ModelIds::sampleRate, 0.0, nullptr);
        }
        limitPosition (node, ModelIds::ticks, 0.0);
        limitPosition (node, ModelIds::ticksFreerun, 0.0);
    }
    else if (type == ModelIds::TIME_SIG)
    {
        limitTimeSig (node);
    }
    else if (type == ModelIds::TRACK_LIST)
    {
        limitInt (node, ModelIds::quantization, 0, lastGrid);
        limitDouble (node, ModelIds::gain, minGainDb, maxGainDb, 0.0);
    }
    else if (type == ModelIds::TRACK)
    {
        // The track mode is limited to 0 or 1; pan runs from -1 to 1 and falls back to 0 when it
        // is not finite.
        limitInt (node, ModelIds::mode, 0, 1);
        limitDouble (node, ModelIds::gain, minGainDb, maxGainDb, 0.0);
        limitDouble (node, ModelIds::pan, -1.0, 1.0, 0.0);
        // Shown by the gain knob's meter until the engine's first level replaces them; the
        // meter draws anything above full scale as full scale.
        limitDouble (node, ModelIds::levelL, 0.0, 1.0, 0.0);
        limitDouble (node, ModelIds::levelR, 0.0, 1.0, 0.0);
    }
    else if (type == ModelIds::RECORDER)
    {
        limitInt (node, ModelIds::startMode, 0, 1);
        limitInt (node, ModelIds::stopMode, 0, 1);
        // The recorder's three quantization properties share the grid range used by every other
        // quantization setting.
        for (const auto* id : { &ModelIds::startQuantization, &ModelIds::stopQuantization, &ModelIds::lenghtQuantization })
            limitInt (node, *id, 0, lastGrid);
    }
    else if (type == ModelIds::CLIP)
    {
        limitInt (node, ModelIds::launchQuantization, 0, lastGrid);
        // Clip positions may be negative, down to -maxTicks, unlike the playhead's positions,
        // which start at 0.
        limitPosition (node, ModelIds::startTicks, -MusicalTime::maxTicks);
        limitPosition (node, ModelIds::syncTicks, -MusicalTime::maxTicks);
    }
    else if (type == ModelIds::MIDI_MESSAGE_LOOP)
    {
        limitPosition (node, ModelIds::startTicks, -MusicalTime::maxTicks);
        limitPosition (node, ModelIds::endTicks, -MusicalTime::maxTicks);
        limitPosition (node, ModelIds::syncTicks, -MusicalTime::maxTicks);
    }
    else if (type == ModelIds::MIDI_MESSAGE)
    {
        // Each of the three message bytes is clamped separately into the range of one unsigned
        // byte.
        for (const auto* id : { &ModelIds::byte1, &ModelIds::byte2, &ModelIds::byte3 })
            limitInt (node, *id, 0, 255);
        limitPosition (node, ModelIds::timestamp, -MusicalTime::maxTicks);
    }
    else if (type == ModelIds::QUANTIZER)
    {
        limitInt (node, ModelIds::quantization, 0, lastGrid);
        limitInt (node, ModelIds::amount, 0, 100);
    }
    else if (type == ModelIds::SCENE)
    {
        limitInt (node, ModelIds::launchQuantization, 0, lastGrid);
        limitInt (node, ModelIds::followRepeat, 0, MusicalTime::maxFollowRepeat);
        // The follow target may be -1 or any snapshot index up to numSnapshots - 1.
        limitInt (node, ModelIds::followTarget, -1, ModelDefaults::numSnapshots - 1);
        limitPosition (node, ModelIds::followTicks, 0.0);
        limitPosition (node, ModelIds::startTicks, 0.0);
    }
    else if (type == ModelIds::MACRO)
    {
        limitInt (node, ModelIds::value, 0, 100);
    }
    else if (type == ModelIds::PAD || type == ModelIds::BUTTON)
    {
        // Saved while held: no controller holds anything when a project opens, and a control
        // held in the tree would ignore its first press and keep its page.
        if (node.hasProperty (ModelIds::down) && ! node[ModelIds::down].equalsWithSameType (false))
            node.setProperty (ModelIds::down, false, nullptr);
    }
    else if (type == ModelIds::SLIDER)
    {
        // Any saved position other than the int 0 is replaced, including a 0.0 stored as a double,
        // because equalsWithSameType compares the type as well as the value.
        if (node.hasProperty (ModelIds::position) && ! node[ModelIds::position].equalsWithSameType (0))
            node.setProperty (ModelIds::position, 0, nullptr);
    }
    else if (type == ModelIds::KNOB)
    {
        // Pending knob steps are limited symmetrically, to maxKnobSteps in either direction.
        limitInt (node, ModelIds::value, -maxKnobSteps, maxKnobSteps);
    }
    else if (type == ModelIds::KEYBOARD)
    {
        // Root and scale are kept as valid indices into noteNames and scaleNames, so a lookup by
        // either one stays within its array.
        limitInt (node, ModelIds::root, 0, noteNames.size() - 1);
        limitInt (node, ModelIds::scale, 0, scaleNames.size() - 1);
        limitInt (node, ModelIds::octave, 0, maxOctave);
        limitInt (node, ModelIds::transpose, -maxTranspose, maxTranspose);
        limitInt (node, ModelIds::luminosity, minLuminosity, maxLuminosity);
        limitInt (node, ModelIds::arpMode, 0, lastArpMode);
        limitInt (node, ModelIds::mode, 0, 1);
    }
    else if (type == ModelIds::NOTE)
    {
        limitInt (node, ModelIds::noteNumber, 0, 127);
    }

    // Children are visited only after the node's own properties have been limited; nesting depth
    // is limited only by the tree, because the recursion has no bound of its own.
    for (int i = 0; i < node.getNumChildren(); ++i)
        limitNode (node.getChild (i));
}
} // namespace

// The root's own page properties are checked here because limitNode handles only the typed nodes
// beneath it; every child except SOUND_LIST is then limited recursively.
void bringIntoRange (juce::ValueTree root)
{
    limitPage (root, ModelIds::menu);
    limitPage (root, ModelIds::menuFromRemote);
    // The sound library's nodes are rebuilt at every switch and hold no engine numbers.
    for (int i = 0; i < root.getNumChildren(); ++i)
        if (auto child = root.getChild (i); ! child.hasType (ModelIds::SOUND_LIST))
            limitNode (child);
}

// Checks each required part in turn and returns false at the first one that is missing or has the
// wrong count.
bool isCompleteRoot (const juce::ValueTree& root)
{
    if (! root.hasType (ModelIds::ROOT))
        return false;

    const auto playhead = child (root, ModelIds::PLAYHEAD);
    if (! playhead.isValid() || ! child (playhead, ModelIds::TIME_SIG).isValid())
        return false;

    if (! child (root, ModelIds::METRONOME).isValid())
        return false;

    const auto tracks = child (root, ModelIds::TRACK_LIST);
    if (! tracks.isValid())
        return false;
    for (const auto& track : tracks)
        if (! isCompleteTrack (track))
            return false;

    const auto scenes = child (root, ModelIds::SCENE_LIST);
    if (! scenes.isValid())
        return false;
    // Scenes are checked only for their type; any number of them, including none, passes.
    for (const auto& scene : scenes)
        if (! scene.hasType (ModelIds::SCENE))
            return false;

    const auto remote = child (root, ModelIds::REMOTE);
    // Looked up before remote is tested: if remote is invalid, slider is invalid too, but the
    // short-circuit on remote returns first. The slider holds its zones directly rather than in a
    // list node.
    const auto slider = child (remote, ModelIds::SLIDER);
    if (! remote.isValid()
        || ! hasChildren (child (remote, ModelIds::PAD_LIST), ModelIds::PAD, ModelDefaults::numPads)
        || ! hasChildren (child (remote, ModelIds::BUTTON_LIST), ModelIds::BUTTON, ModelDefaults::numButtons)
        || ! hasChildren (slider, ModelIds::SLIDER_ZONE, ModelDefaults::numSliderZones)
        || ! hasChildren (child (remote, ModelIds::KNOB_LIST), ModelIds::KNOB, ModelDefaults::numKnobs))
        return false;

    const auto keyboard = child (root, ModelIds::KEYBOARD);
    // The keyboard must exist and hold exactly numNotes NOTE children.
    return keyboard.isValid() && hasChildren (child (keyboard, ModelIds::NOTE_LIST), ModelIds::NOTE, ModelDefaults::numNotes);
}
} // namespace ProjectCheck
