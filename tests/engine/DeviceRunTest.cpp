// SPDX-License-Identifier: GPL-3.0-or-later
// The message thread stands in for the audio side of the clip and scene lists only while no
// device runs the engine (the root processor's prepare and release bracket every run), never
// because blocks come late: with a long period, after a stall or behind a plugin that holds a
// block, the blocks still do the audio side's work, so a deleted clip's notes end, no window is
// skipped and nothing a block may still reach is freed. Without a device the message thread
// does that work at once.
//
// The last test paces a device-like audio thread in real time, with the chores ticking every
// 10 ms on the test's thread; it runs under ThreadSanitizer too.
#include "EngineTestSupport.h"

#include "engine/Scene.h"
#include "model/AudioPropertyWrapper.h"

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace EngineTest;

namespace
{
constexpr int longPeriod = 4096; // 85 ms at 48 kHz: more than five chore ticks between blocks
constexpr int shortPeriod = 256;
constexpr int clipChannel = 2;
constexpr double clipNoteTicks = 240.0;

// One bar in 4/4 striking one key every eighth note, each held for a sixteenth.
juce::ValueTree eighthNotesClip (int note)
{
    juce::MidiMessageSequence notes;
    for (double t = 0.0; t < 3840.0; t += 480.0)
    {
        notes.addEvent (juce::MidiMessage::noteOn (clipChannel, note, (juce::uint8) 100), t);
        notes.addEvent (juce::MidiMessage::noteOff (clipChannel, note), t + clipNoteTicks);
    }
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0);
}

// A project whose blocks the test runs through the root chain (scene list, tracks, playhead),
// on the message thread or on a device-like thread of its own.
struct DeviceRunRig
{
    explicit DeviceRunRig (int numTracks, int periodToUse)
        : period (periodToUse)
    {
        auto trackList = project.trackListTree();
        for (int t = 0; t < numTracks; ++t)
            trackList.appendChild (probeTrack (t == 0 ? "Probe A" : "Probe B"), nullptr);
        // Takes keep their notes where they were played.
        trackList.setProperty (ModelIds::quantization, 0, nullptr);
        AudioPropertyWrapperFlusher::flushNow();
        trackTree (0).setProperty (ModelIds::arm, true, nullptr);
        AudioPropertyWrapperFlusher::flushNow();
        startDevice();
    }

    // As the root processor's prepare and release do.
    void startDevice()
    {
        project.prepare (sampleRate, period);
        project.playhead.setDeviceRunning (true);
    }

    void stopDevice() { project.playhead.setDeviceRunning (false); }

    void chainBlock (juce::MidiBuffer& live)
    {
        buffer.clear();
        out.clear();
        project.sceneList.processBlock (buffer, live);
        project.trackList.processBlock (buffer, live);
        project.playhead.processBlock (buffer, out);
    }

    void block()
    {
        juce::MidiBuffer live;
        chainBlock (live);
    }

    void chores (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            project.chores.tick();
    }

    juce::ValueTree trackTree (int t) const { return project.trackTree (t); }
    juce::ValueTree clips (int t) const { return trackTree (t).getChildWithName (ModelIds::CLIP_LIST); }
    juce::ValueTree scenes() const { return project.root.getChildWithName (ModelIds::SCENE_LIST); }
    juce::ValueTree playheadTree() const { return project.root.getChildWithName (ModelIds::PLAYHEAD); }
    ProbePlugin& probe (int t) const { return *probeOf (trackTree (t)); }

    void startTransport()
    {
        playheadTree().setProperty (ModelIds::play, true, nullptr);
        block();
    }

    // Whether the track's plugin got a note-off of the clip key in its last block.
    bool lastBlockEnds (int t, int note) const
    {
        for (const auto& received : probe (t).lastBlock())
            if (received.message.isNoteOff() && received.message.getNoteNumber() == note)
                return true;
        return false;
    }

    bool lastBlockStrikes (int t, int note) const
    {
        for (const auto& received : probe (t).lastBlock())
            if (received.message.isNoteOn() && received.message.getNoteNumber() == note)
                return true;
        return false;
    }

    // Runs blocks until the clip's key sounds on the track's plugin.
    void blocksUntilStruck (int t, int note)
    {
        for (int i = 0; i < 50 && ! lastBlockStrikes (t, note); ++i)
            block();
        ASSERT_TRUE (lastBlockStrikes (t, note));
    }

    int period;
    Project project { makeRoot() };
    juce::AudioBuffer<float> buffer { 2, period };
    juce::MidiBuffer out;
};
} // namespace

// A playing clip deleted while blocks come 85 ms apart, or while the device is stopped for a
// change of its settings: whenever the next block comes, it ends the clip's sounding note.
TEST (DeviceRun, ADeletedPlayingClipsNoteEndsInTheNextBlockHoweverLateItComes)
{
    for (const bool restart : { false, true })
    {
        SCOPED_TRACE (restart ? "device stopped and restarted" : "device running, long period");
        DeviceRunRig rig (1, longPeriod);
        rig.clips (0).appendChild (eighthNotesClip (60), nullptr);
        rig.startTransport();
        rig.clips (0).getChild (0).setProperty (ModelIds::launch, true, nullptr);
        rig.blocksUntilStruck (0, 60);
        ASSERT_FALSE (rig.lastBlockEnds (0, 60)) << "the note must still sound when its clip is deleted";

        if (restart)
            rig.stopDevice();
        rig.clips (0).removeChild (0, nullptr);
        rig.chores (10); // 100 ms without a block
        if (restart)
            rig.startDevice();

        rig.block();
        EXPECT_TRUE (rig.lastBlockEnds (0, 60)) << "the deleted clip's note was left sounding";
    }
}

// While a device runs, what the message thread hands over waits for the blocks, however long
// they take to come: the message thread never takes the audio side, so no block can find it
// taken and be skipped. Without a device, the message thread does the work at the next tick.
TEST (DeviceRun, OnlyWithoutADeviceDoesTheMessageThreadTakeTheAudioSide)
{
    DeviceRunRig rig (1, longPeriod);
    rig.clips (0).appendChild (eighthNotesClip (60), nullptr);
    rig.scenes().appendChild (ModelDefaults::createScene(), nullptr);
    rig.clips (0).getChild (0).getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0).setProperty (ModelIds::launch, true, nullptr);
    rig.startTransport();
    auto& clipList = rig.project.track (0).getClipList();

    rig.clips (0).getChild (0).setProperty (ModelIds::launch, true, nullptr);
    rig.scenes().getChild (0).setProperty (ModelIds::launch, true, nullptr);
    rig.chores (20); // 200 ms: a stall
    EXPECT_EQ (clipList.getNumQueued(), 0) << "the message thread took the clip list's audio side while a device runs";
    EXPECT_EQ (rig.project.sceneList.getNumQueuedEvents(), 0) << "the message thread took the scene list's audio side while a device runs";

    rig.block();
    rig.block();
    EXPECT_TRUE (clipList.getClip (0)->isPlaying());
    EXPECT_EQ (rig.project.sceneList.getCurrentScene(), rig.project.sceneList.getScene (0));

    // The device stops: the message thread takes over at its next chores, without waiting for
    // blocks that will not come.
    rig.stopDevice();
    rig.clips (0).getChild (0).setProperty (ModelIds::launch, false, nullptr);
    rig.scenes().getChild (0).setProperty (ModelIds::launch, false, nullptr);
    rig.chores (2);
    EXPECT_EQ (clipList.getNumQueued(), 1) << "the clip's stop waits for a block although no device runs";
    EXPECT_EQ (rig.project.sceneList.getNumQueuedEvents(), 1) << "the scene's stop waits for a block although no device runs";
}

// The clip list's own blocks are not the only readers of its clips: the scene stage and the
// recorders of other tracks read them in the same block. While a device runs, a removed clip is
// freed only after a block has let go of it, however many chores pass first.
TEST (DeviceRun, WhileADeviceRunsARemovedClipLivesUntilABlockHasLetGoOfIt)
{
    DeviceRunRig rig (2, longPeriod);
    rig.clips (1).appendChild (eighthNotesClip (62), nullptr);
    rig.startTransport();
    rig.clips (1).getChild (0).setProperty (ModelIds::launch, true, nullptr);
    rig.blocksUntilStruck (1, 62);

    const auto removed = rig.clips (1).getChild (0);
    rig.clips (1).removeChild (0, nullptr);
    rig.chores (20);
    EXPECT_GT (removed.getReferenceCount(), 1) << "freed while a block could still reach it";

    rig.block();
    rig.block();
    rig.chores (1);
    EXPECT_EQ (removed.getReferenceCount(), 1) << "not freed once the blocks let go of it";
}

namespace
{
// A device-like audio thread: runs the root chain once per period, paced in real time, until
// stopped as a device is (it finishes its block, then the release follows on the message
// thread). A block that a plugin holds makes the next ones late, as on a device that ran over.
class PacedDevice
{
public:
    explicit PacedDevice (DeviceRunRig& rigToRun) : rig (rigToRun) {}
    ~PacedDevice() { quit(); }

    void start()
    {
        running = true;
        if (! thread.joinable())
            thread = std::thread ([this] { run(); });
    }

    // Returns once no block runs any more.
    void stop()
    {
        running = false;
        while (! parked.load())
            std::this_thread::yield();
    }

    void quit()
    {
        if (! thread.joinable())
            return;
        stop();
        ended = true;
        thread.join();
    }

    std::atomic<bool> liveNotes { false };

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        const auto periodLength = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (rig.period / sampleRate));
        juce::MidiBuffer live;
        live.ensureSize (4096);
        auto next = Clock::now();
        bool held = false;
        int n = 0;

        while (! ended.load())
        {
            if (! running.load())
            {
                parked = true;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                next = Clock::now();
                continue;
            }
            parked = false;
            // Checked again: stop() may have come between the two stores.
            if (! running.load())
                continue;

            live.clear();
            // While asked to, the player strikes and releases one key, every few blocks.
            const bool strike = liveNotes.load() && (++n % 3) == 0;
            if (strike || (held && ! liveNotes.load()))
            {
                live.addEvent (held ? juce::MidiMessage::noteOff (1, 70) : juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), rig.period / 3);
                held = ! held;
            }
            rig.chainBlock (live);

            next += periodLength;
            const auto now = Clock::now();
            if (next > now)
                std::this_thread::sleep_until (next);
            else
                next = now;
        }
        parked = true;
    }

    DeviceRunRig& rig;
    std::thread thread;
    std::atomic<bool> running { false }, parked { true }, ended { false };
};

// The message thread's share in real time: the chores every 10 ms for as long as asked.
void choresFor (DeviceRunRig& rig, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        rig.project.chores.tick();
        std::this_thread::sleep_for (std::chrono::milliseconds (ChoreTimer::periodMs));
    }
}

// The first clip of the list that plays, as the message thread sees it.
int playingClipOf (DeviceRunRig& rig, int t)
{
    auto& clipList = rig.project.track (t).getClipList();
    for (int c = 0; c < clipList.getNumClips(); ++c)
        if (clipList.getClip (c)->isPlaying())
            return c;
    return -1;
}
} // namespace

// A device paced in real time with short and long periods; the chores tick every 10 ms. Clips
// and scenes are launched and stopped, playing clips deleted (also while the device is stopped
// for a change of its settings, and while a plugin holds a block for 80 ms), and a take is
// recorded and deleted while it plays. No note is left sounding, no note of a clip outlasts its
// length by more than a block (a window skipped or played late would hold it for a loop), and
// every removed clip is freed in the end.
TEST (DeviceRun, PacedDeviceWithAStopAndASlowBlockKeepsEveryNote)
{
    for (const int period : { shortPeriod, longPeriod })
    {
        SCOPED_TRACE (testing::Message() << "period " << period);
        DeviceRunRig rig (2, period);
        std::vector<juce::ValueTree> removed;
        for (int t = 0; t < 2; ++t)
            for (int c = 0; c < 3; ++c)
                rig.clips (t).appendChild (eighthNotesClip (40 + 10 * t + c), nullptr);
        // Scene s plays clip s of each track and keeps track 0 armed.
        for (int s = 0; s < 2; ++s)
        {
            rig.scenes().appendChild (ModelDefaults::createScene(), nullptr);
            for (int t = 0; t < 2; ++t)
            {
                rig.trackTree (t).getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (s).setProperty (ModelIds::arm, t == 0, nullptr);
                for (int c = 0; c < 3; ++c)
                    rig.clips (t).getChild (c).getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (s).setProperty (ModelIds::launch, c == s, nullptr);
            }
        }

        PacedDevice device (rig);
        device.start();
        const auto write = [&] (juce::ValueTree node, const juce::Identifier& property, const juce::var& value) {
            AudioPropertyWrapperFlusher::flushNow();
            node.setProperty (property, value, nullptr);
        };
        const auto removePlaying = [&] (int t) {
            AudioPropertyWrapperFlusher::flushNow();
            const int c = playingClipOf (rig, t);
            ASSERT_GE (c, 0) << "no clip plays on track " << t;
            removed.push_back (rig.clips (t).getChild (c));
            rig.clips (t).removeChild (c, nullptr);
        };

        write (rig.playheadTree(), ModelIds::play, true);
        choresFor (rig, 100);
        write (rig.scenes().getChild (0), ModelIds::launch, true);
        choresFor (rig, 400);
        write (rig.clips (1).getChild (2), ModelIds::launch, true);
        choresFor (rig, 400);
        removePlaying (1);
        choresFor (rig, 300);

        // The device stops for a change of its settings and starts again.
        device.stop();
        rig.stopDevice();
        removePlaying (0);
        choresFor (rig, 100);
        write (rig.scenes().getChild (1), ModelIds::launch, true);
        choresFor (rig, 100);
        rig.startDevice();
        device.start();
        choresFor (rig, 500);

        // A plugin holds one block for 80 ms while a playing clip is deleted.
        rig.probe (1).holdNextBlockMs = 80;
        choresFor (rig, 20);
        removePlaying (0);
        choresFor (rig, 400);

        // A take, which then plays and is deleted while it does.
        write (rig.playheadTree(), ModelIds::record, true);
        device.liveNotes = true;
        choresFor (rig, 700);
        write (rig.playheadTree(), ModelIds::record, false);
        device.liveNotes = false;
        choresFor (rig, 500);
        write (rig.scenes().getChild (1), ModelIds::launch, false);
        choresFor (rig, 300);
        EXPECT_EQ (rig.clips (0).getNumChildren(), 2) << "the take did not become a clip";
        if (playingClipOf (rig, 0) >= 0)
            removePlaying (0);
        choresFor (rig, 300);

        write (rig.playheadTree(), ModelIds::play, false);
        choresFor (rig, 300);
        device.quit();
        rig.stopDevice();
        rig.chores (3);

        // Every note of each plugin ended, and no clip note lasted longer than its length and
        // a block.
        const double longestClipNote = MusicalTime::ticksToSamples (clipNoteTicks, rig.project.playhead.getTempo()) + period;
        for (int t = 0; t < 2; ++t)
        {
            std::map<std::pair<int, int>, std::int64_t> struckAt;
            std::int64_t blockStart = 0;
            for (const auto& block : rig.probe (t).blocks)
            {
                for (const auto& received : block)
                {
                    const auto& m = received.message;
                    if (! m.isNoteOnOrOff())
                        continue;
                    const std::pair<int, int> key { m.getChannel(), m.getNoteNumber() };
                    const auto at = blockStart + received.samplePosition;
                    if (m.isNoteOn())
                    {
                        EXPECT_EQ (struckAt.count (key), 0u) << "track " << t << " note " << key.second << " struck while it sounds";
                        struckAt[key] = at;
                        continue;
                    }
                    const auto found = struckAt.find (key);
                    if (found == struckAt.end())
                        continue;
                    if (key.first == clipChannel)
                        EXPECT_LE ((double) (at - found->second), longestClipNote) << "track " << t << " note " << key.second << " held too long";
                    struckAt.erase (found);
                }
                blockStart += period;
            }
            for (const auto& [key, at] : struckAt)
                ADD_FAILURE() << "track " << t << " channel " << key.first << " note " << key.second << " still sounds, struck at sample " << at;
        }

        // The take's node is also held by the undo history of its addition.
        rig.project.undoManager.clearUndoHistory();
        for (const auto& node : removed)
            EXPECT_EQ (node.getReferenceCount(), 1) << "a removed clip's object still holds its node";
    }
}
