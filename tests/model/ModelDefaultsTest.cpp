// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Records a non-fatal failure naming the missing type and its parent, then returns the possibly
// invalid child so the rest of the test still runs.
juce::ValueTree childOfType (const juce::ValueTree& parent, const juce::Identifier& type)
{
    auto child = parent.getChildWithName (type);
    EXPECT_TRUE (child.isValid()) << "no " << type.toString() << " in " << parent.getType().toString();
    return child;
}

// Property names by index, which is the stored order that the schema checks compare.
std::vector<juce::String> propertyNames (const juce::ValueTree& node)
{
    std::vector<juce::String> names;
    for (int i = 0; i < node.getNumProperties(); ++i)
        names.push_back (node.getPropertyName (i).toString());
    return names;
}

std::vector<juce::String> childTypes (const juce::ValueTree& node)
{
    std::vector<juce::String> types;
    for (const auto& child : node)
        types.push_back (child.getType().toString());
    return types;
}

// Names the var type a stored property must have, checked through the matching var predicate.
enum class Kind { Int, Bool, Double, String, Binary, Object };

bool hasKind (const juce::var& v, Kind kind)
{
    switch (kind)
    {
        case Kind::Int:    return v.isInt();
        case Kind::Bool:   return v.isBool();
        case Kind::Double: return v.isDouble();
        case Kind::String: return v.isString();
        case Kind::Binary: return v.isBinaryData();
        case Kind::Object: return v.isObject();
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// A track built with "Synth" and "VST3", which the value table expects to find in pluginName and
// pluginFormat.
juce::ValueTree aTrack() { return ModelDefaults::createTrack ("Synth", "VST3"); }

// A one-note clip: note on at tick 0 and note off at 480 in a loop ending at 3840 with sync 0, the
// default time signature, and 10 as the quantizer value.
juce::ValueTree aClip()
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (sequence, 3840.0, 0.0),
                                      ModelDefaults::createTimeSig(), 10);
}

// Every node type and property name of a tree, depth first, as stored.
void collectNames (const juce::ValueTree& node, juce::StringArray& names)
{
    // Type first, then properties in stored order, then children depth first. Two trees give equal
    // arrays only when their names and order both match.
    names.add (node.getType().toString());
    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add (node.getPropertyName (i).toString());
    for (const auto& child : node)
        collectNames (child, names);
}
} // namespace

TEST (ModelDefaults, RootHasSevenChildrenInOrder)
{
    const auto root = ModelDefaults::createRoot();
    EXPECT_EQ (childTypes (root), (std::vector<juce::String> { "PLAYHEAD", "METRONOME", "TRACK_LIST", "SCENE_LIST",
                                                               "SOUND_LIST", "REMOTE", "KEYBOARD" }));

    // Identifiers made elsewhere (the builders' file, a literal here) compare equal.
    EXPECT_EQ (root.getChild (2).getType(), ModelIds::TRACK_LIST);
    // A juce::Identifier made from the same text compares equal wherever it was made.
    EXPECT_EQ (root.getChild (2).getType(), juce::Identifier ("TRACK_LIST"));

    // The format list holds exactly two entries, VST first and VST3 second.
    const auto formats = childOfType (childOfType (root, ModelIds::SOUND_LIST), ModelIds::FORMAT_LIST);
    ASSERT_EQ (formats.getNumChildren(), 2);
    EXPECT_EQ (formats.getChild (0)[ModelIds::name].toString(), "VST");
    EXPECT_EQ (formats.getChild (1)[ModelIds::name].toString(), "VST3");
    EXPECT_EQ (childTypes (childOfType (root, ModelIds::SOUND_LIST)), (std::vector<juce::String> { "BANK_LIST", "FORMAT_LIST" }));
    EXPECT_EQ (childTypes (childOfType (root, ModelIds::REMOTE)),
               (std::vector<juce::String> { "PAD_LIST", "BUTTON_LIST", "SLIDER", "KNOB_LIST" }));
    // Track and scene lists start empty; tracks and scenes are added later.
    EXPECT_EQ (childOfType (root, ModelIds::TRACK_LIST).getNumChildren(), 0);
    EXPECT_EQ (childOfType (root, ModelIds::SCENE_LIST).getNumChildren(), 0);
}

// The file formats store properties in builder order and with the builder's var types.
TEST (ModelDefaults, PropertiesHaveSchemaOrderTypesAndDefaults)
{
    const auto root = ModelDefaults::createRoot();
    const auto playhead = childOfType (root, ModelIds::PLAYHEAD);
    const auto track = aTrack();
    const auto clip = aClip();
    const auto keyboard = childOfType (root, ModelIds::KEYBOARD);

    struct Row
    {
        const char* what;
        juce::ValueTree node;
        std::vector<juce::String> order;
    };

    // For each node the full property list in stored order. The order must match exactly, not only
    // the set of names.
    const std::vector<Row> orders {
        { "ROOT", root, { "menu", "menuFromRemote", "remoteConnected" } },
        { "PLAYHEAD", playhead, { "bpm", "play", "record", "waitForFirstNoteOn", "recordEnable", "ticks", "ticksFreerun", "sampleRate" } },
        { "TIME_SIG", ModelDefaults::createTimeSig(), { "numerator", "denominator", "halfNoteTup", "quarterNoteTup", "eighthNoteTup", "sixteenthNoteTup", "thirtySecondNoteTup" } },
        { "TRACK_LIST", ModelDefaults::createTrackList(), { "quantization", "panic", "gain" } },
        { "TRACK", track, { "arm", "presetName", "presetCategory", "presetBank", "pluginName", "pluginFormat", "pluginState", "pluginNode", "mode", "gain", "pan", "levelL", "levelR", "panic" } },
        { "RECORDER", ModelDefaults::createRecorder(), { "record", "waitForFirstNoteOn", "startMode", "stopMode", "startQuantization", "stopQuantization", "lenghtQuantization" } },
        { "CLIP", clip, { "launchFromRemote", "launch", "launchQuantization", "play", "startTicks", "syncTicks" } },
        { "QUANTIZER", ModelDefaults::createQuantizer (7), { "quantization", "adjustNoteStart", "adjustNoteEnd", "adjustNoteExpression", "amount" } },
        { "SCENE", ModelDefaults::createScene(), { "launchFromRemote", "launch", "launchQuantization", "followTarget", "followRepeat", "followTicks", "play", "startTicks", "snap" } },
        { "KEYBOARD", keyboard, { "root", "scale", "octave", "transpose", "luminosity", "arpMode", "mode" } },
        { "PRESET", ModelDefaults::createPreset ("n", "c", "b", "p", "VST", {}), { "name", "category", "bank", "pluginName", "pluginFormat", "pluginState", "select" } },
        { "PRESET (file)", ModelDefaults::createPresetFromPlugin ("p", "VST", {}), { "name", "pluginName", "pluginFormat", "pluginState", "select" } },
        { "PLUGIN", ModelDefaults::createPlugin ("p", "VST3"), { "name", "format", "select" } },
        { "BANK", ModelDefaults::createBank ("b"), { "name", "select" } },
        { "KNOB", ModelDefaults::createKnob(), { "colour", "value" } },
        { "NOTE", ModelDefaults::createNote(), { "noteNumber", "colour" } },
    };

    for (const auto& row : orders)
        EXPECT_EQ (propertyNames (row.node), row.order) << row.what;

    struct Value
    {
        const char* what;
        juce::ValueTree node;
        juce::Identifier property;
        Kind kind;
        juce::var expected;
    };

    // Each row names a node, a property, the var type it must be stored as and its default value.
    const std::vector<Value> values {
        { "ROOT", root, ModelIds::remoteConnected, Kind::Bool, false },
        { "PLAYHEAD", playhead, ModelIds::bpm, Kind::Int, 120 },
        { "PLAYHEAD", playhead, ModelIds::ticks, Kind::Double, 0.0 },
        { "PLAYHEAD", playhead, ModelIds::sampleRate, Kind::Double, 0.0 },
        { "TIME_SIG", childOfType (playhead, ModelIds::TIME_SIG), ModelIds::denominator, Kind::Int, 4 },
        { "TIME_SIG", childOfType (playhead, ModelIds::TIME_SIG), ModelIds::thirtySecondNoteTup, Kind::Int, 2 },
        { "METRONOME", childOfType (root, ModelIds::METRONOME), ModelIds::play, Kind::Bool, false },
        { "TRACK_LIST", childOfType (root, ModelIds::TRACK_LIST), ModelIds::quantization, Kind::Int, 10 },
        { "TRACK_LIST", childOfType (root, ModelIds::TRACK_LIST), ModelIds::gain, Kind::Double, 0.0 },
        { "TRACK", track, ModelIds::arm, Kind::Bool, true },
        { "TRACK", track, ModelIds::pluginName, Kind::String, "Synth" },
        { "TRACK", track, ModelIds::pluginFormat, Kind::String, "VST3" },
        { "TRACK", track, ModelIds::pan, Kind::Double, 0.0 },
        { "TRACK", track, ModelIds::mode, Kind::Int, 0 },
        { "RECORDER", ModelDefaults::createRecorder(), ModelIds::stopMode, Kind::Int, 1 },
        { "RECORDER", ModelDefaults::createRecorder(), ModelIds::lenghtQuantization, Kind::Int, 4 },
        { "CLIP", clip, ModelIds::syncTicks, Kind::Double, 0.0 },
        { "QUANTIZER", ModelDefaults::createQuantizer (7), ModelIds::quantization, Kind::Int, 7 },
        { "QUANTIZER", ModelDefaults::createQuantizer (7), ModelIds::adjustNoteStart, Kind::Bool, true },
        { "QUANTIZER", ModelDefaults::createQuantizer (7), ModelIds::adjustNoteEnd, Kind::Bool, false },
        { "QUANTIZER", ModelDefaults::createQuantizer (7), ModelIds::adjustNoteExpression, Kind::Bool, true },
        { "QUANTIZER", ModelDefaults::createQuantizer (7), ModelIds::amount, Kind::Int, 100 },
        { "SCENE", ModelDefaults::createScene(), ModelIds::snap, Kind::Bool, true },
        { "SCENE", ModelDefaults::createScene(), ModelIds::followTicks, Kind::Double, 0.0 },
        { "PAD", ModelDefaults::createPad(), ModelIds::colour, Kind::String, "0" },
        { "SLIDER", ModelDefaults::createSlider(), ModelIds::position, Kind::Int, 0 },
        { "KEYBOARD", keyboard, ModelIds::octave, Kind::Int, 2 },
        { "KEYBOARD", keyboard, ModelIds::luminosity, Kind::Int, 20 },
        { "KEYBOARD", keyboard, ModelIds::arpMode, Kind::Int, 1 },
        { "MACRO", ModelDefaults::createMacro(), ModelIds::value, Kind::Int, 0 },
        { "CLIP_SNAP", ModelDefaults::createClipSnap(), ModelIds::launch, Kind::Bool, false },
        { "TRACK_SNAP", ModelDefaults::createTrackSnap(), ModelIds::arm, Kind::Bool, false },
        { "CHANNEL_FILTER_IN", ModelDefaults::createChannelFilterIn(), ModelIds::channelNumber, Kind::Int, 0 },
    };

    for (const auto& v : values)
    {
        SCOPED_TRACE (std::string (v.what) + " " + v.property.toString().toStdString());
        // A missing property reads as a void var, so it fails the kind check below.
        const auto& actual = v.node[v.property];
        EXPECT_TRUE (hasKind (actual, v.kind));
        // The kind is checked on its own because the stored var type, not only the value, is what
        // the file keeps.
        EXPECT_EQ (actual, v.expected);
    }

    // Binary state and the run-time plugin node.
    ASSERT_TRUE (track[ModelIds::pluginState].isBinaryData());
    // A new track holds an empty binary state and an object var with no object behind it.
    EXPECT_EQ (track[ModelIds::pluginState].getBinaryData()->getSize(), 0u);
    EXPECT_TRUE (track[ModelIds::pluginNode].isObject());
    EXPECT_EQ (track[ModelIds::pluginNode].getObject(), nullptr);
}

TEST (ModelDefaults, FixedSizeListsHaveTheirCounts)
{
    const auto root = ModelDefaults::createRoot();
    const auto remote = childOfType (root, ModelIds::REMOTE);
    const auto track = aTrack();

    struct Row
    {
        juce::ValueTree list;
        juce::Identifier childType;
        int count;
    };

    const std::vector<Row> rows {
        { childOfType (remote, ModelIds::PAD_LIST), ModelIds::PAD, 61 },
        { childOfType (remote, ModelIds::BUTTON_LIST), ModelIds::BUTTON, 14 },
        { childOfType (remote, ModelIds::SLIDER), ModelIds::SLIDER_ZONE, 6 },
        { childOfType (remote, ModelIds::KNOB_LIST), ModelIds::KNOB, 4 },
        { childOfType (childOfType (root, ModelIds::KEYBOARD), ModelIds::NOTE_LIST), ModelIds::NOTE, 61 },
        { childOfType (track, ModelIds::MACRO_LIST), ModelIds::MACRO, 4 },
        { childOfType (track, ModelIds::TRACK_SNAP_LIST), ModelIds::TRACK_SNAP, 11 },
        { childOfType (aClip(), ModelIds::CLIP_SNAP_LIST), ModelIds::CLIP_SNAP, 11 },
    };

    // Checks both the count of each fixed-size list and that every child has the list's element
    // type.
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.list.getNumChildren(), row.count) << row.list.getType().toString();
        for (const auto& child : row.list)
            EXPECT_EQ (child.getType(), row.childType);
    }

    // Macros get their name only when bound to a plugin parameter.
    for (const auto& macro : childOfType (track, ModelIds::MACRO_LIST))
        EXPECT_FALSE (macro.hasProperty (ModelIds::name));
}

TEST (ModelDefaults, TrackChildrenAndPresetVariant)
{
    const auto track = aTrack();
    EXPECT_EQ (childTypes (track), (std::vector<juce::String> { "CHANNEL_FILTER_IN", "CHANNEL_FILTER_OUT", "RECORDER",
                                                                "CLIP_LIST", "MACRO_LIST", "TRACK_SNAP_LIST" }));

    const char bytes[] = { 1, 2, 3 };
    juce::MemoryBlock state (bytes, sizeof (bytes));
    // The state is zeroed right after the call. The check on pluginState then shows the preset
    // kept its own copy of the bytes 1, 2, 3.
    const auto preset = ModelDefaults::createTrackWithPreset ("Pad", "Keys", "Factory", "Synth", "VST", state);
    state.fillWith (0);

    // The preset fields keep the positions that the plain track gave them.
    EXPECT_EQ (propertyNames (preset), propertyNames (track));
    EXPECT_EQ (preset[ModelIds::presetName].toString(), "Pad");
    EXPECT_EQ (preset[ModelIds::presetCategory].toString(), "Keys");
    EXPECT_EQ (preset[ModelIds::presetBank].toString(), "Factory");
    EXPECT_EQ (preset[ModelIds::pluginFormat].toString(), "VST");
    ASSERT_TRUE (preset[ModelIds::pluginState].isBinaryData());
    EXPECT_EQ (*preset[ModelIds::pluginState].getBinaryData(), juce::MemoryBlock (bytes, sizeof (bytes)));

    // Built from a plugin: the name is present but empty, and the category and bank properties are
    // left out.
    const auto filePreset = ModelDefaults::createPresetFromPlugin ("Synth", "VST3", state);
    EXPECT_EQ (filePreset[ModelIds::name].toString(), "");
    EXPECT_FALSE (filePreset.hasProperty (ModelIds::category));
    EXPECT_FALSE (filePreset.hasProperty (ModelIds::bank));
}

TEST (ModelDefaults, ClipOwnsDeepCopiesOfLoopAndTimeSignature)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    auto loop = ModelDefaults::createMidiMessageLoop (sequence, 3840.0, 120.0);
    auto timeSig = ModelDefaults::createTimeSig();

    // Every source below is changed after the clip is built. The clip must keep the values from
    // build time: end 3840, sync 120, start 0, one message with byte2 60, numerator 4 and
    // quantizer 9.
    const auto clip = ModelDefaults::createClip (loop, timeSig, 9);

    loop.setProperty (ModelIds::endTicks, 1.0, nullptr);
    loop.getChild (0).setProperty (ModelIds::byte2, 1, nullptr);
    loop.removeAllChildren (nullptr);
    timeSig.setProperty (ModelIds::numerator, 7, nullptr);

    // The clip's children are the loop and time signature copies, then the quantizer and snapshot
    // list it makes itself.
    EXPECT_EQ (childTypes (clip), (std::vector<juce::String> { "MIDI_MESSAGE_LOOP", "TIME_SIG", "QUANTIZER", "CLIP_SNAP_LIST" }));
    const auto clipLoop = clip.getChild (0);
    EXPECT_EQ ((double) clipLoop[ModelIds::endTicks], 3840.0);
    EXPECT_EQ ((double) clipLoop[ModelIds::syncTicks], 120.0);
    EXPECT_EQ ((double) clipLoop[ModelIds::startTicks], 0.0);
    ASSERT_EQ (clipLoop.getNumChildren(), 1);
    EXPECT_EQ ((int) clipLoop.getChild (0)[ModelIds::byte2], 60);
    EXPECT_EQ ((int) clip.getChild (1)[ModelIds::numerator], 4);
    EXPECT_EQ ((int) clip.getChild (2)[ModelIds::quantization], 9);
}

TEST (ModelDefaults, MidiMessagesKeepOnlyTheirOwnBytes)
{
    const juce::uint8 sysex[] = { 0x7d, 0x01, 0x02, 0x03 };

    struct Row
    {
        const char* what;
        juce::MidiMessage message;
        std::vector<int> bytes;
    };

    // Each row gives the bytes a message node keeps, at most three. Clock keeps one byte. Program
    // change on channel 2 gives status 0xc1. The sysex keeps only its first three bytes, 0xf0 0x7d
    // 0x01.
    const std::vector<Row> rows {
        { "clock", juce::MidiMessage::midiClock(), { 0xf8 } },
        { "program change", juce::MidiMessage::programChange (2, 5), { 0xc1, 5 } },
        { "note on", juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), { 0x90, 64, 127 } },
        { "system exclusive", juce::MidiMessage::createSysExMessage (sysex, sizeof (sysex)), { 0xf0, 0x7d, 0x01 } },
    };

    const juce::Identifier byteIds[] = { ModelIds::byte1, ModelIds::byte2, ModelIds::byte3 };

    // Taken by value because the rows are const and setTimeStamp changes the message.
    for (auto row : rows)
    {
        SCOPED_TRACE (row.what);
        row.message.setTimeStamp (123.5);
        const auto node = ModelDefaults::createMidiMessage (row.message);

        EXPECT_EQ (node.getType(), ModelIds::MIDI_MESSAGE);
        // One property per kept byte plus the timestamp, so no bytes beyond the message's own are
        // stored.
        EXPECT_EQ (node.getNumProperties(), (int) row.bytes.size() + 1);
        for (size_t i = 0; i < 3; ++i)
        {
            // Asserted so a byte property that should not exist ends the row before its value is
            // read.
            ASSERT_EQ (node.hasProperty (byteIds[i]), i < row.bytes.size());
            if (i < row.bytes.size())
            {
                EXPECT_TRUE (node[byteIds[i]].isInt());
                EXPECT_EQ ((int) node[byteIds[i]], row.bytes[i]);
            }
        }
        EXPECT_TRUE (node[ModelIds::timestamp].isDouble());
        EXPECT_EQ ((double) node[ModelIds::timestamp], 123.5);
    }
}

TEST (ModelDefaults, MessageLoopHoldsEveryEventInOrder)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    sequence.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 100.0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);

    // The events come out as children in sequence order, each with its status in byte1 and its
    // time in timestamp.
    const auto loop = ModelDefaults::createMidiMessageLoop (sequence, 1920.0, 960.0);

    // Loop properties are start, end and sync in that order. The two arguments become end 1920 and
    // sync 960.
    EXPECT_EQ (propertyNames (loop), (std::vector<juce::String> { "startTicks", "endTicks", "syncTicks" }));
    ASSERT_EQ (loop.getNumChildren(), 3);
    const int statuses[] = { 0x90, 0xb0, 0x80 };
    const double stamps[] = { 0.0, 100.0, 480.0 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ ((int) loop.getChild (i)[ModelIds::byte1], statuses[i]);
        EXPECT_EQ ((double) loop.getChild (i)[ModelIds::timestamp], stamps[i]);
    }
}

// The names are the file format: a written and re-read project keeps every one byte for byte.
TEST (ModelDefaults, StreamRoundTripKeepsEveryName)
{
    auto root = ModelDefaults::createRoot();
    // The sound list is dropped before the project is written.
    root.removeChild (root.getChildWithName (ModelIds::SOUND_LIST), nullptr);

    auto track = aTrack();
    // As the project writer does: no run-time object, the plugin's current state instead.
    track.removeProperty (ModelIds::pluginNode, nullptr);
    const char state[] = { 9, 8, 7 };
    track.setProperty (ModelIds::pluginState, juce::var (juce::MemoryBlock (state, sizeof (state))), nullptr);
    childOfType (track, ModelIds::CLIP_LIST).appendChild (aClip(), nullptr);
    childOfType (root, ModelIds::TRACK_LIST).appendChild (track, nullptr);
    childOfType (root, ModelIds::SCENE_LIST).appendChild (ModelDefaults::createScene(), nullptr);

    juce::MemoryOutputStream out;
    root.writeToStream (out);
    const auto bytes = out.getMemoryBlock();

    // The raw stream contains the property name "lenghtQuantization" as text, exactly as spelled
    // in the schema.
    EXPECT_NE (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()).find ("lenghtQuantization"), std::string::npos);

    const auto reread = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (reread.isValid());
    // isEquivalentTo checks the values and children. The name arrays below also check the order of
    // every type and property.
    EXPECT_TRUE (reread.isEquivalentTo (root));

    juce::StringArray written, read;
    collectNames (root, written);
    collectNames (reread, read);
    EXPECT_EQ (written, read);
    EXPECT_TRUE (read.contains ("lenghtQuantization"));
    EXPECT_TRUE (read.contains ("snap"));

    const auto recorder = childOfType (childOfType (childOfType (reread, ModelIds::TRACK_LIST), ModelIds::TRACK), ModelIds::RECORDER);
    // The reread values keep their int type and are not turned into another var type.
    EXPECT_TRUE (recorder[ModelIds::lenghtQuantization].isInt());
    EXPECT_TRUE (childOfType (reread, ModelIds::PLAYHEAD)[ModelIds::bpm].isInt());
}
