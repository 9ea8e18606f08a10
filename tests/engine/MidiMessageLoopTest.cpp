// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MidiMessageLoop.h"

#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "MidiText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
using MidiText::describe;

// Marks a byte to leave out of the stored node, so a byte of exactly -1 cannot be stored through
// these helpers; the damaged-byte row below uses -112 for that reason.
constexpr int absent = -1;
// The NaN and the infinities feed the rows that give a timestamp or a marker that is not finite.
constexpr double quietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One MIDI_MESSAGE as a file may hold it: `absent` leaves a byte out.
struct Stored
{
    // Printed by describe on the same scale as the loop's start, end and sync, since the expected
    // lines set them side by side.
    double timestamp;
    // byte2 and byte3 default to absent, so a row such as { 10, 0x90 } stores the status byte
    // alone; the loop then reads the missing bytes as 0, giving "10 90 00 00".
    int byte1, byte2 = absent, byte3 = absent;
};

// Writes only the bytes that are not absent, but always writes the timestamp, even when it is NaN
// or infinite, so the loop must refuse such values itself.
juce::ValueTree messageNode (const Stored& stored)
{
    juce::ValueTree t (ModelIds::MIDI_MESSAGE);
    const std::pair<juce::Identifier, int> bytes[] = { { ModelIds::byte1, stored.byte1 },
                                                       { ModelIds::byte2, stored.byte2 },
                                                       { ModelIds::byte3, stored.byte3 } };
    for (const auto& [id, value] : bytes)
        if (value != absent)
            t.setProperty (id, value, nullptr);
    t.setProperty (ModelIds::timestamp, stored.timestamp, nullptr);
    return t;
}

// Puts the three markers on the node as properties and appends each stored message as a child in
// the given order, so the rows can test order by time against order by child.
juce::ValueTree loopNode (double start, double end, double sync, const std::vector<Stored>& stored = {})
{
    juce::ValueTree t (ModelIds::MIDI_MESSAGE_LOOP);
    t.setProperty (ModelIds::startTicks, start, nullptr);
    t.setProperty (ModelIds::endTicks, end, nullptr);
    t.setProperty (ModelIds::syncTicks, sync, nullptr);
    for (const auto& s : stored)
        t.appendChild (messageNode (s), nullptr);
    return t;
}

} // namespace

// The order at one time is fixed: START, then END, then SYNC, then the messages in child order. A
// message at 3840 therefore follows END, and a note at 0 follows START and SYNC.
TEST (MidiMessageLoop, SequenceHoldsMarkersThenMessagesInTimeOrder)
{
    using Lines = std::vector<std::string>;
    const struct
    {
        const char* what;
        double start, end, sync;
        std::vector<Stored> stored;
        Lines expected;
    } rows[] = {
        { "no messages: the three markers", 0, 3840, 0, {}, { "0 START", "0 SYNC", "3840 END" } },
        { "markers at one time: START, END, SYNC", 3840, 3840, 3840, {}, { "3840 START", "3840 END", "3840 SYNC" } },
        { "END before SYNC at one time", 0, 3840, 3840, {}, { "0 START", "3840 END", "3840 SYNC" } },
        { "a message at the loop end comes after END",
          0, 3840, 0, { { 3840, 0x80, 60, 0 } }, { "0 START", "0 SYNC", "3840 END", "3840 80 3c 00" } },
        { "a message at a marker's time comes after it",
          0, 3840, 0, { { 0, 0x90, 60, 100 } }, { "0 START", "0 SYNC", "0 90 3c 64", "3840 END" } },
        { "messages at one time keep their child order",
          0, 3840, 0, { { 100, 0xb0, 74, 1 }, { 100, 0x90, 60, 100 }, { 100, 0xb0, 74, 2 } },
          { "0 START", "0 SYNC", "100 b0 4a 01", "100 90 3c 64", "100 b0 4a 02", "3840 END" } },
        { "a message stored out of time order takes its time's place",
          0, 3840, 0, { { 200, 0x90, 62, 100 }, { 100, 0x90, 60, 100 } },
          { "0 START", "0 SYNC", "100 90 3c 64", "200 90 3e 64", "3840 END" } },
        { "channel pressure has two bytes whatever byte3 holds",
          0, 3840, 0, { { 10, 0xd7, 64, 99 } }, { "0 START", "0 SYNC", "10 d7 40", "3840 END" } },
        { "program change has two bytes", 0, 3840, 0, { { 10, 0xc0, 5 } }, { "0 START", "0 SYNC", "10 c0 05", "3840 END" } },
        { "pitch bend has three bytes", 0, 3840, 0, { { 10, 0xe7, 0, 64 } }, { "0 START", "0 SYNC", "10 e7 00 40", "3840 END" } },
        { "a one-byte message", 0, 3840, 0, { { 10, 0xf8, 1, 2 } }, { "0 START", "0 SYNC", "10 f8", "3840 END" } },
        { "missing bytes read as 0", 0, 3840, 0, { { 10, 0x90 } }, { "0 START", "0 SYNC", "10 90 00 00", "3840 END" } },
        { "the loop's own sync point and start", 120, 7680, 7620, {}, { "120 START", "7620 SYNC", "7680 END" } },
        // What only a damaged file holds.
        { "a first byte that is no status byte is left out",
          0, 3840, 0, { { 10, 0x40, 60, 100 }, { 20, absent, 60, 100 }, { 30, -112, 60, 100 }, { 40, 0x190, 60, 100 } },
          { "0 START", "0 SYNC", "3840 END" } },
        { "a lone system-exclusive byte is left out",
          0, 3840, 0, { { 10, 0xf0 }, { 20, 0xf7 } }, { "0 START", "0 SYNC", "3840 END" } },
        { "data bytes keep their low seven bits",
          0, 3840, 0, { { 10, 0x90, 0x13c, 200 } }, { "0 START", "0 SYNC", "10 90 3c 48", "3840 END" } },
        { "a timestamp that is not finite is left out",
          0, 3840, 0, { { quietNaN, 0x90, 60, 100 }, { inf, 0x90, 61, 100 }, { -inf, 0x90, 62, 100 }, { 10, 0x90, 63, 100 } },
          { "0 START", "0 SYNC", "10 90 3f 64", "3840 END" } },
    };

    // Each row builds a fresh loop from its own node, so no row sees another's state.
    for (const auto& row : rows)
    {
        const MidiMessageLoop loop (loopNode (row.start, row.end, row.sync, row.stored));
        EXPECT_EQ (describe (loop.toSequence()), row.expected) << row.what;
    }
}

// noteOn on channel 8 stores status 0x97 (0x90 + 7). pitchWheel 9000 splits into 9000 = 70 * 128 +
// 40, so the low byte is 0x28 and the high byte 0x46. The arguments 3840 and 3000 come back as END
// and SYNC.
TEST (MidiMessageLoop, ARecordingComesBackWithItsNotesLinked)
{
    juce::MidiMessageSequence recording;
    recording.addEvent (juce::MidiMessage::noteOn (8, 60, (juce::uint8) 100), 0.0);
    recording.addEvent (juce::MidiMessage::pitchWheel (8, 9000), 500.0);
    recording.addEvent (juce::MidiMessage::noteOn (8, 64, (juce::uint8) 90), 960.0);
    recording.addEvent (juce::MidiMessage::noteOff (8, 60, (juce::uint8) 0), 1000.0);
    recording.addEvent (juce::MidiMessage::noteOn (8, 64, (juce::uint8) 0), 3840.0);

    const MidiMessageLoop loop (ModelDefaults::createMidiMessageLoop (recording, 3840.0, 3000.0));
    const auto sequence = loop.toSequence();

    EXPECT_EQ (describe (sequence), (std::vector<std::string> { "0 START", "0 97 3c 64", "500 e7 28 46", "960 97 40 5a",
                                                                 "1000 87 3c 00", "3000 SYNC", "3840 END", "3840 97 40 00" }));
    ASSERT_EQ (sequence.getNumEvents(), 8);
    // Index 1 is the note-on at 0. Its matching key-up is found only if the sequence's note pairs
    // are linked, and the test never links them itself, so toSequence must do it.
    EXPECT_EQ (sequence.getTimeOfMatchingKeyUp (1), 1000.0);
    // A note-on with velocity 0 ends a note too.
    EXPECT_EQ (sequence.getTimeOfMatchingKeyUp (3), 3840.0);
}

// A loop is playable only when its start, end and sync are finite and it is at least one tick
// long. A refused end gives minimumLength. When only the start or the sync is bad, the length
// still reads 3840.
TEST (MidiMessageLoop, LengthsThatWouldNeverAdvanceAreRefused)
{
    const struct
    {
        const char* what;
        double start, end, sync;
        bool playable;
        double length;
    } rows[] = {
        { "one bar", 0, 3840, 0, true, 3840 },
        { "the shortest loop", 0, 1, 0, true, 1 },
        { "end 0", 0, 0, 0, false, MidiMessageLoop::minimumLength },
        { "a negative end", 0, -3840, 0, false, MidiMessageLoop::minimumLength },
        { "shorter than a tick", 0, 0.5, 0, false, MidiMessageLoop::minimumLength },
        { "a tiny end that a tick far into the song would absorb", 0, 1.0e-300, 0, false, MidiMessageLoop::minimumLength },
        { "end NaN", 0, quietNaN, 0, false, MidiMessageLoop::minimumLength },
        { "an infinite end", 0, inf, 0, false, MidiMessageLoop::minimumLength },
        { "start NaN", quietNaN, 3840, 0, false, 3840 },
        { "an infinite sync point", 0, 3840, -inf, false, 3840 },
    };

    for (const auto& row : rows)
    {
        // With two stored messages, a playable loop yields 3 markers + 2 messages = 5 events. A
        // refused loop yields an empty sequence.
        const MidiMessageLoop loop (loopNode (row.start, row.end, row.sync, { { 10, 0x90, 60, 100 }, { 20, 0x80, 60, 0 } }));
        EXPECT_EQ (loop.isPlayable(), row.playable) << row.what;
        EXPECT_EQ (loop.getLength(), row.length) << row.what;
        // Without an END marker a player has nothing to loop on, and nothing sounds.
        EXPECT_EQ (loop.toSequence().getNumEvents(), row.playable ? 5 : 0) << row.what;
    }
}

// A default-constructed ValueTree is invalid. The loop must still answer with a refused state and
// no messages rather than read properties from it.
TEST (MidiMessageLoop, AMissingLoopNodeIsRefused)
{
    const MidiMessageLoop loop ((juce::ValueTree()));
    EXPECT_FALSE (loop.isPlayable());
    EXPECT_EQ (loop.getLength(), MidiMessageLoop::minimumLength);
    EXPECT_EQ (loop.toSequence().getNumEvents(), 0);
    EXPECT_TRUE (loop.messages.empty());
}

// The markers and the properties of each existing child are read when the sequence is built. The
// list of children is taken once, at construction.
TEST (MidiMessageLoop, MarkersAndFieldsFollowTheTreeButChildrenAreReadOnce)
{
    auto node = loopNode (0, 3840, 0, { { 100, 0x90, 60, 100 } });
    const MidiMessageLoop loop (node);

    // The sync point moves to 960, and the first child's timestamp moves to 200 with velocity 50.
    node.setProperty (ModelIds::syncTicks, 960.0, nullptr);
    node.getChild (0).setProperty (ModelIds::timestamp, 200.0, nullptr);
    node.getChild (0).setProperty (ModelIds::byte3, 50, nullptr);
    // This child is appended after construction, so it does not appear in the sequence.
    node.appendChild (messageNode ({ 300, 0x90, 62, 100 }), nullptr);
    // Expected result: SYNC at 960, the changed note as "200 90 3c 32" (50 = 0x32), and no line
    // for the appended child at 300.
    EXPECT_EQ (describe (loop.toSequence()), (std::vector<std::string> { "0 START", "200 90 3c 32", "960 SYNC", "3840 END" }));

    // A loop damaged while it plays keeps a length that moves a pass on.
    node.setProperty (ModelIds::endTicks, 0.0, nullptr);
    EXPECT_FALSE (loop.isPlayable());
    EXPECT_EQ (loop.getLength(), MidiMessageLoop::minimumLength);
    EXPECT_EQ (loop.toSequence().getNumEvents(), 0);

    // Restoring a valid end makes the same loop playable again with the new length, with no
    // rebuild needed.
    node.setProperty (ModelIds::endTicks, 7680.0, nullptr);
    EXPECT_TRUE (loop.isPlayable());
    EXPECT_EQ (loop.getLength(), 7680.0);
}

// Any text meta-event type counts (types 1 and 15 here). The text must equal START, END or SYNC
// exactly and in case. Other text is otherText; non-text meta-events, notes and a lone 0xFF status
// byte are none.
TEST (MidiMessageLoop, TellsTheMarkersApart)
{
    using Marker = MidiMessageLoop::Marker;
    const struct
    {
        const char* what;
        juce::MidiMessage message;
        Marker expected;
    } rows[] = {
        { "START", juce::MidiMessage::textMetaEvent (1, "START"), Marker::start },
        { "END", juce::MidiMessage::textMetaEvent (1, "END"), Marker::end },
        { "SYNC", juce::MidiMessage::textMetaEvent (1, "SYNC"), Marker::sync },
        { "another text type", juce::MidiMessage::textMetaEvent (15, "SYNC"), Marker::sync },
        { "a longer text", juce::MidiMessage::textMetaEvent (1, "ENDS"), Marker::otherText },
        { "a shorter text", juce::MidiMessage::textMetaEvent (1, "STAR"), Marker::otherText },
        { "lower case", juce::MidiMessage::textMetaEvent (1, "sync"), Marker::otherText },
        { "an empty text", juce::MidiMessage::textMetaEvent (1, ""), Marker::otherText },
        { "end of track", juce::MidiMessage::endOfTrack(), Marker::none },
        { "a note", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), Marker::none },
        { "a lone 0xFF", juce::MidiMessage (0xff, 0.0), Marker::none },
    };

    for (const auto& row : rows)
        EXPECT_EQ (MidiMessageLoop::markerOf (row.message), row.expected) << row.what;
}
