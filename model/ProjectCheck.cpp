// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectCheck.h"

#include "ModelDefaults.h"
#include "ModelIds.h"

namespace ProjectCheck
{
namespace
{
bool hasChildren (const juce::ValueTree& list, const juce::Identifier& type, int count)
{
    if (! list.isValid() || list.getNumChildren() != count)
        return false;
    for (const auto& child : list)
        if (! child.hasType (type))
            return false;
    return true;
}

juce::ValueTree child (const juce::ValueTree& parent, const juce::Identifier& type)
{
    return parent.getChildWithName (type);
}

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

    for (const auto* type : { &ModelIds::CHANNEL_FILTER_IN, &ModelIds::CHANNEL_FILTER_OUT, &ModelIds::RECORDER })
        if (! child (track, *type).isValid())
            return false;

    const auto clips = child (track, ModelIds::CLIP_LIST);
    if (! clips.isValid())
        return false;
    for (const auto& clip : clips)
        if (! isCompleteClip (clip))
            return false;

    return hasChildren (child (track, ModelIds::MACRO_LIST), ModelIds::MACRO, ModelDefaults::numMacros)
        && hasChildren (child (track, ModelIds::TRACK_SNAP_LIST), ModelIds::TRACK_SNAP, ModelDefaults::numSnapshots);
}
} // namespace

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
    for (const auto& scene : scenes)
        if (! scene.hasType (ModelIds::SCENE))
            return false;

    const auto remote = child (root, ModelIds::REMOTE);
    const auto slider = child (remote, ModelIds::SLIDER);
    if (! remote.isValid()
        || ! hasChildren (child (remote, ModelIds::PAD_LIST), ModelIds::PAD, ModelDefaults::numPads)
        || ! hasChildren (child (remote, ModelIds::BUTTON_LIST), ModelIds::BUTTON, ModelDefaults::numButtons)
        || ! hasChildren (slider, ModelIds::SLIDER_ZONE, ModelDefaults::numSliderZones)
        || ! hasChildren (child (remote, ModelIds::KNOB_LIST), ModelIds::KNOB, ModelDefaults::numKnobs))
        return false;

    const auto keyboard = child (root, ModelIds::KEYBOARD);
    return keyboard.isValid() && hasChildren (child (keyboard, ModelIds::NOTE_LIST), ModelIds::NOTE, ModelDefaults::numNotes);
}
} // namespace ProjectCheck
