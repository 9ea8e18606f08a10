// SPDX-License-Identifier: GPL-3.0-or-later
// A finished take plays on from its loop end exactly as its clip plays when the clip list
// launches it in phase, sample for sample, however many blocks (or loops) later the message
// thread hands the clip over: fixed lengths and takes stopped by hand, several time
// signatures, quantised and not, at block sizes that divide nothing evenly.
#include "EngineTestSupport.h"

#include "engine/Recorder.h"
#include "model/MusicalTime.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace TakePhase
{
using namespace EngineTest;

// What the track's instrument received on the take's channel (1 as played, 8 as stored).
struct Received
{
    long long sample; // from the transport's start
    std::vector<juce::uint8> bytes;

    bool operator== (const Received& o) const { return sample == o.sample && bytes == o.bytes; }
};

std::string text (const std::vector<Received>& list)
{
    std::ostringstream out;
    for (const auto& r : list)
    {
        out << "  " << r.sample << ":";
        for (auto b : r.bytes)
            out << " " << std::hex << (int) b << std::dec;
        out << "\n";
    }
    return out.str();
}

struct TakeCase
{
    const char* what;
    int numerator, denominator;
    int stopMode;          // 0 fixed length, 1 by hand
    int lengthGrid;        // fixed length: 4 one bar, 3 two bars, 2 four bars
    double stopAfterBars;  // by hand: where record turns off, in bars from the take's start
    int quantization;      // the track list's grid for new clips
    double rate = sampleRate;
    bool reference = false; // a clip longer than a bar plays when the take starts
};

// A project of one probe track, run block by block from the transport's start.
struct Engine
{
    Engine (const TakeCase& c, int blockSamples)
        : blockSize (blockSamples)
    {
        project.prepare (c.rate, blockSize);
        project.trackTree (0).setProperty (ModelIds::arm, true, nullptr);
        auto timeSig = playheadTree().getChildWithName (ModelIds::TIME_SIG);
        timeSig.setProperty (ModelIds::numerator, c.numerator, nullptr);
        timeSig.setProperty (ModelIds::denominator, c.denominator, nullptr);
        project.trackListTree().setProperty (ModelIds::quantization, c.quantization, nullptr);
        auto recorder = project.trackTree (0).getChildWithName (ModelIds::RECORDER);
        recorder.setProperty (ModelIds::stopMode, c.stopMode, nullptr);
        recorder.setProperty (ModelIds::lenghtQuantization, c.lengthGrid, nullptr);
        probe = probeOf (project.trackTree (0));
    }

    juce::ValueTree playheadTree() const { return project.root.getChildWithName (ModelIds::PLAYHEAD); }
    juce::ValueTree clipListTree() const { return project.trackTree (0).getChildWithName (ModelIds::CLIP_LIST); }
    Recorder& recorder() const { return project.track (0).getRecorder(); }
    ClipList& clipList() const { return project.track (0).getClipList(); }
    const MusicalTime::Tempo& tempo() const { return project.playhead.getTempo(); }
    long long sampleOf (double tick) const { return (long long) std::llround (MusicalTime::ticksToSamples (tick, tempo())); }
    double windowStart() const { return project.playhead.getWindowStart(); }

    void set (const juce::Identifier& property, bool on)
    {
        AudioPropertyWrapperFlusher::flushNow();
        playheadTree().setProperty (property, on, nullptr);
    }

    // One block; the live events that fall into it are played at their samples.
    void block()
    {
        const auto first = sampleOf (windowStart());
        juce::MidiBuffer live;
        while (nextLive < liveEvents.size() && liveEvents[nextLive].first < first + blockSize)
        {
            const auto& [at, message] = liveEvents[nextLive++];
            live.addEvent (message, (int) std::max (0LL, at - first));
        }

        project.render (live, blockSize);
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer out;
        project.playhead.processBlock (audio, out);

        for (const auto& r : probe->lastBlock())
            if (r.message.getChannel() == 8)
                received.push_back ({ first + r.samplePosition,
                                      std::vector<juce::uint8> (r.message.getRawData(), r.message.getRawData() + r.message.getRawDataSize()) });
        probe->blocks.clear();
    }

    void runUntil (double tick)
    {
        for (int guard = 0; guard < 1000000 && windowStart() < tick; ++guard)
            block();
    }

    Project project { makeRoot ({ probeTrack() }) };
    int blockSize;
    ProbePlugin* probe = nullptr;
    std::vector<std::pair<long long, juce::MidiMessage>> liveEvents;
    size_t nextLive = 0;
    std::vector<Received> received;
};

// What the take played and where it lay.
struct Take
{
    juce::ValueTree clip;
    double endTick = 0.0, loopEnd = 0.0, loopLength = 0.0;
    double lateUntil = -1.0; // the first tick of the block where a take cut back began to play
    bool tookReference = false;
    double expectedLength = 0.0;
    std::vector<Received> received;
};

double barOf (const TakeCase& c) { return 4.0 * 960.0 / c.denominator * c.numerator; }

// Records the case's notes, lets the message thread hand the clip over `delay` blocks after
// the take ended, and plays on until three repeats have passed.
Take record (const TakeCase& c, int blockSamples, int delay)
{
    Engine engine (c, blockSamples);
    Take take;
    if (engine.probe == nullptr)
    {
        ADD_FAILURE() << "no probe";
        return take;
    }

    const double bar = barOf (c);
    const double beat = bar / c.numerator;
    const double length = c.stopMode == 1 ? (c.stopAfterBars < 1.5 ? bar : 2 * bar) : c.lengthGrid == 4 ? bar : c.lengthGrid == 3 ? 2 * bar : 4 * bar;
    take.expectedLength = length;
    // Off every block edge, and just before a sixteenth of the song's bars, so that the loop
    // ends just before one: a note shortly before the loop's end is pushed onto that grid
    // point by the sixteenth grid and starts the next pass.
    const double start = bar + 230.3;
    struct Note
    {
        double on, off;
        int key;
    };
    std::vector<Note> notes { { 0.0, 100.0, 60 }, { 250.0, 450.0, 62 }, { beat + 130.0, beat + 170.0, 67 } };
    std::vector<std::pair<double, juce::MidiMessage>> expression {
        { 50.0, juce::MidiMessage::channelPressureChange (1, 70) },
        { 300.0, juce::MidiMessage::pitchWheel (1, 12000) },
        { 440.0, juce::MidiMessage::pitchWheel (1, 8192) },
    };
    if (length == bar)
    {
        notes.push_back ({ bar - 50.0, bar - 10.0, 64 });
        expression.push_back ({ bar - 30.0, juce::MidiMessage::channelPressureChange (1, 20) });
    }
    else
    {
        notes.push_back ({ bar - 30.0, bar + 120.0, 71 });
        expression.push_back ({ bar + 60.0, juce::MidiMessage::channelPressureChange (1, 30) });
        if (c.stopMode == 0)
        {
            notes.push_back ({ length - 50.0, length - 10.0, 65 });
            notes.push_back ({ length - 400.0, length - 200.0, 69 });
            expression.push_back ({ length - 30.0, juce::MidiMessage::channelPressureChange (1, 90) });
        }
        else
        {
            notes.push_back ({ 1.5 * bar, 1.5 * bar + 100.0, 72 });
        }
    }

    for (const auto& n : notes)
    {
        engine.liveEvents.push_back ({ engine.sampleOf (start + n.on), juce::MidiMessage::noteOn (1, n.key, (juce::uint8) 100) });
        engine.liveEvents.push_back ({ engine.sampleOf (start + n.off), juce::MidiMessage::noteOff (1, n.key) });
    }
    for (const auto& [at, message] : expression)
        engine.liveEvents.push_back ({ engine.sampleOf (start + at), message });
    std::stable_sort (engine.liveEvents.begin(), engine.liveEvents.end(), [] (const auto& x, const auto& y) { return x.first < y.first; });

    if (c.reference)
    {
        // Two bars on a channel of its own, launched: it plays from the transport's start,
        // and the take's first note takes its phase.
        juce::MidiMessageSequence sequence;
        sequence.addEvent (juce::MidiMessage::noteOn (15, 40, (juce::uint8) 100), 0.0);
        sequence.addEvent (juce::MidiMessage::noteOff (15, 40), 100.0);
        auto reference = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (sequence, 2 * bar, 700.0),
                                                    engine.playheadTree().getChildWithName (ModelIds::TIME_SIG), 0);
        engine.clipListTree().appendChild (reference, nullptr);
        reference.setProperty (ModelIds::launch, true, nullptr);
        engine.block();
    }

    engine.set (ModelIds::record, true);
    engine.block();
    engine.runUntil (start + 10.0);
    if (c.stopMode == 1)
    {
        engine.runUntil (start + c.stopAfterBars * bar);
        engine.set (ModelIds::record, false);
    }

    double takeStart = engine.recorder().getStartTick();
    for (int guard = 0; guard < 1000000 && engine.recorder().isBusy(); ++guard)
    {
        takeStart = engine.recorder().getStartTick();
        take.endTick = engine.recorder().getEndTick();
        take.lateUntil = engine.windowStart();
        engine.block();
    }
    if (! engine.recorder().hasRecordedClip())
    {
        ADD_FAILURE() << "the take made no clip";
        return take;
    }

    for (int i = 0; i < delay; ++i)
        engine.block();
    if (! TestSupport::pumpUntil ([&] { return ! engine.recorder().hasRecordedClip(); }))
        ADD_FAILURE() << "the take was not handed over";

    take.clip = engine.clipListTree().getChild (engine.clipListTree().getNumChildren() - 1);
    take.loopLength = take.clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[ModelIds::endTicks];
    take.loopEnd = takeStart + take.loopLength;
    // Without a reference the bar line before the start (in its first half) is the sync point.
    take.tookReference = (double) take.clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[ModelIds::syncTicks]
                         != take.loopLength - std::fmod (takeStart, bar);
    // Only a take that ends after its loop end plays anything late.
    if (take.endTick <= take.loopEnd)
        take.lateUntil = -1.0;

    engine.runUntil (take.loopEnd + 3 * take.loopLength + 10.0);
    take.received = engine.received;
    return take;
}

// The same clip, launched in phase from the clip list's queue at the tick where the take
// began to play (its end, or its loop end when it ended after it).
std::vector<Received> launchInPhase (const TakeCase& c, int blockSamples, const Take& take)
{
    Engine engine (c, blockSamples);
    auto copy = take.clip.createCopy();
    copy.setProperty (ModelIds::launch, false, nullptr);
    copy.setProperty (ModelIds::play, false, nullptr);
    engine.clipListTree().appendChild (copy, nullptr);

    engine.set (ModelIds::play, true);
    engine.block();

    ClipEvent launch;
    launch.type = ClipEvent::Type::recordEnd;
    launch.tick = std::min (take.endTick, take.loopEnd);
    launch.target = engine.clipList().getClip (engine.clipList().getNumClips() - 1);
    launch.loopEnd = take.loopEnd;
    EXPECT_TRUE (engine.clipList().addEvent (launch));

    engine.runUntil (take.loopEnd + 3 * take.loopLength + 10.0);
    return engine.received;
}

std::vector<Received> between (const std::vector<Received>& list, long long from, long long to)
{
    std::vector<Received> result;
    for (const auto& r : list)
        if (from <= r.sample && r.sample < to)
            result.push_back (r);
    return result;
}

// Per key: note-ons and note-offs alternate, starting with a note-on.
std::string noteBalance (const std::vector<Received>& list)
{
    std::map<int, int> sounding;
    for (const auto& r : list)
    {
        const auto message = juce::MidiMessage (r.bytes.data(), (int) r.bytes.size());
        if (message.isNoteOn() && sounding[message.getNoteNumber()]++ != 0)
            return "key " + std::to_string (message.getNoteNumber()) + " struck while it sounds at " + std::to_string (r.sample);
        if (message.isNoteOff() && --sounding[message.getNoteNumber()] != 0)
            return "key " + std::to_string (message.getNoteNumber()) + " ended while silent at " + std::to_string (r.sample);
    }
    return {};
}

const TakeCase cases[] = {
    { "one bar, 4/4, unquantised", 4, 4, 0, 4, 0.0, 0 },
    { "one bar, 4/4, sixteenths", 4, 4, 0, 4, 0.0, 10 },
    { "two bars, 3/4, eighths", 3, 4, 0, 3, 0.0, 9 },
    { "four bars, 7/8, sixteenths", 7, 8, 0, 2, 0.0, 10 },
    { "two bars, 6/8, by the bar", 6, 8, 0, 3, 0.0, 4 },
    { "by hand, rounded up to two bars, 4/4, sixteenths", 4, 4, 1, 4, 1.7, 10 },
    { "by hand, cut back to one bar, 4/4, sixteenths", 4, 4, 1, 4, 1.2, 10 },
    { "by hand, cut back to one bar, 7/8, unquantised", 7, 8, 1, 4, 1.3, 0 },
    { "one bar, 4/4, sixteenths, at 44.1 kHz", 4, 4, 0, 4, 0.0, 10, 44100.0 },
    { "two bars, 4/4, sixteenths, in the phase of a reference clip", 4, 4, 0, 3, 0.0, 10, sampleRate, true },
};

// The case's words, each capitalised, as the test's name.
std::string caseName (const testing::TestParamInfo<TakeCase>& info)
{
    std::string name;
    bool capital = true;
    for (const char* p = info.param.what; *p != 0; ++p)
    {
        const auto ch = (unsigned char) *p;
        if (std::isalnum (ch) == 0)
        {
            capital = true;
            continue;
        }
        name += capital ? (char) std::toupper (ch) : (char) ch;
        capital = false;
    }
    return name;
}

void PrintTo (const TakeCase& c, std::ostream* out)
{
    *out << c.what;
}
} // namespace TakePhase

// One test per case: together they take minutes under the sanitizer on loaded cores, which one
// test's timeout would barely hold.
class TakeInPhaseOfEachCase : public testing::TestWithParam<TakePhase::TakeCase>
{
};

INSTANTIATE_TEST_SUITE_P (Cases, TakeInPhaseOfEachCase, testing::ValuesIn (TakePhase::cases), TakePhase::caseName);

TEST_P (TakeInPhaseOfEachCase, PlaysOnFromItsLoopEndAsItsClipLaunchedInPhaseWhateverTheHandOverDelay)
{
    using namespace TakePhase;
    const auto& c = GetParam();
    for (const int blockSamples : { 37, 256, 333, 1021, 2047 })
    {
        std::vector<Received> reference;
        double loopSamples = 0.0;
        for (const int delay : { 0, 1, 3, 40, -1 })
        {
            // -1: more than two loops.
            const int blocks = delay >= 0 ? delay : (int) std::ceil (2.2 * loopSamples / blockSamples);
            SCOPED_TRACE (testing::Message() << c.what << ", blocks of " << blockSamples << ", handed over " << blocks << " blocks late");

            const auto take = record (c, blockSamples, blocks);
            if (! take.clip.isValid())
                continue;
            EXPECT_EQ (take.tookReference, c.reference);
            ASSERT_EQ (take.loopLength, take.expectedLength);
            // A take cut back ends after its loop end; the others at or before it.
            EXPECT_EQ (take.lateUntil >= 0.0, c.stopMode == 1 && c.stopAfterBars < 1.5);
            Engine timing (c, blockSamples);
            if (reference.empty())
            {
                reference = launchInPhase (c, blockSamples, take);
                loopSamples = (double) timing.sampleOf (take.loopLength);
            }

            const auto begin = timing.sampleOf (std::min (take.endTick, take.loopEnd));
            const auto end = timing.sampleOf (take.loopEnd + 3 * take.loopLength);
            const auto heard = between (take.received, begin, end);
            const auto expected = between (reference, begin, end);
            ASSERT_FALSE (expected.empty());

            if (take.lateUntil < 0.0)
            {
                ASSERT_EQ (heard, expected) << "heard:\n" << text (heard) << "expected:\n" << text (expected);
            }
            else
            {
                // Cut back: the stop came after the loop end, so what fell due before the
                // block of the stop comes at its first sample, each note still sounding
                // struck once; from there on all is on its own sample.
                const auto late = timing.sampleOf (take.lateUntil);
                ASSERT_EQ (between (heard, late + 1, end), between (expected, late + 1, end))
                    << "heard:\n" << text (heard) << "expected:\n" << text (expected);
                for (const auto& r : between (heard, late, late + 1))
                {
                    const auto earlier = between (expected, begin, late + 1);
                    EXPECT_NE (std::find_if (earlier.begin(), earlier.end(), [&] (const Received& e) { return e.bytes == r.bytes; }),
                               earlier.end())
                        << "played late, but not due: " << text (std::vector<Received> { r });
                }
            }
            EXPECT_EQ (noteBalance (between (take.received, 0, end)), "") << text (take.received);
        }
    }
}

// The audio thread's room holds the largest take the recorder keeps, also when every note of
// it is still held at the end; a take whose quantised expression would outgrow the room is
// refused rather than allocated for (its clip then starts when it comes).
TEST (TakeInPhase, RoomHoldsTheRecordersLargestTake)
{
    using namespace TakePhase;
    Project project { makeRoot ({ probeTrack() }) };
    project.prepare();
    const TimeSig timeSig (ModelDefaults::createTimeSig());
    TakePlayback playback (project.playhead);
    playback.prepare();

    const auto take = [&] (std::vector<TakeEvent>& events) {
        TakeEnd end;
        end.events = events.data();
        end.numEvents = (int) events.size();
        end.loopLength = 7680.0;
        end.syncOffset = 7000.0;
        end.loopEnd = 8000.0;
        end.endTick = 8000.0;
        end.quantizer = { 10, true, false, true, 100 };
        end.timeSig = &timeSig;
        end.serial = 1;
        return end;
    };

    // Every captured event a note-on still held at the end: each gets its note-off.
    std::vector<TakeEvent> held;
    for (int i = 0; i < Recorder::maxEvents; ++i)
        held.push_back ({ i * 7680.0 / Recorder::maxEvents, { (juce::uint8) (0x90 | (i / 128 % 16)), (juce::uint8) (i % 128), 100 }, 3 });
    for (int i = 0; i < Recorder::maxEvents; ++i)
        held.push_back ({ 7680.0, { (juce::uint8) (0x80 | (i / 128 % 16)), (juce::uint8) (i % 128), 0 }, 3 });
    const auto end = take (held);
    AllocationGuard::begin();
    const bool began = playback.begin (end);
    const auto counts = AllocationGuard::end();
    EXPECT_TRUE (began);
    EXPECT_EQ (playback.getState(), TakePlayback::State::playing);
    if (AllocationGuard::countsAllocations())
        EXPECT_EQ (counts.allocations, 0u);

    // A chord of 128 held notes under a stream of pressure: each pressure event is copied
    // once per note.
    std::vector<TakeEvent> pressed;
    for (int note = 0; note < 128; ++note)
        pressed.push_back ({ 0.0, { 0x97, (juce::uint8) note, 100 }, 3 });
    for (int i = 0; i < Recorder::maxEvents - 128; ++i)
        pressed.push_back ({ 1.0 + i * 0.4, { 0xd7, (juce::uint8) (i % 128), 0 }, 2 });
    for (int note = 0; note < 128; ++note)
        pressed.push_back ({ 7680.0, { 0x87, (juce::uint8) note, 0 }, 3 });
    EXPECT_FALSE (playback.begin (take (pressed)));
    EXPECT_EQ (playback.getState(), TakePlayback::State::none);
}
