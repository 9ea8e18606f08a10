// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Quantizer.h"

#include "engine/MidiMessageLoop.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"
#include "MidiText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using MidiText::describe;

// Grid indexes used below.
using MusicalTime::beatGrid;
constexpr int noGrid = 0, quarter = 8, sixteenth = 10;

struct Settings
{
    int quantization = sixteenth;
    bool start = true, end = false, expression = true;
    int amount = 100;

    juce::ValueTree node() const
    {
        auto t = ModelDefaults::createQuantizer (quantization);
        t.setProperty (ModelIds::adjustNoteStart, start, nullptr);
        t.setProperty (ModelIds::adjustNoteEnd, end, nullptr);
        t.setProperty (ModelIds::adjustNoteExpression, expression, nullptr);
        t.setProperty (ModelIds::amount, amount, nullptr);
        return t;
    }
};

Settings grid (int quantization) { Settings s; s.quantization = quantization; return s; }

// An event of the input: a marker when `text` is set, otherwise up to three bytes.
struct Event
{
    double time;
    int byte1, byte2 = 0, byte3 = 0;
};

Event noteOn (double time, int note, int channel = 1) { return { time, 0x8f + channel, note, 100 }; }
Event noteOff (double time, int note, int channel = 1) { return { time, 0x7f + channel, note, 0 }; }
Event pressure (double time, int value, int channel = 1) { return { time, 0xcf + channel, value }; }

// The sequence a player quantises: the loop's markers and messages, in time order.
juce::MidiMessageSequence sequenceOf (double start, double sync, double end, const std::vector<Event>& events)
{
    juce::MidiMessageSequence s;
    s.addEvent (juce::MidiMessage::textMetaEvent (1, "START"), start);
    s.addEvent (juce::MidiMessage::textMetaEvent (1, "END"), end);
    s.addEvent (juce::MidiMessage::textMetaEvent (1, "SYNC"), sync);

    for (const auto& e : events)
    {
        const auto length = juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) e.byte1);
        s.addEvent (length == 2 ? juce::MidiMessage (e.byte1, e.byte2, e.time) : juce::MidiMessage (e.byte1, e.byte2, e.byte3, e.time));
    }
    return s;
}

// Tuplets: the divisors of the quarter, eighth and sixteenth notes (2: none).
struct Tuplets
{
    int quarter = 2, eighth = 2, sixteenth = 2;
};

juce::ValueTree timeSigNode (int numerator, int denominator, Tuplets tuplets = {})
{
    auto t = ModelDefaults::createTimeSig();
    t.setProperty (ModelIds::numerator, numerator, nullptr);
    t.setProperty (ModelIds::denominator, denominator, nullptr);
    t.setProperty (ModelIds::quarterNoteTup, tuplets.quarter, nullptr);
    t.setProperty (ModelIds::eighthNoteTup, tuplets.eighth, nullptr);
    t.setProperty (ModelIds::sixteenthNoteTup, tuplets.sixteenth, nullptr);
    return t;
}

Settings adjusted (int quantization, bool start, bool end, int amount)
{
    auto s = grid (quantization);
    s.start = start;
    s.end = end;
    s.amount = amount;
    return s;
}
} // namespace

TEST (Quantizer, MovesNotesOntoTheGridCountedFromTheSyncPoint)
{
    using Lines = std::vector<std::string>;
    auto half = grid (sixteenth);
    half.amount = 50;
    auto endOnly = grid (sixteenth);
    endOnly.start = false;
    endOnly.end = true;
    auto quarterEndOnly = endOnly;
    quarterEndOnly.quantization = quarter;
    auto fixedExpression = grid (quarter);
    fixedExpression.expression = false;
    auto pastEnd = grid (quarter);
    pastEnd.end = true;
    pastEnd.amount = 75;

    const struct
    {
        const char* what;
        Settings settings;
        int numerator, denominator;
        double start, sync, end;
        std::vector<Event> events;
        Lines expected;
        Tuplets tuplets = {};
    } rows[] = {
        // Down 50, up 170: 50 ticks away is nearer than 70. The note keeps its length.
        { "amount 50 goes half way to the nearest sixteenth", half, 4, 4, 0, 0, 3840,
          { noteOn (100, 60), noteOff (300, 60) },
          { "0 START", "0 SYNC", "50 90 3c 64", "250 80 3c 00", "3840 END" } },
        { "a note half way between two grid points moves down", grid (sixteenth), 4, 4, 0, 0, 3840,
          { noteOn (120, 60), noteOff (300, 60) },
          { "0 START", "0 SYNC", "0 90 3c 64", "180 80 3c 00", "3840 END" } },
        // 950 after the sync point: the nearest quarter is 960 after it.
        { "the grid counts from the sync point", grid (quarter), 4, 4, 0, 1000, 3840,
          { noteOn (1950, 60), noteOff (2100, 60) },
          { "0 START", "1000 SYNC", "1960 90 3c 64", "2110 80 3c 00", "3840 END" } },
        { "the same at absolute ticks, as a started clip has them", grid (quarter), 4, 4, 10000, 11000, 13840,
          { noteOn (11950, 60), noteOff (12100, 60) },
          { "10000 START", "11000 SYNC", "11960 90 3c 64", "12110 80 3c 00", "13840 END" } },
        { "beats of 6/8 are eighths", grid (beatGrid), 6, 8, 0, 0, 2880,
          { noteOn (700, 60), noteOff (800, 60) },
          { "0 START", "0 SYNC", "480 90 3c 64", "580 80 3c 00", "2880 END" } },
        { "a moved end never passes the last event", grid (sixteenth), 4, 4, 0, 0, 3840,
          { noteOn (3500, 60), noteOff (3830, 60) },
          { "0 START", "0 SYNC", "3600 90 3c 64", "3840 80 3c 00", "3840 END" } },
        // An end moved past the loop's end would never be played inside the loop.
        { "an end of its own past the loop ends at the loop end", quarterEndOnly, 4, 4, 0, 0, 3800,
          { noteOn (2000, 60), noteOff (3790, 60) },
          { "0 START", "0 SYNC", "2000 90 3c 64", "3800 80 3c 00", "3800 END" } },
        // The end moves from 1100 to 1200 with the start at 1000: the note is twice as long.
        { "expression stretches with a moved end", endOnly, 4, 4, 0, 0, 3840,
          { noteOn (1000, 60), pressure (1050, 40), noteOff (1100, 60) },
          { "0 START", "0 SYNC", "1000 90 3c 64", "1100 d0 28", "1200 80 3c 00", "3840 END" } },
        { "expression moves with a moved note", grid (quarter), 4, 4, 0, 0, 3840,
          { noteOn (1000, 60), pressure (1500, 40), noteOff (2000, 60) },
          { "0 START", "0 SYNC", "960 90 3c 64", "1460 d0 28", "1960 80 3c 00", "3840 END" } },
        { "expression may keep its own time", fixedExpression, 4, 4, 0, 0, 3840,
          { noteOn (1000, 60), pressure (1500, 40), noteOff (2000, 60) },
          { "0 START", "0 SYNC", "960 90 3c 64", "1500 d0 28", "1960 80 3c 00", "3840 END" } },
        { "a note of no length takes its expression to its start", grid (quarter), 4, 4, 0, 0, 3840,
          { noteOn (1000, 60), pressure (1000, 40), noteOff (1000, 60) },
          { "0 START", "0 SYNC", "960 d0 28", "960 90 3c 64", "960 80 3c 00", "3840 END" } },
        // -800 from the sync point goes to -960, which is tick -60: before START by 60 ticks.
        { "a note pulled before START re-enters near END", grid (quarter), 4, 4, 0, 900, 3840,
          { noteOn (100, 60), noteOff (400, 60) },
          { "0 START", "240 80 3c 00", "900 SYNC", "3780 90 3c 64", "3840 END" } },
        { "expression of another channel is dropped", grid (noGrid), 4, 4, 0, 0, 3840,
          { noteOn (1000, 60, 1), { 1100, 0xe1, 0, 70 }, noteOff (1200, 60, 1) },
          { "0 START", "0 SYNC", "1000 90 3c 64", "1200 80 3c 00", "3840 END" } },
        { "without a grid only notes and the expression inside them stay", grid (noGrid), 4, 4, 0, 0, 3840,
          { { 500, 0xc0, 3 }, noteOn (960, 60), pressure (960, 10), { 1000, 0xb0, 74, 20 }, { 1000, 0xb0, 7, 90 },
            { 1100, 0xa0, 60, 30 }, pressure (1920, 40), noteOff (1920, 60), { 2500, 0xe0, 0, 50 } },
          { "0 START", "0 SYNC", "960 d0 0a", "960 90 3c 64", "1000 b0 4a 14", "1920 d0 28", "1920 80 3c 00", "3840 END" } },
        { "expression inside two notes is kept for each", grid (noGrid), 4, 4, 0, 0, 3840,
          { noteOn (0, 60), noteOn (500, 64), pressure (700, 40), noteOff (1000, 60), noteOff (1500, 64) },
          { "0 START", "0 SYNC", "0 90 3c 64", "500 90 40 64", "700 d0 28", "700 d0 28", "1000 80 3c 00",
            "1500 80 40 00", "3840 END" } },
        { "a note without its note-off ends with the loop", grid (noGrid), 4, 4, 0, 0, 3840,
          { noteOn (1000, 60) },
          { "0 START", "0 SYNC", "1000 90 3c 64", "3840 80 3c 00", "3840 END" } },
        // A key is never struck while it sounds.
        { "two strikes of one key moved onto one grid point sound once, as long as the longer", grid (quarter), 4, 4, 0, 0, 3840,
          { noteOn (900, 60), noteOff (950, 60), noteOn (1000, 60), noteOff (1100, 60) },
          { "0 START", "0 SYNC", "960 90 3c 64", "1060 80 3c 00", "3840 END" } },
        { "a note moved into a sounding note of its key ends that note first", grid (quarter), 4, 4, 0, 0, 3840,
          { noteOn (0, 60), noteOff (1000, 60), noteOn (1100, 60), noteOff (1300, 60) },
          { "0 START", "0 SYNC", "0 90 3c 64", "960 80 3c 00", "960 90 3c 64", "1160 80 3c 00", "3840 END" } },
        // Pushed onto the loop end, a note starts the next pass: its note-off and its
        // expression come with it, and it keeps its length.
        { "a note pushed onto the loop end starts the next pass, with its length and expression", grid (sixteenth), 4, 4, 0, 0, 3840,
          { noteOn (3800, 60), pressure (3815, 40), noteOff (3830, 60) },
          { "0 START", "0 SYNC", "0 90 3c 64", "15 d0 28", "30 80 3c 00", "3840 END" } },
        // The grid counts from 100: up is 3940, 75 % of the way is 3905, and the end's 3912.5.
        { "a note pushed past the loop end with both ends adjusted keeps its length", pastEnd, 4, 4, 0, 100, 3840,
          { noteOn (3800, 60), pressure (3815, 40), noteOff (3830, 60) },
          { "0 START", "65 90 3c 64", "68.75 d0 28", "72.5 80 3c 00", "100 SYNC", "3840 END" } },
        // From 3500 to 3840 it moves 340: its pressure lies 200 into the next pass.
        { "a long note pushed onto the end keeps its length and expression in the next pass", grid (quarter), 4, 4, 0, 0, 3840,
          { noteOn (3500, 62), pressure (3700, 30), noteOff (3800, 62) },
          { "0 START", "0 SYNC", "0 90 3e 64", "200 d0 1e", "300 80 3e 00", "3840 END" } },
        // A sync point two loops on (a long reference clip) and a grid longer than the loop:
        // the grid moves the note by more than a loop, and it still sounds inside it.
        { "a note moved by more than a loop still lands inside it", grid (1), 4, 4, 0, 7780, 3840,
          { noteOn (3000, 60), noteOff (3100, 60) },
          { "0 START", "100 90 3c 64", "200 80 3c 00", "3840 END", "7780 SYNC" } },
        // Two bars of quarter-note triplets are 5120 ticks. The note goes from -307.5 to
        // 2343.5, moved round to 1612.5: it sounds on past the next pass's end, into its own
        // next strike, which ends it.
        { "a note moved round the loop that ends more than a loop later sounds until its next strike",
          adjusted (3, true, true, 25), 4, 4, 0, 3614, 1920,
          { noteOn (92, 62), noteOff (1920, 62) },
          { "0 START", "1612.5 80 3e 00", "1612.5 90 3e 64", "1920 END", "3614 SYNC" }, { 3, 2, 2 } },
        { "the same in 12/8 with a bar's grid", adjusted (MusicalTime::barGrid, true, true, 50), 12, 8, 0, 3647, 2880,
          { noteOn (766, 60, 2), noteOff (2880, 60, 2) },
          { "0 START", "2206.5 81 3c 00", "2206.5 91 3c 64", "2880 END", "3647 SYNC" } },
        // Both strikes move to the sync point; the one kept, struck at the loop end, takes the
        // longer one's end there.
        { "strikes meeting on a grid point, one struck at the loop end, end before the loop's end marker",
          adjusted (2, true, false, 100), 4, 4, 0, 1341, 3500,
          { noteOn (932, 60, 2), noteOff (3500, 60, 2), noteOn (3500, 60, 2), noteOff (3500, 60, 2) },
          { "0 START", "1341 SYNC", "1341 91 3c 64", "3500 81 3c 00", "3500 END" }, { 2, 5, 3 } },
        { "the same with three strikes and both ends adjusted in 7/8", adjusted (6, true, true, 100), 7, 8, 0, 382, 3840,
          { noteOn (622.5, 60, 3), noteOff (622.5, 60, 3), noteOn (1514, 60, 3), noteOff (3840, 60, 3), noteOn (3840, 60, 3),
            noteOff (3840, 60, 3) },
          { "0 START", "382 SYNC", "382 92 3c 64", "3840 82 3c 00", "3840 END" } },
        // Thirty-seconds of eighth-note quintuplets and sixteenth-note triplets are 64 ticks.
        // Both strikes land at 0.14, the second moved round from 3840.14: 4.5e-13 apart.
        { "strikes of one key at one instant but for rounding are one note", adjusted (11, true, false, 1), 4, 4, 0, 4366, 3840,
          { noteOn (0, 61), noteOff (200, 61), noteOn (3840, 61), noteOff (3840, 61) },
          { "0 START", "0.14 90 3d 64", "200.14 80 3d 00", "3840 END", "4366 SYNC" }, { 2, 5, 3 } },
        { "notes of other keys or channels may overlap", grid (quarter), 4, 4, 0, 0, 3840,
          { noteOn (0, 60), noteOn (1100, 60, 2), noteOn (1100, 61), noteOff (1000, 60), noteOff (1300, 60, 2), noteOff (1300, 61) },
          { "0 START", "0 SYNC", "0 90 3c 64", "960 91 3c 64", "960 90 3d 64", "1000 80 3c 00", "1160 81 3c 00",
            "1160 80 3d 00", "3840 END" } },
    };

    for (const auto& row : rows)
    {
        const Quantizer quantizer (row.settings.node());
        const TimeSig timeSig (timeSigNode (row.numerator, row.denominator, row.tuplets));
        auto sequence = sequenceOf (row.start, row.sync, row.end, row.events);

        quantizer.quantise (sequence, timeSig);

        EXPECT_EQ (describe (sequence), row.expected) << row.what;
    }
}

TEST (Quantizer, KeepsEveryNoteLinkedToItsNoteOff)
{
    const Quantizer quantizer (grid (quarter).node());
    const TimeSig timeSig (timeSigNode (4, 4));
    auto sequence = sequenceOf (0, 900, 3840, { noteOn (100, 60), noteOff (400, 60), noteOn (1000, 62), noteOff (1500, 62) });

    quantizer.quantise (sequence, timeSig);

    // The wrapped note's note-on (at 3780) lies after its note-off (at 240).
    int notes = 0;
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto* holder = sequence.getEventPointer (i);
        if (! holder->message.isNoteOn())
            continue;
        ++notes;
        ASSERT_NE (holder->noteOffObject, nullptr) << describe (holder->message);
        EXPECT_EQ (holder->noteOffObject->message.getNoteNumber(), holder->message.getNoteNumber());
    }
    EXPECT_EQ (notes, 2);
}

TEST (Quantizer, ReadsItsNodeAtEveryRewrite)
{
    auto node = grid (noGrid).node();
    const Quantizer quantizer (node);
    const TimeSig timeSig (timeSigNode (4, 4));
    const std::vector<Event> events { noteOn (1000, 60), noteOff (1100, 60) };

    auto unmoved = sequenceOf (0, 0, 3840, events);
    quantizer.quantise (unmoved, timeSig);
    EXPECT_EQ (unmoved.getEventTime (2), 1000.0);

    node.setProperty (ModelIds::quantization, quarter, nullptr);
    auto moved = sequenceOf (0, 0, 3840, events);
    quantizer.quantise (moved, timeSig);
    EXPECT_EQ (moved.getEventTime (2), 960.0);

    node.setProperty (ModelIds::amount, 0, nullptr);
    auto weak = sequenceOf (0, 0, 3840, events);
    quantizer.quantise (weak, timeSig);
    EXPECT_EQ (weak.getEventTime (2), 1000.0);
}

TEST (Quantizer, AQuantizerWithoutValuesMovesNothing)
{
    // A damaged file's QUANTIZER without properties: no grid, no adjustments.
    const Quantizer quantizer (juce::ValueTree (ModelIds::QUANTIZER));
    const TimeSig timeSig (timeSigNode (4, 4));
    auto sequence = sequenceOf (0, 0, 3840, { noteOn (1000, 60), pressure (1050, 5), noteOff (1100, 60) });

    quantizer.quantise (sequence, timeSig);

    EXPECT_EQ (describe (sequence), (std::vector<std::string> { "0 START", "0 SYNC", "1000 90 3c 64", "1050 d0 05",
                                                                 "1100 80 3c 00", "3840 END" }));
}

TEST (Quantizer, FindsExpressionInASequenceOutOfTimeOrder)
{
    // Times changed in place leave a sequence out of order; the expression that lies inside
    // the note by time is still found, though it comes before the note in the sequence.
    const Quantizer quantizer (grid (noGrid).node());
    const TimeSig timeSig (timeSigNode (4, 4));
    auto sequence = sequenceOf (0, 0, 3840, { pressure (400, 40), { 500, 0xb0, 7, 90 }, noteOn (1000, 60), noteOff (1100, 60) });
    ASSERT_TRUE (sequence.getEventPointer (2)->message.isChannelPressure());
    sequence.getEventPointer (2)->message.setTimeStamp (1050.0);

    quantizer.quantise (sequence, timeSig);

    EXPECT_EQ (describe (sequence), (std::vector<std::string> { "0 START", "0 SYNC", "1000 90 3c 64", "1050 d0 28",
                                                                 "1100 80 3c 00", "3840 END" }));
}

TEST (Quantizer, QuantisesWhatTheLoopGives)
{
    // The path of a clip start: the loop's sequence, placed at absolute ticks, quantised.
    juce::ValueTree loopNode (ModelIds::MIDI_MESSAGE_LOOP);
    loopNode.setProperty (ModelIds::startTicks, 0.0, nullptr);
    loopNode.setProperty (ModelIds::endTicks, 3840.0, nullptr);
    loopNode.setProperty (ModelIds::syncTicks, 1000.0, nullptr);
    loopNode.appendChild (ModelDefaults::createMidiMessage (juce::MidiMessage::noteOn (8, 60, (juce::uint8) 100).withTimeStamp (1950.0)), nullptr);
    loopNode.appendChild (ModelDefaults::createMidiMessage (juce::MidiMessage::channelPressureChange (8, 40).withTimeStamp (2000.0)), nullptr);
    loopNode.appendChild (ModelDefaults::createMidiMessage (juce::MidiMessage::noteOff (8, 60, (juce::uint8) 0).withTimeStamp (2100.0)), nullptr);

    const MidiMessageLoop loop (loopNode);
    const Quantizer quantizer (grid (quarter).node());
    const TimeSig timeSig (timeSigNode (4, 4));

    auto sequence = loop.toSequence();
    sequence.addTimeToMessages (7680.0);
    quantizer.quantise (sequence, timeSig);

    EXPECT_EQ (describe (sequence), (std::vector<std::string> { "7680 START", "8680 SYNC", "9640 97 3c 64", "9690 d7 28",
                                                                 "9790 87 3c 00", "11520 END" }));
}

namespace
{
// Per key, the note-ons and note-offs of a quantised loop in sequence order must alternate,
// read round the loop (a note may start near the end and end near the start of the next
// pass), with as many note-offs as note-ons, and all of them where the loop plays them: from
// its start, note-offs up to its end, note-ons before it. Returns what is wrong, or nothing.
std::string checkOneNoteOffPerNoteOn (const juce::MidiMessageSequence& sequence, double loopStart = -1.0e300, double loopEnd = 1.0e300)
{
    std::map<std::pair<int, int>, std::vector<bool>> keys;
    double previous = -1.0e300;
    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        if (m.getTimeStamp() < previous)
            return "out of time order at " + describe (m);
        previous = m.getTimeStamp();
        if (m.isNoteOnOrOff())
            keys[{ m.getChannel(), m.getNoteNumber() }].push_back (m.isNoteOn());
        if (m.isNoteOnOrOff() && (m.getTimeStamp() < loopStart || m.getTimeStamp() > loopEnd || (m.isNoteOn() && m.getTimeStamp() == loopEnd)))
            return "never played: " + describe (m);
    }

    for (const auto& [key, events] : keys)
    {
        const auto ons = std::count (events.begin(), events.end(), true);
        if (ons * 2 != (long) events.size())
            return "note " + std::to_string (key.second) + ": " + std::to_string (ons) + " note-ons, "
                   + std::to_string (events.size() - (size_t) ons) + " note-offs";
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == events[(i + 1) % events.size()])
                return "note " + std::to_string (key.second) + ": two " + (events[i] ? "note-ons" : "note-offs") + " in a row";
    }
    return {};
}

std::string sequenceText (const juce::MidiMessageSequence& sequence)
{
    std::string result;
    for (const auto& line : describe (sequence))
        result += "  " + line + "\n";
    return result;
}
} // namespace

// A note of a key pulled round from before the loop start lands near the end, where another
// note of the same key may sound: the earlier one ends where the later starts, and neither
// keeps a note-off that would cut the other short.
TEST (Quantizer, OverlappingStrikesOfOneKeyKeepOneNoteOffEach)
{
    const TimeSig timeSig (timeSigNode (4, 4));

    // The grid counts from 900: the note at 100 moves to -60 and re-enters at 3780, where the
    // note played at 3700 lies too; then one played at 3500 that sounds past 3780.
    {
        const Quantizer quantizer (grid (quarter).node());
        auto sequence = sequenceOf (0, 900, 3840, { noteOn (100, 60), noteOff (400, 60), noteOn (3700, 60), noteOff (3800, 60) });
        quantizer.quantise (sequence, timeSig);
        EXPECT_EQ (checkOneNoteOffPerNoteOn (sequence), "") << sequenceText (sequence);
    }
    {
        auto settings = grid (quarter);
        settings.start = false;
        settings.end = true;
        const Quantizer quantizer (settings.node());
        auto sequence = sequenceOf (0, 900, 3840, { noteOn (50, 60), noteOff (70, 60), noteOn (3500, 60), noteOff (3600, 60) });
        quantizer.quantise (sequence, timeSig);
        EXPECT_EQ (checkOneNoteOffPerNoteOn (sequence), "") << sequenceText (sequence);
    }

    // Loops as the recorder leaves them (each note-on closed, strikes of a key overlapping),
    // quantised with every grid and setting, in several time signatures, with sync points
    // inside the loop and (as a reference clip can set them) before or after it.
    juce::Random random (4242);
    const int signatures[][2] = { { 4, 4 }, { 3, 4 }, { 7, 8 }, { 6, 8 }, { 5, 4 } };
    for (int run = 0; run < 6000; ++run)
    {
        const double lengths[] = { 960.0, 1920.0, 2880.0, 3840.0, 7680.0 };
        const double length = lengths[random.nextInt (5)];
        const auto& signature = signatures[random.nextInt (5)];
        const TimeSig runTimeSig (timeSigNode (signature[0], signature[1]));
        const double syncPlaces[] = { 0.0, std::floor (random.nextDouble() * length), length + std::floor (random.nextDouble() * 2 * length),
                                      -std::floor (random.nextDouble() * length) };
        const double sync = syncPlaces[random.nextInt (4)];

        std::vector<Event> events;
        for (int i = 0, n = 1 + random.nextInt (6); i < n; ++i)
        {
            const int note = 60 + random.nextInt (2);
            const double on = std::floor (random.nextDouble() * length);
            const double off = random.nextInt (4) == 0 ? length : on + std::floor (random.nextDouble() * (length - on));
            events.push_back (noteOn (on, note));
            events.push_back (noteOff (off, note));
            if (random.nextBool())
                events.push_back (pressure (on + (off - on) / 2, 10));
        }
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.time < b.time; });

        Settings settings;
        settings.quantization = random.nextInt (12);
        settings.start = random.nextBool();
        settings.end = random.nextBool();
        settings.expression = random.nextBool();
        settings.amount = random.nextInt (3) == 0 ? 50 + random.nextInt (51) : 100;
        const Quantizer quantizer (settings.node());

        auto sequence = sequenceOf (0, sync, length, events);
        const auto input = sequenceText (sequence);
        quantizer.quantise (sequence, runTimeSig);

        const auto fault = checkOneNoteOffPerNoteOn (sequence, 0.0, length);
        ASSERT_EQ (fault, "") << "run " << run << ", grid " << settings.quantization << " start " << settings.start << " end "
                              << settings.end << " amount " << settings.amount << "\ninput:\n" << input << "output:\n" << sequenceText (sequence);
    }
}

// Takes as a musician makes them with a short loop and a coarse grid: grids longer than the
// loop, notes held to the loop's end or struck on it, sync points after the loop's end, and
// tuplets. What must hold whatever the rules move: every note event lies where the loop
// plays it, each key's note-ons and note-offs alternate round the loop (no double attack, one
// note-off per note-on), nothing at the loop's end comes after its end marker, and a key struck
// once sounds where and as long as the rules say, until its next strike (a loop later) at most.
TEST (Quantizer, CoarseGridsAndTakesStoppedAtTheLoopEndKeepEveryNoteWholeInTheLoop)
{
    juce::Random random (2929);
    const int signatures[][2] = { { 4, 4 }, { 3, 4 }, { 7, 8 }, { 12, 8 }, { 5, 4 }, { 2, 2 }, { 6, 16 } };
    const Tuplets tupletChoices[] = { {}, { 3, 2, 2 }, { 2, 5, 3 }, { 2, 3, 2 }, { 5, 2, 7 } };
    const double lengths[] = { 480.0, 960.0, 1920.0, 2880.0, 3500.0, 3840.0 };

    for (int run = 0; run < 20000; ++run)
    {
        const double length = lengths[random.nextInt (6)];
        const auto& signature = signatures[random.nextInt (7)];
        const TimeSig timeSig (timeSigNode (signature[0], signature[1], tupletChoices[random.nextInt (5)]));

        // Mostly after the loop's end, as a longer reference clip sets them.
        const double syncPlaces[] = { length + std::floor (random.nextDouble() * 3 * length), length,
                                      std::floor (random.nextDouble() * length), 0.0 };
        const double sync = syncPlaces[random.nextInt (3) == 0 ? random.nextInt (4) : 0];

        // Half ticks, as a take at 44.1 kHz leaves them; held to the loop end or struck on it.
        auto time = [&] { return std::floor (random.nextDouble() * length * 2.0) / 2.0; };
        std::vector<Event> events;
        std::map<int, int> strikes;
        for (int i = 0, n = 1 + random.nextInt (5); i < n; ++i)
        {
            const int key = 60 + random.nextInt (3);
            const int channel = 1 + random.nextInt (2);
            const auto kind = random.nextInt (4);
            const double on = kind == 0 ? length : time();
            const double off = kind == 0 || kind == 1 ? length : on + std::floor (random.nextDouble() * (length - on) * 2.0) / 2.0;
            events.push_back (noteOn (on, key, channel));
            if (random.nextBool())
                events.push_back (pressure (on + (off - on) / 2, 10, channel));
            events.push_back (noteOff (off, key, channel));
            ++strikes[channel * 128 + key];
        }
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.time < b.time; });

        Settings settings;
        settings.quantization = random.nextInt (3) == 0 ? random.nextInt (12) : 1 + random.nextInt (6);
        settings.start = random.nextBool();
        settings.end = random.nextBool();
        settings.expression = random.nextBool();
        settings.amount = 1 + random.nextInt (100);
        const Quantizer quantizer (settings.node());

        auto sequence = sequenceOf (0, sync, length, events);
        // The input's last event, in the sync point's frame: the loop's end marker, or the sync
        // point itself when it lies after the loop.
        const double endTime = sequence.getEventTime (sequence.getNumEvents() - 1) - sync;
        const auto input = sequenceText (sequence);
        quantizer.quantise (sequence, timeSig);

        std::string fault = checkOneNoteOffPerNoteOn (sequence, 0.0, length);

        int endMarkerIndex = -1;
        std::map<int, std::vector<std::pair<double, int>>> noteOns, noteOffs; // key: (time, index)
        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            const auto& m = sequence.getEventPointer (i)->message;
            if (m.isTextMetaEvent() && m.getTextFromTextMetaEvent() == "END")
                endMarkerIndex = i;
            else if (m.isNoteOnOrOff() && endMarkerIndex >= 0 && m.getTimeStamp() == length && fault.empty())
                fault = "after the end marker: " + describe (m);
            if (m.isNoteOnOrOff())
                (m.isNoteOn() ? noteOns : noteOffs)[m.getChannel() * 128 + m.getNoteNumber()].push_back ({ m.getTimeStamp(), i });
        }

        for (const auto& [key, ons] : noteOns)
            for (size_t a = 0; a < ons.size() && fault.empty(); ++a)
                for (size_t b = a + 1; b < ons.size(); ++b)
                    if (std::abs (ons[a].first - ons[b].first) < 1.0e-3 || length - std::abs (ons[a].first - ons[b].first) < 1.0e-3)
                        fault = "double attack of " + std::to_string (key % 128) + " at " + std::to_string (ons[b].first);

        // A key struck once: where and how long the rules put it.
        const auto nearest = [&] (double t) { return MusicalTime::quantiseNearest (settings.quantization, t, timeSig, settings.amount); };
        for (const auto& e : events)
        {
            const bool isOn = (e.byte1 & 0xf0) == 0x90;
            const int key = (e.byte1 & 0x0f) * 128 + 128 + e.byte2;
            if (! fault.empty() || ! isOn || strikes[key] != 1 || noteOns[key].size() != 1 || noteOffs[key].size() != 1)
                continue;

            double recordedEnd = 0.0;
            for (const auto& f : events)
                if ((f.byte1 & 0xf0) == 0x80 && f.byte1 - 0x80 == e.byte1 - 0x90 && f.byte2 == e.byte2)
                    recordedEnd = f.time;

            const double l = e.time - sync, q = recordedEnd - sync;
            const double g = settings.start ? nearest (l) : l;
            const double raw = g + sync;
            const bool moved = ! (0.0 <= raw && raw < length);
            double h = q;
            if (settings.end)
                h = nearest (q);
            else if (settings.start)
                h = moved && raw >= length ? q + (g - l) : std::min (endTime, q + (g - l));

            // An end that the grid moved before its start comes round with the next pass. One
            // past the loop's end: the note moved round sounds on into the next pass, until its
            // next strike at most; one that stays ends with the loop.
            const auto roundTheLoop = [length] (double t) { return t - std::floor (t / length) * length; };
            const double start = roundTheLoop (raw);
            const double lasts = moved ? h - g : std::min (h + sync, length) - raw;
            const double sounds = lasts >= 0.0 ? std::min (lasts, length) : roundTheLoop (lasts);

            const auto [onTime, onIndex] = noteOns[key][0];
            const auto [offTime, offIndex] = noteOffs[key][0];
            double heard = offTime - onTime;
            if (heard < 0.0 || (heard == 0.0 && offIndex < onIndex))
                heard += length;

            const auto apart = [&] (double a, double b) { return std::min (std::abs (a - b), length - std::abs (a - b)) > 1.0e-6; };
            if (apart (onTime, start) || std::abs (heard - sounds) > 1.0e-6)
                fault = "note " + std::to_string (e.byte2) + " at " + std::to_string (onTime) + " for " + std::to_string (heard)
                        + ", the rules give " + std::to_string (start) + " for " + std::to_string (sounds);
        }

        ASSERT_EQ (fault, "") << "run " << run << ", grid " << settings.quantization << " (" << MusicalTime::gridLengthTicks (settings.quantization, timeSig)
                              << " ticks) start " << settings.start << " end " << settings.end << " amount " << settings.amount << " sync " << sync
                              << "\ninput:\n" << input << "output:\n" << sequenceText (sequence);
    }
}
