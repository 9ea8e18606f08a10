// SPDX-License-Identifier: GPL-3.0-or-later
// The clip list's hand-overs between the message thread and the audio thread: clips that come
// and go while blocks run, queues that are full, quantisation patterns published while the
// audio thread takes one, and the message thread standing in while no block runs.
#include "ClipListRig.h"

#include <atomic>
#include <thread>

// The audio thread renders blocks while the message thread adds, launches, stops and deletes
// clips. Run under the sanitizers this shows use of freed clips or snapshots and races on
// the hand-overs.
TEST (ClipList, AudioThreadRendersWhileClipsComeAndGo)
{
    Rig rig (48000.0, 64, 1);
    rig.startTransport();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // The thread plays a running device.
    rig.project.playhead.setDeviceRunning (true);
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi, clock;
        midi.ensureSize (4096);
        while (! stop.load())
        {
            midi.clear();
            clock.clear();
            rig.list->processBlock (buffer, midi);
            for (int i = 0; i < rig.list->getNumClips(); ++i)
                if (auto* clip = rig.list->getClip (i))
                    clip->isPlaying();
            rig.project.playhead.processBlock (buffer, clock);
            ++blocks;
        }
    });

    juce::Random random (20261213);
    for (int step = 0; step < 300; ++step)
    {
        const auto numClips = rig.clipsTree.getNumChildren();
        const auto choice = random.nextInt (4);
        if (choice == 0 || numClips == 0)
            rig.clipsTree.appendChild (makeClip (random.nextInt (12), 40 + random.nextInt (40)), nullptr);
        else if (choice == 1)
            rig.clipsTree.removeChild (random.nextInt (numClips), nullptr);
        else
            rig.clip (random.nextInt (numClips)).setProperty (ModelIds::launch, random.nextBool(), nullptr);

        AudioPropertyWrapperFlusher::flushNow();
        rig.list->collectRetired();
        const auto target = blocks.load() + 2;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();
    rig.project.playhead.setDeviceRunning (false);
    EXPECT_EQ (rig.list->getNumClips(), rig.clipsTree.getNumChildren());
}

// The launch queue and the playing set have fixed room, so the audio thread never allocates
// for them: a launch that finds either full is refused and its clip shows as not launched,
// while everything already queued or playing goes on.
TEST (ClipList, ALaunchThatFindsTheQueueOrThePlayingSetFullIsRefused)
{
    Rig rig (48000.0, 512, 1);
    const int room = ClipList::maxQueued;
    ASSERT_EQ (ClipList::maxPlaying, room) << "the test fills the playing set from a full queue";
    for (int i = 0; i < room + 1; ++i)
        rig.clipsTree.appendChild (makeClip (4, 40 + i % 40), nullptr);
    rig.startTransport();
    rig.runUntil (100.0);

    const auto launch = [&] (int i) {
        rig.clip (i).setProperty (ModelIds::launchFromRemote, true, nullptr);
        rig.clip (i).setProperty (ModelIds::launch, true, nullptr);
    };
    const auto launched = [&] (int i) {
        AudioPropertyWrapperFlusher::flushNow();
        return std::make_pair ((bool) rig.clip (i)[ModelIds::launch], (bool) rig.clip (i)[ModelIds::launchFromRemote]);
    };
    const auto notLaunched = std::make_pair (false, false);

    for (int i = 0; i < room; ++i)
        launch (i);
    rig.block();
    EXPECT_EQ (rig.list->getNumQueued(), room);

    launch (room);
    rig.block();
    EXPECT_EQ (rig.list->getNumQueued(), room);
    EXPECT_EQ (launched (room), notLaunched) << "refused by the full queue";
    EXPECT_EQ (launched (room - 1), std::make_pair (true, true));

    // At the bar every queued launch starts; the set is then full.
    rig.runUntil (loopLength + 100.0);
    EXPECT_EQ (rig.list->getNumQueued(), 0);
    EXPECT_EQ (rig.list->getNumPlaying(), room);

    launch (room);
    rig.runUntil (2 * loopLength + 100.0);
    EXPECT_EQ (rig.list->getNumPlaying(), room);
    EXPECT_EQ (launched (room), notLaunched) << "refused by the full playing set";
    for (int i = 0; i < room; ++i)
        ASSERT_TRUE ((bool) rig.clip (i)[ModelIds::play]) << i;
}

// A stop that finds the launch queue full is refused: the clip plays on and shows as launched.
// (Writes made while no block runs are never refused for want of room on their way to the
// audio thread: WithoutBlocksRemovedClipsAreFreedAndNothingIsLost.)
TEST (ClipList, AStopThatFindsTheQueueFullIsRefusedAndTheFlagsSaySo)
{
    Rig rig (48000.0, 512, 1);
    const int room = ClipList::maxQueued;
    for (int i = 0; i <= room; ++i)
        rig.clipsTree.appendChild (makeClip (4, 40 + i % 40), nullptr);
    rig.launchWhileStopped (room);
    rig.startTransport();
    rig.runUntil (100.0);

    for (int i = 0; i < room; ++i)
        rig.clip (i).setProperty (ModelIds::launch, true, nullptr);
    rig.block();
    ASSERT_EQ (rig.list->getNumQueued(), room);

    rig.clip (room).setProperty (ModelIds::launch, false, nullptr);
    rig.block();
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) rig.clip (room)[ModelIds::launch]) << "refused by the full queue";

    rig.runUntil (loopLength + 100.0);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_TRUE ((bool) rig.clip (room)[ModelIds::play]);
    EXPECT_TRUE ((bool) rig.clip (room)[ModelIds::launch]);
}

namespace
{
// A clip whose one note, at 100, the beat grid moves to 50 at half strength and to 0 at full;
// it plays, at strength 0, from the transport's start. Returns its QUANTIZER.
juce::ValueTree playOneNoteOnTheBeatGrid (Rig& rig)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 400.0);
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, loopLength, 0.0), ModelDefaults::createTimeSig(), 5);
    auto quantizer = clip.getChildWithName (ModelIds::QUANTIZER);
    quantizer.setProperty (ModelIds::amount, 0, nullptr);
    rig.clipsTree.appendChild (clip, nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();
    return quantizer;
}
} // namespace

// Several QUANTIZER properties written one after the other (an undo of them all) while the
// audio thread renders: whatever the interleaving, the last pattern built is the one that
// plays, without a further edit.
TEST (ClipList, AudioThreadTakesTheLatestOfQuantisationEditsInQuickSuccession)
{
    Rig rig (48000.0, 512);
    auto quantizer = playOneNoteOnTheBeatGrid (rig);

    std::atomic<bool> quit { false }, pauseRequested { false }, paused { false };
    std::atomic<int> blocks { 0 };
    // The thread plays a running device.
    rig.project.playhead.setDeviceRunning (true);
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi, clock;
        midi.ensureSize (4096);
        while (! quit.load())
        {
            if (pauseRequested.load())
            {
                paused = true;
                while (pauseRequested.load() && ! quit.load())
                    std::this_thread::yield();
                paused = false;
                continue;
            }
            midi.clear();
            clock.clear();
            rig.list->processBlock (buffer, midi);
            rig.project.playhead.processBlock (buffer, clock);
            ++blocks;
        }
    });

    int stranded = 0;
    for (int round = 0; round < 60 && stranded == 0; ++round)
    {
        const int amount = round % 2 == 0 ? 100 : 0;
        quantizer.setProperty (ModelIds::amount, 50, nullptr);
        quantizer.setProperty (ModelIds::amount, amount, nullptr);
        const auto target = blocks.load() + 3;
        while (blocks.load() < target)
            std::this_thread::yield();

        pauseRequested = true;
        while (! paused.load())
            std::this_thread::yield();

        // Played on this thread now: where the note falls in its pass.
        rig.out.clear();
        const auto until = rig.project.playhead.getWindowStart() + loopLength + 100.0;
        rig.runUntil (until);
        double position = -1.0;
        for (const auto& o : rig.out)
            if (o.status == 0x90)
                position = std::fmod (o.sample / rig.samplesPerTick() + 0.5, loopLength) - 0.5;
        if (std::abs (position - (amount == 100 ? 0.0 : 100.0)) > 0.5)
        {
            ++stranded;
            ADD_FAILURE() << "round " << round << ": the note plays at " << position << " of its pass";
        }

        pauseRequested = false;
        while (paused.load())
            std::this_thread::yield();
    }

    quit = true;
    audio.join();
    rig.project.playhead.setDeviceRunning (false);
}

namespace
{
// The QUANTIZER that the hook below edits, once.
juce::ValueTree* quantizerToEditInTheGap = nullptr;
} // namespace

// The exact interleaving of two edits with the audio thread's take: the second pattern is
// published after the audio thread has read the slot holding the first and before it takes it.
// The second, the newest, is what plays from then on, without a further edit.
TEST (ClipList, APatternPublishedWhileTheAudioThreadTakesTheLastOneIsTakenNext)
{
    Rig rig (48000.0, 512);
    auto quantizer = playOneNoteOnTheBeatGrid (rig);
    rig.runUntil (1000.0);

    quantizer.setProperty (ModelIds::amount, 50, nullptr);
    quantizerToEditInTheGap = &quantizer;
    ClipPlayer::afterPatternSlotRead = [] {
        ClipPlayer::afterPatternSlotRead = nullptr;
        quantizerToEditInTheGap->setProperty (ModelIds::amount, 100, nullptr);
    };
    rig.block();
    const bool hookRan = ClipPlayer::afterPatternSlotRead.load() == nullptr;
    ClipPlayer::afterPatternSlotRead = nullptr;
    ASSERT_TRUE (hookRan);

    rig.out.clear();
    rig.runUntil (3 * loopLength);
    std::vector<double> strikes;
    for (const auto& o : rig.out)
        if (o.status == 0x90)
            strikes.push_back (std::fmod (o.sample / rig.samplesPerTick() + 0.5, loopLength) - 0.5);
    EXPECT_GE (strikes.size(), 2u);
    for (const auto position : strikes)
        EXPECT_NEAR (position, 0.0, 0.5) << "the note plays where the edit before the last put it";
}

// With no audio device no block runs. Clips added and removed, launched and stopped, and takes
// handed over and undone must neither pile up nor wait for a block that never comes: the
// message thread's timer frees them. Blocks that run again afterwards play on as before.
TEST (ClipList, WithoutBlocksRemovedClipsAreFreedAndNothingIsLost)
{
    Rig rig (48000.0, 512, 1);
    rig.clipsTree.appendChild (makeClip (0, 60), nullptr);
    rig.launchWhileStopped (0);
    rig.startTransport();
    rig.runUntil (1000.0);
    ASSERT_EQ (rig.list->getNumPlaying(), 1);

    // From here on no block runs until the end. A removed clip's node is held only by the
    // engine's objects and by this list of handles.
    std::vector<juce::ValueTree> removed;
    const auto stillHeld = [&] {
        // A take's node is also kept by the undo history of its addition.
        rig.project.undoManager.clearUndoHistory();
        int held = 0;
        for (auto& node : removed)
            held += node.getReferenceCount() > 1 ? 1 : 0;
        return held;
    };

    // The playing clip goes; so do clips that were launched and stopped, and takes undone.
    removed.push_back (rig.clip (0));
    rig.clipsTree.removeChild (0, nullptr);
    for (int i = 0; i < 200; ++i)
    {
        auto node = makeClip (4, 40 + i % 40);
        rig.clipsTree.appendChild (node, nullptr);
        if (i % 2 == 0)
            node.setProperty (ModelIds::launch, true, nullptr);
        if (i % 4 == 0)
            node.setProperty (ModelIds::launch, false, nullptr);
        if (i % 3 == 0)
        {
            auto take = makeClip (0, 90);
            rig.list->addRecordedClip (std::make_unique<Clip> (take, &rig.project.undoManager, rig.project.playhead, rig.list.get()),
                                       rig.project.playhead.getWindowStart(),
                                       rig.project.playhead.getWindowStart() + loopLength);
            removed.push_back (take);
            rig.clipsTree.removeChild (take, nullptr);
        }
        removed.push_back (node);
        rig.clipsTree.removeChild (node, nullptr);
        AudioPropertyWrapperFlusher::flushNow();
        rig.list->collectRetired();
    }
    EXPECT_EQ (stillHeld(), 0) << "of " << removed.size() << " removed clips";

    // One clip stays, with far more launches and stops written than any hand-over holds; the
    // last write is a launch, and it is not lost.
    rig.clipsTree.appendChild (makeClip (4, 70), nullptr);
    int refused = 0;
    for (int i = 0; i <= 4 * ClipList::maxQueued; ++i)
    {
        const bool launch = i % 2 == 0;
        rig.clip (0).setProperty (ModelIds::launch, launch, nullptr);
        AudioPropertyWrapperFlusher::flushNow();
        refused += (bool) rig.clip (0)[ModelIds::launch] != launch ? 1 : 0;
    }
    EXPECT_EQ (refused, 0);
    EXPECT_TRUE ((bool) rig.clip (0)[ModelIds::launch]);
    EXPECT_EQ (rig.list->getNumClips(), 1);

    // Blocks again: nothing of the removed clips sounds, and the launch comes on its bar.
    rig.out.clear();
    const auto restartAt = rig.project.playhead.getWindowStart();
    rig.runUntil (2 * loopLength + 100.0);
    ASSERT_EQ (rig.list->getNumPlaying(), 1);
    EXPECT_EQ (rig.list->getPlaying (0), rig.list->getClip (0));
    for (const auto& o : rig.out)
        EXPECT_TRUE (o.note == 70 || o.note == 74) << "note " << o.note << " at sample " << o.sample;
    ASSERT_FALSE (rig.out.empty());
    EXPECT_NEAR (rig.out.front().sample / rig.samplesPerTick(), std::ceil (restartAt / loopLength) * loopLength, 0.5);
    rig.list->collectRetired();
    EXPECT_EQ (stillHeld(), 0);
}
