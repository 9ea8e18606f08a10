// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers far beyond what the editor allows, as a damaged or crafted file may hold them: the
// engine's blocks still return promptly, whether or not loading brought them into range.
#include "EngineTestSupport.h"

#include "engine/ClipList.h"
#include "model/ProjectCheck.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

using namespace EngineTest;

namespace
{
// Extremes of int for the integer properties; the quiet NaN is for the double ones, where every
// ordered comparison with it is false.
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// A bar of 4/4 with notes on its first tick and half-way.
juce::ValueTree clipWithNotes()
{
    // Timestamps are ticks: two notes of 480 ticks each, at 0 and at 1920, which is half of the
    // 3840-tick loop length passed below.
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 1920.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 64), 2400.0);
    // The loop spans 0.0 to 3840.0 ticks, and the clip takes the default time signature.
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0), ModelDefaults::createTimeSig(), 10);
}

// Walks the whole subtree depth first, the node itself included, so every node of the type gets
// the value wherever it sits; no undo manager is involved.
void setEverywhere (juce::ValueTree node, const juce::Identifier& type, const juce::Identifier& property, const juce::var& value)
{
    if (node.hasType (type))
        node.setProperty (property, value, nullptr);
    for (int i = 0; i < node.getNumChildren(); ++i)
        setEverywhere (node.getChild (i), type, property, value);
}

// One property to overwrite on every node of one type. The second pair stays an invalid Identifier
// when a row gives only three values, and secondsToRun checks that with isValid().
struct Extreme
{
    juce::Identifier type, property;
    juce::var value;
    // Set too, for the combinations that only hang together.
    juce::Identifier otherType {}, otherProperty {};
    juce::var otherValue {};
};

// A probe track with a clip that scene 0 launches and that follows itself; the values are
// written once the engine is built, as a file's would be read by it; the transport starts,
// the clip and the scene are launched, and blocks run in the root processor's order.
double secondsToRun (const Extreme& e, bool bringIntoRange)
{
    // One probe track; its clip list receives the two-note clip, which is then that list's only
    // child.
    auto root = makeRoot ({ probeTrack() });
    auto clips = root.getChildWithName (ModelIds::TRACK_LIST).getChild (0).getChildWithName (ModelIds::CLIP_LIST);
    clips.appendChild (clipWithNotes(), nullptr);
    auto clip = clips.getChild (0);
    // The launch flag goes on the first entry of the clip's snap list, and it is set before the
    // engine is built.
    clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0).setProperty (ModelIds::launch, true, nullptr);
    auto scenes = root.getChildWithName (ModelIds::SCENE_LIST);
    scenes.appendChild (ModelDefaults::createScene(), nullptr);
    // Repeat 1 and target 0 make scene 0 lead back to scene 0.
    scenes.getChild (0).setProperty (ModelIds::followRepeat, 1, nullptr);
    scenes.getChild (0).setProperty (ModelIds::followTarget, 0, nullptr);

    // The engine is built and prepared for 512-sample blocks at 48 kHz before any extreme is
    // written, so the values land in a tree the engine already holds.
    Project project (root);
    project.prepare (48000.0, 512);

    // The second pair is written after the first, and bringIntoRange, when asked for, sees both;
    // without it the engine meets the raw numbers.
    setEverywhere (root, e.type, e.property, e.value);
    if (e.otherType.isValid())
        setEverywhere (root, e.otherType, e.otherProperty, e.otherValue);
    if (bringIntoRange)
        ProjectCheck::bringIntoRange (root);

    // Only the block loop is timed; building and preparing the project happen before the clock
    // starts.
    const auto began = std::chrono::steady_clock::now();
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    // Buffers are cleared every block so nothing carries over from the previous one, and the
    // playhead is told the block length first.
    auto block = [&] {
        audio.clear();
        midi.clear();
        project.playhead.beginBlock (audio.getNumSamples());
        project.sceneList.processBlock (audio, midi);
        project.trackList.processBlock (audio, midi);
        project.playhead.processBlock (audio, midi);
    };

    // The transport starts through the tree before the first block.
    root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
    // 300 blocks of 512 samples at 48000 Hz make 3.2 seconds of audio; the clip launches at block
    // 3 and the scene at block 60, about 0.64 seconds in.
    for (int i = 0; i < 300; ++i)
    {
        if (i == 3)
            clip.setProperty (ModelIds::launch, true, nullptr);
        if (i == 60)
            scenes.getChild (0).setProperty (ModelIds::launch, true, nullptr);
        block();
    }
    // Wall-clock seconds spent in the loop, measured with the monotonic steady clock.
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
}
} // namespace

TEST (ExtremeValues, BlocksReturnWhateverNumbersAFileHolds)
{
    using namespace ModelIds;
    // Each row names a node type, a property and the number stored in it; two rows carry a second
    // property as well.
    const Extreme cases[] = {
        { PLAYHEAD, bpm, intMax }, { PLAYHEAD, bpm, 100000 }, { PLAYHEAD, bpm, -5 }, { PLAYHEAD, bpm, 0 },
        { PLAYHEAD, ModelIds::sampleRate, 1e-300 }, { PLAYHEAD, ModelIds::sampleRate, 0.5 }, { PLAYHEAD, ModelIds::sampleRate, 1e300 },
        { PLAYHEAD, ModelIds::sampleRate, -48000.0 }, { PLAYHEAD, ModelIds::sampleRate, notANumber },
        { PLAYHEAD, ticks, 1e300 }, { PLAYHEAD, ticksFreerun, -1e300 },
        { TIME_SIG, numerator, intMax }, { TIME_SIG, numerator, 0 }, { TIME_SIG, numerator, intMin },
        { TIME_SIG, denominator, 3 }, { TIME_SIG, denominator, 0 }, { TIME_SIG, denominator, intMax }, { TIME_SIG, denominator, 1 << 30 },
        { TIME_SIG, halfNoteTup, intMax }, { TIME_SIG, quarterNoteTup, 0 }, { TIME_SIG, eighthNoteTup, 3 },
        { TIME_SIG, sixteenthNoteTup, intMin }, { TIME_SIG, thirtySecondNoteTup, 1 << 30 },
        { MIDI_MESSAGE_LOOP, endTicks, 1e300 }, { MIDI_MESSAGE_LOOP, endTicks, 1e18 }, { MIDI_MESSAGE_LOOP, endTicks, 1.0 },
        { MIDI_MESSAGE_LOOP, endTicks, 0.001 }, { MIDI_MESSAGE_LOOP, endTicks, -1e300 }, { MIDI_MESSAGE_LOOP, endTicks, notANumber },
        { MIDI_MESSAGE_LOOP, startTicks, 1e300 }, { MIDI_MESSAGE_LOOP, startTicks, -1e300 },
        { MIDI_MESSAGE_LOOP, syncTicks, 1e300 }, { MIDI_MESSAGE_LOOP, syncTicks, -1e300 }, { MIDI_MESSAGE_LOOP, syncTicks, 1e18 },
        { MIDI_MESSAGE, timestamp, 1e300 }, { MIDI_MESSAGE, timestamp, -1e18 },
        { CLIP, launchQuantization, intMax }, { CLIP, launchQuantization, -1 }, { CLIP, launchQuantization, 12 },
        { CLIP, startTicks, 1e300 }, { CLIP, syncTicks, -1e300 },
        { QUANTIZER, quantization, intMax }, { QUANTIZER, quantization, -7 }, { QUANTIZER, amount, intMax }, { QUANTIZER, amount, intMin },
        { SCENE, followRepeat, intMax }, { SCENE, followRepeat, -1 }, { SCENE, followTarget, intMax }, { SCENE, followTarget, intMin },
        { SCENE, launchQuantization, intMax }, { SCENE, followTicks, 1e300 },
        // A loop far beyond any song repeated as often as an int allows: the follow action's
        // tick must not overflow into the past.
        { MIDI_MESSAGE_LOOP, endTicks, 1e18, SCENE, followRepeat, intMax },
        // A scene that follows itself after every tick.
        { MIDI_MESSAGE_LOOP, endTicks, 1.0, PLAYHEAD, bpm, intMax },
        { RECORDER, startQuantization, intMax }, { RECORDER, lenghtQuantization, intMin }, { RECORDER, stopMode, intMax },
        { TRACK, mode, intMax }, { TRACK, gain, 1e300 }, { TRACK, pan, -1e300 }, { TRACK_LIST, gain, notANumber },
    };

    // Every case runs twice, first with the numbers as written and then after bringIntoRange, so
    // both ways into the engine are timed.
    for (const auto& e : cases)
        for (const bool loaded : { false, true })
        {
            // The trace names the value, any second value and the path taken, so a failure shows
            // which run was slow.
            SCOPED_TRACE (testing::Message() << e.type.toString() << " " << e.property.toString() << " " << e.value.toString()
                                             << (e.otherType.isValid() ? " with " + e.otherProperty.toString() + " " + e.otherValue.toString() : juce::String())
                                             << (loaded ? ", brought into range" : ", as the file holds it"));
            // Five seconds is generous next to the 3.2 seconds of audio: the bound fails runs that
            // stall far beyond normal, not runs that merely miss real time.
            EXPECT_LT (secondsToRun (e, loaded), 5.0);
        }
}

TEST (ExtremeValues, LoadingBringsEveryNumberTheEngineReadsIntoRange)
{
    using namespace ModelIds;
    // stored is written to every node of the type, and loaded is what each of those nodes must
    // hold after bringIntoRange.
    struct Row
    {
        juce::Identifier type, property;
        juce::var stored, loaded;
    };
    // In-range values stay as they are, as 120 bpm does; out-of-range ones move to a bound, such
    // as intMax bpm to 300 and -5 bpm to 1, and NaN becomes 0.0.
    const Row rows[] = {
        { PLAYHEAD, bpm, intMax, 300 }, { PLAYHEAD, bpm, -5, 1 }, { PLAYHEAD, bpm, 120, 120 },
        { PLAYHEAD, ModelIds::sampleRate, 1e-300, 0.0 }, { PLAYHEAD, ModelIds::sampleRate, 1e300, 0.0 }, { PLAYHEAD, ModelIds::sampleRate, 44100.0, 44100.0 },
        { PLAYHEAD, ticks, 1e300, MusicalTime::maxTicks }, { PLAYHEAD, ticksFreerun, notANumber, 0.0 },
        { TIME_SIG, numerator, intMax, 99 }, { TIME_SIG, numerator, 0, 1 }, { TIME_SIG, numerator, 7, 7 },
        { TIME_SIG, denominator, 3, 4 }, { TIME_SIG, denominator, 0, 4 }, { TIME_SIG, denominator, 8, 8 },
        { TIME_SIG, halfNoteTup, intMax, 64 }, { TIME_SIG, quarterNoteTup, 0, 1 }, { TIME_SIG, eighthNoteTup, 3, 3 },
        { MIDI_MESSAGE_LOOP, endTicks, 1e300, MusicalTime::maxTicks }, { MIDI_MESSAGE_LOOP, endTicks, notANumber, 0.0 },
        { MIDI_MESSAGE_LOOP, startTicks, -1e300, -MusicalTime::maxTicks }, { MIDI_MESSAGE_LOOP, syncTicks, 960.0, 960.0 },
        { MIDI_MESSAGE, timestamp, 1e300, MusicalTime::maxTicks }, { MIDI_MESSAGE, byte2, intMax, 255 },
        { CLIP, launchQuantization, intMax, 11 }, { CLIP, launchQuantization, -1, 0 },
        { QUANTIZER, quantization, 12, 11 }, { QUANTIZER, amount, intMin, 0 }, { QUANTIZER, amount, 150, 100 },
        { SCENE, followRepeat, intMax, MusicalTime::maxFollowRepeat }, { SCENE, followRepeat, -1, 0 },
        { SCENE, followTarget, intMax, 10 }, { SCENE, followTarget, intMin, -1 }, { SCENE, followTarget, -1, -1 },
        { SCENE, launchQuantization, intMax, 11 },
        { RECORDER, startQuantization, intMax, 11 }, { RECORDER, stopMode, intMax, 1 }, { RECORDER, startMode, -3, 0 },
        { TRACK, mode, intMax, 1 }, { TRACK, gain, 1e300, 6.0 }, { TRACK, pan, -1e300, -1.0 }, { TRACK_LIST, gain, notANumber, 0.0 },
        { TRACK_LIST, quantization, intMax, 11 }, { MACRO, value, intMax, 100 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.type.toString() << " " << row.property.toString() << " " << row.stored.toString());
        // The same tree that secondsToRun builds, with a scene added so SCENE rows find a node,
        // but with no Project: bringIntoRange works on the tree alone.
        auto root = makeRoot ({ probeTrack() });
        auto clips = root.getChildWithName (ModelIds::TRACK_LIST).getChild (0).getChildWithName (ModelIds::CLIP_LIST);
        clips.appendChild (clipWithNotes(), nullptr);
        root.getChildWithName (ModelIds::SCENE_LIST).appendChild (ModelDefaults::createScene(), nullptr);

        setEverywhere (root, row.type, row.property, row.stored);
        ProjectCheck::bringIntoRange (root);

        int seen = 0;
        // A std::function rather than a plain lambda so that it can call itself; it visits the
        // root and every descendant.
        std::function<void (const juce::ValueTree&)> check = [&] (const juce::ValueTree& node) {
            if (node.hasType (row.type))
            {
                ++seen;
                // On a mismatch, the streamed value shows what bringIntoRange left behind.
                EXPECT_TRUE (node[row.property] == row.loaded) << node[row.property].toString();
            }
            for (const auto& child : node)
                check (child);
        };
        check (root);
        // Without this, a row whose type appears nowhere in the tree would pass without checking
        // anything.
        EXPECT_GT (seen, 0);
    }
}
