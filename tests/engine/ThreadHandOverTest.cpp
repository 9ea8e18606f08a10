// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-overs between the message thread and the audio thread, each driven from the test's
// message thread while a real audio thread runs the root chain (scene list, tracks, playhead)
// block after block: launch and stop events, the scene queue, clips and scenes coming and
// going (several removals within one block), and takes adopted as clips. Every test checks
// the outcome: the engine ends in the state the edits ask for, every removed object is let go
// (its node's reference count returns to the test's own), and no note is left sounding.
// Run under ThreadSanitizer by the test script.
#include "EngineTestSupport.h"

#include "engine/Launcher.h"
#include "engine/Scene.h"
#include "model/AudioPropertyWrapper.h"
#include "model/MusicalTime.h"

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <thread>

using namespace EngineTest;

namespace
{
constexpr int threadBlock = 256;

// One bar in 4/4 with two notes of its own.
juce::ValueTree makeNoteClip (int note)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (2, note, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (2, note), 480.0);
    notes.addEvent (juce::MidiMessage::noteOn (2, note + 1, (juce::uint8) 100), 1920.0);
    notes.addEvent (juce::MidiMessage::noteOff (2, note + 1), 3840.0);
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0);
}

// A project with an exclusive track ("Probe A", track 0) and an independent one ("Speedrum
// Lite", track 1), and an audio thread that runs its root chain until the rig ends.
struct AudioThreadRig
{
    AudioThreadRig()
    {
        project.prepare (sampleRate, threadBlock);
        // Takes keep their notes where they were played: quantised, two short notes of one
        // pitch could land on one grid point.
        project.trackListTree().setProperty (ModelIds::quantization, 0, nullptr);
        // Arming the first track disarms the other (a new track comes armed).
        AudioPropertyWrapperFlusher::flushNow();
        write (project.trackTree (0), ModelIds::arm, true);
        AudioPropertyWrapperFlusher::flushNow();
    }

    ~AudioThreadRig() { stopAudio(); }

    juce::ValueTree playheadTree() const { return project.root.getChildWithName (ModelIds::PLAYHEAD); }
    juce::ValueTree sceneListTree() const { return project.root.getChildWithName (ModelIds::SCENE_LIST); }
    juce::ValueTree clipListTree (int track) const { return project.trackTree (track).getChildWithName (ModelIds::CLIP_LIST); }
    ClipList& clipList (int track) const { return project.track (track).getClipList(); }

    // The thread plays a running device: its run is bracketed as the root processor's prepare
    // and release bracket a device's.
    void startAudio()
    {
        project.playhead.setDeviceRunning (true);
        audio = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, threadBlock);
            juce::MidiBuffer midi, out;
            midi.ensureSize (4096);
            out.ensureSize (4096);
            bool held = false;
            int n = 0;
            while (! quit.load())
            {
                buffer.clear();
                midi.clear();
                out.clear();
                // While asked to, the player strikes and releases one note, every few blocks.
                const bool play = liveNotes.load() && (++n % 4) == 0;
                if (play || (held && ! liveNotes.load()))
                {
                    midi.addEvent (held ? juce::MidiMessage::noteOff (1, 60) : juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), n % threadBlock);
                    held = ! held;
                }
                project.sceneList.processBlock (buffer, midi);
                project.trackList.processBlock (buffer, midi);
                project.playhead.processBlock (buffer, out);
                blocks.fetch_add (1);
            }
        });
    }

    void stopAudio()
    {
        if (! audio.joinable())
            return;
        quit = true;
        audio.join();
        project.playhead.setDeviceRunning (false);
    }

    // Waits for the audio thread (no timer is involved).
    void waitBlocks (int n)
    {
        const int target = blocks.load() + n;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

    // The message thread's share: the mirrors reach the tree, dropped clips and scenes are
    // deleted. Called as their timers would be.
    void messageThreadTimers()
    {
        AudioPropertyWrapperFlusher::flushNow();
        for (int t = 0; t < project.trackList.getNumTracks(); ++t)
            clipList (t).collectRetired();
        project.sceneList.collectRemovedScenes();
    }

    // Lets the queued events come due and the hand-overs complete.
    void settle()
    {
        waitBlocks (4);
        messageThreadTimers();
        waitBlocks (2);
        messageThreadTimers();
    }

    // Writes a property as the editor does, with the tree first brought up to date; true when
    // the write changed the value (only then does it reach the engine).
    static bool write (juce::ValueTree node, const juce::Identifier& property, bool value)
    {
        AudioPropertyWrapperFlusher::flushNow();
        if ((bool) node[property] == value)
            return false;
        node.setProperty (property, value, nullptr);
        return true;
    }

    // Removes up to `most` random children one after the other, with no block in between, and
    // keeps them in `removed`.
    static void removeSome (juce::ValueTree list, juce::Random& random, int most, std::vector<juce::ValueTree>& removed)
    {
        for (int n = random.nextInt (most + 1); n > 0 && list.getNumChildren() > 0; --n)
        {
            const int index = random.nextInt (list.getNumChildren());
            removed.push_back (list.getChild (index));
            list.removeChild (index, nullptr);
        }
    }

    // After the run: no note is left sounding, and once the message thread has done its share
    // no engine object holds a removed node any more.
    void expectRemovedLetGo (const std::vector<juce::ValueTree>& removed, const char* what)
    {
        expectNoNoteLeftSounding();
        messageThreadTimers();
        // The history keeps the nodes its steps wrote (the follow targets that scenes coming
        // and going moved); it is no engine object.
        project.undoManager.clearUndoHistory();
        ASSERT_GT (removed.size(), 50u);
        for (const auto& node : removed)
            EXPECT_EQ (node.getReferenceCount(), 1) << "a removed " << what << "'s object still holds its node";
    }

    void startTransport()
    {
        playheadTree().setProperty (ModelIds::play, true, nullptr);
        waitBlocks (3);
    }

    // Stops the transport and the audio thread; then no instrument may hold a note.
    void expectNoNoteLeftSounding()
    {
        playheadTree().setProperty (ModelIds::play, false, nullptr);
        waitBlocks (3);
        stopAudio();

        for (int t = 0; t < project.trackList.getNumTracks(); ++t)
        {
            auto* probe = probeOf (project.trackTree (t));
            ASSERT_NE (probe, nullptr);
            std::map<std::pair<int, int>, int> sounding;
            for (const auto& block : probe->blocks)
                for (const auto& received : block)
                    if (received.message.isNoteOnOrOff())
                    {
                        auto& count = sounding[{ received.message.getChannel(), received.message.getNoteNumber() }];
                        count = received.message.isNoteOn() ? count + 1 : 0;
                        EXPECT_LE (count, 1) << "track " << t << " channel " << received.message.getChannel() << " note " << received.message.getNoteNumber() << " struck twice";
                    }
            for (const auto& [note, count] : sounding)
                EXPECT_EQ (count, 0) << "track " << t << " channel " << note.first << " note " << note.second << " still sounds";
        }
    }

    Project project { makeRoot ({ probeTrack ("Probe A"), probeTrack ("Speedrum Lite") }) };
    std::thread audio;
    std::atomic<bool> quit { false };
    std::atomic<bool> liveNotes { false };
    std::atomic<int> blocks { 0 };
};

// Every node in the list has its engine object, in the same order.
void expectInStep (const ClipList& clips, const juce::ValueTree& clipListTree)
{
    ASSERT_EQ (clips.getNumClips(), clipListTree.getNumChildren());
    for (int i = 0; i < clips.getNumClips(); ++i)
        EXPECT_EQ (clips.getClip (i)->getTree(), clipListTree.getChild (i)) << "clip " << i;
}
} // namespace

// Launches and stops of both kinds of track, up to four within one block, arrive each with
// its cancellations as one step: the clips that play at the end are those that the launches
// and stops, taken in the order in which they were made, leave playing.
TEST (ThreadHandOver, LaunchAndStopEventsArriveWholeWhileBlocksRun)
{
    AudioThreadRig rig;
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 4; ++c)
            rig.clipListTree (t).appendChild (makeNoteClip (30 + 10 * t + 2 * c), nullptr);
    rig.startAudio();
    rig.startTransport();
    ASSERT_EQ (rig.project.track (0).getMode(), TrackMode::exclusiveClips);
    ASSERT_EQ (rig.project.track (1).getMode(), TrackMode::independentClips);

    std::optional<int> current;          // exclusive track
    std::array<bool, 4> independent {}; // independent track
    juce::Random random (11);

    for (int round = 0; round < 150; ++round)
    {
        std::array<bool, 4> launchedThisRound {};
        for (int n = 1 + random.nextInt (4); n > 0; --n)
        {
            const int t = random.nextInt (2);
            const int c = random.nextInt (4);
            const bool launch = random.nextInt (3) != 0;
            // A stop of a clip launched moments before on an exclusive track leaves the
            // clip that played before playing on, or not, depending on whether the launch
            // was dispatched in between: both are right, so the case is left out.
            if (t == 0 && ! launch && launchedThisRound[(size_t) c])
                continue;
            if (! AudioThreadRig::write (rig.clipListTree (t).getChild (c), ModelIds::launch, launch))
                continue;
            if (t == 0 && launch)
                launchedThisRound[(size_t) c] = true;

            if (t == 1)
                independent[(size_t) c] = launch;
            else if (launch)
                current = c;
            else if (current == c)
                current.reset();
        }

        rig.settle();
        for (int c = 0; c < 4; ++c)
        {
            SCOPED_TRACE (testing::Message() << "round " << round << " clip " << c);
            EXPECT_EQ (rig.clipList (0).getClip (c)->isPlaying(), current == c);
            EXPECT_EQ (rig.clipList (0).getClip (c)->isLaunched(), current == c);
            EXPECT_EQ (rig.clipList (1).getClip (c)->isPlaying(), independent[(size_t) c]);
        }
        if (testing::Test::HasFailure())
            break;
    }

    rig.expectNoNoteLeftSounding();
}

// Scene launches and stops, several within one block: the scene left launched is current and
// playing, and its snapshot decides which clips play.
TEST (ThreadHandOver, SceneQueueEndsOnTheLastLaunchWhileBlocksRun)
{
    AudioThreadRig rig;
    constexpr int numScenes = 3;
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < numScenes; ++c)
            rig.clipListTree (t).appendChild (makeNoteClip (30 + 10 * t + 2 * c), nullptr);
    for (int s = 0; s < numScenes; ++s)
        rig.sceneListTree().appendChild (ModelDefaults::createScene(), nullptr);

    // Scene s plays clip s of the exclusive track and clips s and s + 1 of the other.
    const auto inScene = [] (int track, int clip, int scene) { return clip == scene || (track == 1 && clip == (scene + 1) % numScenes); };
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < numScenes; ++c)
            for (int s = 0; s < numScenes; ++s)
                rig.clipListTree (t).getChild (c).getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (s).setProperty (ModelIds::launch, inScene (t, c, s), nullptr);

    rig.startAudio();
    rig.startTransport();

    std::optional<int> current;
    juce::Random random (12);
    for (int round = 0; round < 120; ++round)
    {
        std::array<bool, numScenes> launchedThisRound {};
        for (int n = 1 + random.nextInt (3); n > 0; --n)
        {
            const int s = random.nextInt (numScenes);
            const bool launch = random.nextInt (4) != 0;
            // As for clips on an exclusive track: whether the scene before plays on depends
            // on the timing.
            if (! launch && launchedThisRound[(size_t) s])
                continue;
            if (! AudioThreadRig::write (rig.sceneListTree().getChild (s), ModelIds::launch, launch))
                continue;
            launchedThisRound[(size_t) s] = launchedThisRound[(size_t) s] || launch;
            if (launch)
                current = s;
            else if (current == s)
                current.reset();
        }

        rig.settle();
        for (int s = 0; s < numScenes; ++s)
            EXPECT_EQ (rig.project.sceneList.getScene (s)->isPlaying(), current == s) << "round " << round << " scene " << s;
        if (current)
            for (int t = 0; t < 2; ++t)
                for (int c = 0; c < numScenes; ++c)
                    EXPECT_EQ (rig.clipList (t).getClip (c)->isPlaying(), inScene (t, c, *current))
                        << "round " << round << " track " << t << " clip " << c;
        if (testing::Test::HasFailure())
            break;
    }

    rig.expectNoNoteLeftSounding();
}

namespace
{
// Hears what a launcher would queue.
struct HeardLauncher : Launcher
{
    using Launcher::Launcher;
    void clearOtherRemoteLaunches() override {}
    void launchChanged (bool launched, double) override { heard.push_back (launched); }
    std::vector<bool> heard;
};
} // namespace

// The audio thread writes a launcher's mirror whenever it starts or stops the clip or scene,
// which may be while the message thread hears a launch or stop written to the node: what is
// queued is what was written, never what the audio thread wrote a moment later.
TEST (ThreadHandOver, ALaunchOrStopIsQueuedAsWrittenWhileTheAudioThreadWritesTheMirror)
{
    auto playheadTree = ModelDefaults::createPlayhead();
    Playhead playhead { playheadTree, nullptr, nullptr };
    juce::ValueTree node (ModelIds::SCENE);
    HeardLauncher launcher { node, playhead };

    std::atomic<bool> quit { false }, running { false };
    std::thread audio ([&] {
        running = true;
        for (bool value = false; ! quit.load(); value = ! value)
            launcher.setLaunch (value);
    });
    while (! running.load())
        std::this_thread::yield();

    // Write i is a launch when i is even: each one changes the value.
    const auto written = [] (size_t i) { return i % 2 == 0; };
    constexpr size_t numWrites = 200000;
    for (size_t i = 0; i < numWrites; ++i)
        node.setProperty (ModelIds::launch, written (i), nullptr);
    quit = true;
    audio.join();

    ASSERT_EQ (launcher.heard.size(), numWrites);
    int wrong = 0;
    for (size_t i = 0; i < numWrites; ++i)
        wrong += launcher.heard[i] != written (i) ? 1 : 0;
    EXPECT_EQ (wrong, 0) << "writes queued as their opposite";
}

// Clips are added, launched and removed while they play, up to three removals within one
// block: the engine's clips stay in step with CLIP_LIST, the clips left keep playing, and
// every removed clip object is deleted once the audio thread has let go of it.
TEST (ThreadHandOver, ClipsComeAndGoSeveralRemovalsInOneBlock)
{
    AudioThreadRig rig;
    rig.startAudio();
    rig.startTransport();

    std::vector<juce::ValueTree> removed;
    juce::Random random (13);
    int note = 20;

    for (int round = 0; round < 120; ++round)
    {
        const int t = random.nextInt (2);
        auto clips = rig.clipListTree (t);

        for (int n = random.nextInt (4); n > 0; --n)
        {
            clips.addChild (makeNoteClip (note), random.nextInt (clips.getNumChildren() + 1), nullptr);
            note = note >= 100 ? 20 : note + 2;
        }
        for (int n = random.nextInt (3); n > 0; --n)
            AudioThreadRig::write (clips.getChild (random.nextInt (clips.getNumChildren())), ModelIds::launch, true);
        rig.waitBlocks (random.nextInt (3));

        AudioThreadRig::removeSome (clips, random, 3, removed);

        rig.settle();
        for (int track = 0; track < 2; ++track)
        {
            SCOPED_TRACE (testing::Message() << "round " << round << " track " << track);
            expectInStep (rig.clipList (track), rig.clipListTree (track));
            for (int i = 0; i < rig.clipList (track).getNumClips(); ++i)
            {
                auto* clip = rig.clipList (track).getClip (i);
                EXPECT_EQ (clip->isPlaying(), clip->isLaunched());
            }
        }
        if (testing::Test::HasFailure())
            break;
    }

    rig.expectRemovedLetGo (removed, "clip");
}

// Scenes are inserted and removed, the current one included, several removals within one
// block: the scene objects stay in step with SCENE_LIST, and every removed one is handed back
// and deleted.
TEST (ThreadHandOver, ScenesComeAndGoSeveralRemovalsInOneBlock)
{
    AudioThreadRig rig;
    for (int t = 0; t < 2; ++t)
        rig.clipListTree (t).appendChild (makeNoteClip (40 + 10 * t), nullptr);
    rig.startAudio();
    rig.startTransport();

    auto scenes = rig.sceneListTree();
    std::vector<juce::ValueTree> removed;
    juce::Random random (14);

    for (int round = 0; round < 120; ++round)
    {
        for (int n = random.nextInt (3); n > 0 && scenes.getNumChildren() < SceneList::maxScenes; --n)
            scenes.addChild (ModelDefaults::createScene(), random.nextInt (scenes.getNumChildren() + 1), nullptr);
        if (scenes.getNumChildren() > 0)
            AudioThreadRig::write (scenes.getChild (random.nextInt (scenes.getNumChildren())), ModelIds::launch, true);
        rig.waitBlocks (random.nextInt (3));

        AudioThreadRig::removeSome (scenes, random, 3, removed);

        rig.settle();
        ASSERT_EQ (rig.project.sceneList.getNumScenes(), scenes.getNumChildren()) << "round " << round;
        for (int s = 0; s < scenes.getNumChildren(); ++s)
            EXPECT_EQ (rig.project.sceneList.getScene (s)->getTree(), scenes.getChild (s)) << "round " << round << " scene " << s;
        EXPECT_EQ (rig.project.sceneList.getNumRemovedScenesPending(), 0) << "round " << round;
        if (testing::Test::HasFailure())
            break;
    }

    rig.expectRemovedLetGo (removed, "scene");
}

// Takes played while the blocks run become clips: each one reaches CLIP_LIST exactly once, as
// its own undoable step, plays on at once (the one before it stopped on the exclusive track),
// and undoing them all lets every clip object go.
TEST (ThreadHandOver, TakesAreAdoptedAsClipsOnceEach)
{
    AudioThreadRig rig;
    auto& recorder = rig.project.track (0).getRecorder();
    auto clips = rig.clipListTree (0);
    rig.startAudio();
    rig.startTransport();

    constexpr int numTakes = 12;
    for (int take = 1; take <= numTakes; ++take)
    {
        SCOPED_TRACE (testing::Message() << "take " << take);
        rig.project.undoManager.beginNewTransaction();
        AudioPropertyWrapperFlusher::flushNow();
        rig.playheadTree().setProperty (ModelIds::record, true, nullptr);
        rig.liveNotes = true;
        rig.waitBlocks (20 + take);
        AudioPropertyWrapperFlusher::flushNow();
        rig.playheadTree().setProperty (ModelIds::record, false, nullptr);
        rig.liveNotes = false;

        // The recorder's and the clip list's chores run in the pumped message loop.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return clips.getNumChildren() == take; })) << clips.getNumChildren();
        rig.settle();
        ASSERT_EQ (clips.getNumChildren(), take);
        EXPECT_FALSE (recorder.isBusy());
        expectInStep (rig.clipList (0), clips);
        for (int c = 0; c < take; ++c)
            EXPECT_EQ (rig.clipList (0).getClip (c)->isPlaying(), c == take - 1) << "clip " << c;
    }

    std::vector<juce::ValueTree> taken;
    for (const auto& clip : clips)
        taken.push_back (clip);
    for (int take = numTakes; take > 0; --take)
    {
        ASSERT_TRUE (rig.project.undoManager.undo());
        EXPECT_EQ (clips.getNumChildren(), take - 1);
    }
    rig.settle();
    EXPECT_EQ (rig.clipList (0).getNumClips(), 0);

    rig.expectNoNoteLeftSounding();
    rig.messageThreadTimers();
    rig.project.undoManager.clearUndoHistory();
    for (const auto& node : taken)
        EXPECT_EQ (node.getReferenceCount(), 1) << "an undone take's clip object still holds its node";
}

// Fixed-length takes, quantised, end by themselves while the blocks run; the message thread
// hands each over either at once (racing the take's end and its first blocks of playing) or
// only after more than a loop has passed. Either way the take plays on from its loop end on
// the audio thread, its clip takes over where it plays, and no note is left sounding.
TEST (ThreadHandOver, TakesPlayOnFromTheirLoopEndWhetherTheMessageThreadIsFastOrSlow)
{
    AudioThreadRig rig;
    rig.project.trackListTree().setProperty (ModelIds::quantization, 10, nullptr);
    rig.project.trackTree (0).getChildWithName (ModelIds::RECORDER).setProperty (ModelIds::stopMode, 0, nullptr);
    auto& recorder = rig.project.track (0).getRecorder();
    auto clips = rig.clipListTree (0);
    rig.startAudio();
    rig.startTransport();

    constexpr double loopLength = 3840.0; // one bar
    const int loopBlocks = (int) std::ceil (MusicalTime::ticksToSamples (loopLength, rig.project.playhead.getTempo()) / threadBlock);
    struct Slow
    {
        int endedBy, handedOverAt;
    };
    std::vector<Slow> slowTakes;

    constexpr int numTakes = 6;
    for (int take = 1; take <= numTakes; ++take)
    {
        const bool slow = take % 2 == 0;
        SCOPED_TRACE (testing::Message() << "take " << take << (slow ? ", slow" : ", fast"));
        rig.project.undoManager.beginNewTransaction();
        AudioPropertyWrapperFlusher::flushNow();
        rig.playheadTree().setProperty (ModelIds::record, true, nullptr);
        rig.liveNotes = true;
        while (recorder.isBusy() && ! recorder.isRecording())
            std::this_thread::yield();
        rig.waitBlocks (loopBlocks / 3);
        rig.liveNotes = false;

        if (! slow)
        {
            // Pumps from now on, so that the hand-over races the take's end.
            ASSERT_TRUE (TestSupport::pumpUntil ([&] { return clips.getNumChildren() == take; }, 20000)) << clips.getNumChildren();
        }
        else
        {
            while (recorder.isBusy())
                std::this_thread::yield();
            const int ended = rig.blocks.load();
            rig.waitBlocks (loopBlocks + loopBlocks / 2);
            ASSERT_TRUE (TestSupport::pumpUntil ([&] { return clips.getNumChildren() == take; }, 20000)) << clips.getNumChildren();
            slowTakes.push_back ({ ended, rig.blocks.load() });
        }

        rig.settle();
        expectInStep (rig.clipList (0), clips);
        const auto clip = clips.getChild (take - 1);
        EXPECT_TRUE ((bool) clip[ModelIds::play]);
        EXPECT_TRUE (rig.clipList (0).getClip (take - 1)->isPlaying());
        EXPECT_EQ ((double) clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[ModelIds::endTicks], loopLength);
    }

    rig.expectNoNoteLeftSounding();

    // A slow hand-over's take sounded before its clip came.
    auto* probe = probeOf (rig.project.trackTree (0));
    ASSERT_NE (probe, nullptr);
    for (const auto& slow : slowTakes)
    {
        bool heard = false;
        for (int b = slow.endedBy; b < slow.handedOverAt - 2 && b < (int) probe->blocks.size(); ++b)
            for (const auto& received : probe->blocks[(size_t) b])
                heard = heard || (received.message.isNoteOn() && received.message.getChannel() == 8);
        EXPECT_TRUE (heard) << "the take was silent from block " << slow.endedBy << " until its clip came at " << slow.handedOverAt;
    }
}
