// SPDX-License-Identifier: GPL-3.0-or-later
// A whole project of probe instruments driven by a seeded random schedule of what users do
// while it plays: clip and scene launches and stops, deletions, undo and redo, takes with
// live notes, transport starts and stops, tempo changes and blocks of every size. Whatever
// happens, each instrument must hear every note it is given end (by the time the transport
// has stopped), and never hear a note struck again while it is still sounding. And it must
// play at all: every run strikes notes, live and from clips, and every clip that plays for two
// passes of its loop has been heard.
//
// A failing seed names itself; TRELIN_NOTE_BALANCE_SEED=<seed> runs that seed alone and
// TRELIN_NOTE_BALANCE_STEPS=<n> sets the length of each run (600 steps unless given).
#include "EngineTestSupport.h"

#include "engine/Scene.h"
#include "model/AudioPropertyWrapper.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <sstream>
#include <string>

using namespace EngineTest;

namespace
{
constexpr int maxBlock = 2048;
// Live notes are played on channels 1-7; takes store them seven channels up (8-14); the
// clips that the project starts with play on channels 15 and 16. So a note of one source
// never meets the same note of another on the same channel, and two sounding at once would
// be a fault of the engine, not of the material.
constexpr int firstLiveChannel = 1;
constexpr int numLiveChannels = 7;
constexpr int firstClipChannel = 15;

// A loop of a few notes, each on a note number of its own; the last one is held up to the
// loop end, as the recorder closes held notes. `extras` draws what the schedule's first
// seeds did not, so that their schedules stay as they were: a quantisation, and sometimes a
// sync point outside the loop, as a reference clip can set a take's.
juce::ValueTree makeClip (juce::Random& random, juce::Random& extras, int channel, int firstNote)
{
    const double lengths[] = { 960.0, 1920.0, 3840.0, 7680.0, 2880.0 };
    const double length = lengths[random.nextInt (5)];
    const int numNotes = 1 + random.nextInt (4);

    juce::MidiMessageSequence notes;
    for (int i = 0; i < numNotes; ++i)
    {
        const double on = std::floor (random.nextDouble() * (length - 10.0));
        const double off = i == numNotes - 1 ? length : on + 1.0 + std::floor (random.nextDouble() * (length - on - 1.0));
        // Two keys, so that the grid can move strikes of one key onto each other.
        notes.addEvent (juce::MidiMessage::noteOn (channel, firstNote + i % 2, (juce::uint8) 100), on);
        notes.addEvent (juce::MidiMessage::noteOff (channel, firstNote + i % 2), off);
    }
    notes.sort();

    auto sync = std::floor (random.nextDouble() * length);
    if (extras.nextInt (4) == 0)
        sync += extras.nextBool() ? length : -length;
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, length, sync), ModelDefaults::createTimeSig(),
                                           extras.nextInt (12));
    clip.setProperty (ModelIds::launchQuantization, random.nextInt (6), nullptr);
    return clip;
}

// What one instrument has been sent: per channel and note, whether it sounds.
struct NoteState
{
    std::array<std::array<bool, 128>, 16> on {};

    int countOn() const
    {
        int n = 0;
        for (const auto& channel : on)
            for (auto note : channel)
                n += note ? 1 : 0;
        return n;
    }
};

class ScheduleRun
{
public:
    ScheduleRun (juce::int64 seedToUse, int stepsToRun)
        : seed (seedToUse), steps (stepsToRun), random (seedToUse), extras (seedToUse * 7919 + 17),
          project (makeRoot ({ probeTrack ("Probe A"), probeTrack ("Probe B"), probeTrack ("Speedrum Lite") }))
    {
        project.prepare (sampleRate, maxBlock);
        states.resize ((size_t) project.trackList.getNumTracks());
        takeReadyAt.resize (states.size(), -1);
        takeDelay.resize (states.size(), 0);

        // Each take is quantised on a grid of its own (chosen when recording turns on).
        project.trackListTree().setProperty (ModelIds::quantization, 0, nullptr);

        int note = 20;
        for (int t = 0; t < project.trackList.getNumTracks(); ++t)
            for (int c = 0; c < 3; ++c, note += 4)
                clipListTree (t).appendChild (makeClip (random, extras, firstClipChannel + (c % 2), note), nullptr);

        for (int s = 0; s < 3; ++s)
            sceneListTree().appendChild (ModelDefaults::createScene(), nullptr);
    }

    // Plays the schedule, then stops everything; returns false at the first fault (reported).
    bool play()
    {
        for (step = 0; step < steps; ++step)
        {
            act();
            // Now and then it plays on for a while: long takes, loops wrapping many times.
            const int numBlocks = random.nextInt (30) == 0 ? 40 + random.nextInt (200) : 1 + random.nextInt (3);
            for (int b = numBlocks; b > 0; --b)
                if (! block())
                    return false;
            pumpMessageThread();
        }

        return finish();
    }

private:
    juce::ValueTree playheadTree() const { return project.root.getChildWithName (ModelIds::PLAYHEAD); }
    juce::ValueTree sceneListTree() const { return project.root.getChildWithName (ModelIds::SCENE_LIST); }
    juce::ValueTree clipListTree (int track) const { return project.trackTree (track).getChildWithName (ModelIds::CLIP_LIST); }
    int numTracks() const { return project.trackListTree().getNumChildren(); }

    void log (const juce::String& what)
    {
        history.push_back ("step " + juce::String (step) + ": " + what);
        if (history.size() > 40)
            history.pop_front();
    }

    // One user action, chosen at random.
    void act()
    {
        const int choice = random.nextInt (100);

        if (choice < 25)
            launchClip();
        else if (choice < 35)
            launchScene();
        else if (choice < 40)
            addScene();
        else if (choice < 45)
            deleteClip();
        else if (choice < 48)
            deleteScene();
        else if (choice < 55)
            undoOrRedo();
        else if (choice < 63)
            toggleRecord();
        else if (choice < 68)
            armTrack();
        else if (choice < 74)
            toggleTransport();
        else if (choice < 78)
            changeTempo();
        else if (choice < 82)
            requantise();
        else if (choice < 86)
            setFollowAction();
        // Otherwise the blocks just run on.
    }

    void launchClip()
    {
        const int t = random.nextInt (numTracks());
        auto clips = clipListTree (t);
        if (clips.getNumChildren() == 0)
            return;
        const int c = random.nextInt (clips.getNumChildren());
        auto clip = clips.getChild (c);
        const bool launch = ! (bool) clip[ModelIds::launch] || random.nextInt (4) == 0;
        log ("clip " + juce::String (t) + "/" + juce::String (c) + " launch " + juce::String ((int) launch));
        clip.setProperty (ModelIds::launch, launch, nullptr);
    }

    void launchScene()
    {
        auto scenes = sceneListTree();
        if (scenes.getNumChildren() == 0)
            return;
        const int s = random.nextInt (scenes.getNumChildren());
        auto scene = scenes.getChild (s);
        const bool launch = ! (bool) scene[ModelIds::launch] || random.nextInt (4) == 0;
        scene.setProperty (ModelIds::launchQuantization, random.nextInt (5), nullptr);
        log ("scene " + juce::String (s) + " launch " + juce::String ((int) launch));
        scene.setProperty (ModelIds::launch, launch, nullptr);
    }

    void addScene()
    {
        if (sceneListTree().getNumChildren() >= SceneList::maxScenes)
            return;
        const int index = random.nextInt (sceneListTree().getNumChildren() + 1);
        log ("add scene at " + juce::String (index));
        project.undoManager.beginNewTransaction();
        sceneListTree().addChild (ModelDefaults::createScene(), index, &project.undoManager);
    }

    void deleteClip()
    {
        const int t = random.nextInt (numTracks());
        auto clips = clipListTree (t);
        if (clips.getNumChildren() == 0)
            return;
        // Sometimes two at once, within one block.
        for (int n = random.nextInt (3) == 0 ? 2 : 1; n > 0 && clips.getNumChildren() > 0; --n)
        {
            const int c = random.nextInt (clips.getNumChildren());
            log ("delete clip " + juce::String (t) + "/" + juce::String (c));
            project.undoManager.beginNewTransaction();
            clips.removeChild (c, &project.undoManager);
        }
    }

    void deleteScene()
    {
        auto scenes = sceneListTree();
        if (scenes.getNumChildren() == 0)
            return;
        const int s = random.nextInt (scenes.getNumChildren());
        log ("delete scene " + juce::String (s));
        project.undoManager.beginNewTransaction();
        scenes.removeChild (s, &project.undoManager);
    }

    void undoOrRedo()
    {
        const bool undo = random.nextBool();
        log (undo ? "undo" : "redo");
        if (undo)
            project.undoManager.undo();
        else
            project.undoManager.redo();
    }

    void toggleRecord()
    {
        releaseLiveNotes();
        const bool record = ! (bool) playheadTree()[ModelIds::record];
        if (record)
        {
            nextTakeNotes();
            const int grid = extras.nextInt (12);
            log ("takes quantised by grid " + juce::String (grid));
            project.trackListTree().setProperty (ModelIds::quantization, grid, nullptr);
        }
        log ("record " + juce::String ((int) record));
        AudioPropertyWrapperFlusher::flushNow();
        playheadTree().setProperty (ModelIds::record, record, nullptr);
    }

    void armTrack()
    {
        const int t = random.nextInt (numTracks());
        const bool arm = random.nextInt (5) != 0;
        log ("track " + juce::String (t) + " arm " + juce::String ((int) arm));
        project.trackTree (t).setProperty (ModelIds::arm, arm, &project.undoManager);
    }

    void toggleTransport()
    {
        const bool play = ! project.playhead.isPlaying();
        log ("transport " + juce::String ((int) play));
        playheadTree().setProperty (ModelIds::play, play, nullptr);
    }

    void changeTempo()
    {
        const int bpm = 40 + random.nextInt (200);
        log ("tempo " + juce::String (bpm));
        playheadTree().setProperty (ModelIds::bpm, bpm, nullptr);
    }

    void requantise()
    {
        const int t = random.nextInt (numTracks());
        auto clips = clipListTree (t);
        if (clips.getNumChildren() == 0)
            return;
        const int c = random.nextInt (clips.getNumChildren());
        log ("requantise clip " + juce::String (t) + "/" + juce::String (c));
        auto quantizer = clips.getChild (c).getChildWithName (ModelIds::QUANTIZER);
        quantizer.setProperty (ModelIds::quantization, random.nextInt (12), nullptr);
        quantizer.setProperty (ModelIds::adjustNoteStart, random.nextBool(), nullptr);
        quantizer.setProperty (ModelIds::adjustNoteEnd, random.nextBool(), nullptr);
        quantizer.setProperty (ModelIds::amount, 50 + random.nextInt (51), nullptr);
    }

    void setFollowAction()
    {
        auto scenes = sceneListTree();
        if (scenes.getNumChildren() == 0)
            return;
        const int s = random.nextInt (scenes.getNumChildren());
        const int target = random.nextInt (scenes.getNumChildren() + 1) - 1;
        const int repeat = random.nextInt (3);
        log ("scene " + juce::String (s) + " follows " + juce::String (target) + " after " + juce::String (repeat));
        scenes.getChild (s).setProperty (ModelIds::followTarget, target, nullptr);
        scenes.getChild (s).setProperty (ModelIds::followRepeat, repeat, nullptr);
    }

    // Every take plays notes of its own, so that two clips made from takes never share one.
    void nextTakeNotes()
    {
        liveChannel = firstLiveChannel + take % numLiveChannels;
        liveNote = 20 + 3 * ((take / numLiveChannels) % 33);
        ++take;
    }

    void releaseLiveNotes()
    {
        for (int i = 0; i < 3; ++i)
            if (liveHeld[(size_t) i])
            {
                pendingLive.addEvent (juce::MidiMessage::noteOff (liveChannel, liveNote + i), 0);
                liveHeld[(size_t) i] = false;
            }
    }

    // The live input of the next block: while recording, notes of the current take come and go.
    juce::MidiBuffer liveInput (int numSamples)
    {
        juce::MidiBuffer live (pendingLive);
        pendingLive.clear();
        if (finishing || ! (bool) playheadTree()[ModelIds::record] || random.nextInt (3) != 0)
            return live;

        const int i = random.nextInt (3);
        const int position = random.nextInt (numSamples);
        if (liveHeld[(size_t) i])
            live.addEvent (juce::MidiMessage::noteOff (liveChannel, liveNote + i), position);
        else
            live.addEvent (juce::MidiMessage::noteOn (liveChannel, liveNote + i, (juce::uint8) 90), position);
        liveHeld[(size_t) i] = ! liveHeld[(size_t) i];
        return live;
    }

    // One block of the root chain (scene list, tracks, playhead), then the check of what every
    // instrument heard in it.
    bool block()
    {
        const int sizes[] = { 32, 33, 64, 127, 256, 441, 512, 999, 1024, 2047, 2048 };
        const int numSamples = random.nextInt (4) == 0 ? sizes[random.nextInt (11)] : 32 + random.nextInt (maxBlock - 31);

        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        auto midi = liveInput (numSamples);
        const double windowTicks = project.playhead.getWindowEnd() - project.playhead.getWindowStart();
        project.sceneList.processBlock (buffer, midi);
        project.trackList.processBlock (buffer, midi);
        juce::MidiBuffer out;
        project.playhead.processBlock (buffer, out);
        ++blockCount;

        followPlayingClips (windowTicks);
        return checkInstruments() && checkPlayingClipsSounded();
    }

    // A clip that plays: the notes it strikes, how long it has played since it began, and
    // whether any of its notes was heard since.
    struct PlayingClip
    {
        juce::ValueTree node;
        int track = 0;
        std::vector<std::pair<int, int>> notes; // channel (1-16), note number
        double loopLength = 0.0;
        double ticks = 0.0;
        bool heard = false;
    };

    void followPlayingClips (double windowTicks)
    {
        std::vector<PlayingClip> next;
        for (int t = 0; t < numTracks(); ++t)
        {
            auto& clips = project.track (t).getClipList();
            for (int i = 0; i < clips.getNumPlaying(); ++i)
            {
                auto* clip = clips.getPlaying (i);
                if (clip == nullptr || ! clip->isPlaying())
                    continue;
                const auto it = std::find_if (playingClips.begin(), playingClips.end(),
                                              [&] (const PlayingClip& p) { return p.node == clip->getTree() && p.track == t; });
                PlayingClip entry;
                if (it != playingClips.end())
                {
                    entry = *it;
                }
                else
                {
                    entry.node = clip->getTree();
                    entry.track = t;
                    entry.loopLength = clip->getLoopLength();
                    for (const auto& m : entry.node.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP))
                        if (((int) m[ModelIds::byte1] & 0xf0) == 0x90 && (int) m[ModelIds::byte3] > 0)
                            entry.notes.push_back ({ ((int) m[ModelIds::byte1] & 0x0f) + 1, (int) m[ModelIds::byte2] });
                }
                entry.ticks += windowTicks;
                next.push_back (entry);
            }
        }
        playingClips = std::move (next);
    }

    // Every pass of a loop strikes at least one of its notes: a clip that has played two
    // whole passes unheard was launched for nothing.
    bool checkPlayingClipsSounded()
    {
        for (const auto& p : playingClips)
            if (! p.heard && ! p.notes.empty() && p.ticks > 2.0 * p.loopLength + 1.0)
                return fail ("track " + juce::String (p.track) + ": a clip of " + juce::String (p.notes.size())
                             + " notes has played " + juce::String (p.ticks) + " ticks without striking one");
        return true;
    }

    bool checkInstruments()
    {
        for (int t = 0; t < numTracks(); ++t)
        {
            auto* probe = probeOf (project.trackTree (t));
            if (probe == nullptr)
                return fail ("track " + juce::String (t) + " has no probe");

            auto& state = states[(size_t) t];
            for (const auto& block : probe->blocks)
                for (const auto& received : block)
                {
                    const auto& m = received.message;
                    if (! m.isNoteOnOrOff())
                        continue;
                    auto& sounding = state.on[(size_t) (m.getChannel() - 1)][(size_t) m.getNoteNumber()];
                    if (m.isNoteOn())
                    {
                        if (sounding)
                            return fail ("track " + juce::String (t) + ": channel " + juce::String (m.getChannel()) + " note "
                                         + juce::String (m.getNoteNumber()) + " struck again while sounding (sample "
                                         + juce::String (received.samplePosition) + ")");
                        sounding = true;
                        ++notesStruck;
                        if (m.getChannel() > numLiveChannels)
                            ++clipNotesStruck;
                        for (auto& p : playingClips)
                            if (p.track == t && std::find (p.notes.begin(), p.notes.end(), std::make_pair (m.getChannel(), m.getNoteNumber())) != p.notes.end())
                                p.heard = true;
                    }
                    else
                    {
                        // A note-off of a note that does not sound does no harm (a cut
                        // note's own note-off, a live note released after a disarm).
                        sounding = false;
                    }
                }
            probe->blocks.clear();
        }
        return true;
    }

    // The message thread's share between blocks: the mirrors reach the tree, finished takes
    // become clips, dropped clips and scenes are deleted. Chores are called, not waited for;
    // only the recorder's own chore, which builds a take's clip, is pumped until it has run,
    // and that as late as a busy message thread would: right away, a few blocks later, or
    // after loops have passed. (Pumping runs every recorder's chore.)
    void pumpMessageThread()
    {
        AudioPropertyWrapperFlusher::flushNow();
        for (int t = 0; t < project.trackList.getNumTracks(); ++t)
        {
            auto& track = project.track (t);
            auto& readyAt = takeReadyAt[(size_t) t];
            if (! track.getRecorder().hasRecordedClip())
            {
                readyAt = -1;
            }
            else
            {
                if (readyAt < 0)
                {
                    readyAt = blockCount;
                    const int delays[] = { 0, 1, 3, 40 };
                    takeDelay[(size_t) t] = extras.nextInt (5) == 0 ? extras.nextInt (400) : delays[extras.nextInt (4)];
                }
                if (finishing || blockCount - readyAt >= takeDelay[(size_t) t])
                {
                    log ("track " + juce::String (t) + ": take handed over " + juce::String (blockCount - readyAt) + " blocks late");
                    TestSupport::pumpUntil ([&] { return ! track.getRecorder().hasRecordedClip(); }, 2000);
                    readyAt = -1;
                }
            }
            track.getClipList().collectRetired();
        }
        project.sceneList.collectRemovedScenes();
        AudioPropertyWrapperFlusher::flushNow();
    }

    bool finish()
    {
        step = steps;
        finishing = true;
        releaseLiveNotes();
        log ("stop transport");
        playheadTree().setProperty (ModelIds::play, false, nullptr);
        for (int i = 0; i < 4; ++i)
        {
            if (! block())
                return false;
            pumpMessageThread();
        }

        for (int t = 0; t < numTracks(); ++t)
        {
            const auto& state = states[(size_t) t];
            for (int channel = 0; channel < 16; ++channel)
                for (int note = 0; note < 128; ++note)
                    if (state.on[(size_t) channel][(size_t) note])
                        return fail ("track " + juce::String (t) + ": channel " + juce::String (channel + 1) + " note "
                                     + juce::String (note) + " still sounds after the transport stopped");
        }

        // The schedule played: live notes and clips were heard.
        if (notesStruck == 0 || clipNotesStruck == 0)
            return fail ("the schedule struck " + juce::String (notesStruck) + " notes, " + juce::String (clipNotesStruck)
                         + " of them from clips");

        // The engine's clip lists are in step with the tree again.
        for (int t = 0; t < numTracks(); ++t)
        {
            auto& clips = project.track (t).getClipList();
            if (clips.getNumClips() != clipListTree (t).getNumChildren())
                return fail ("track " + juce::String (t) + ": " + juce::String (clips.getNumClips()) + " clips for "
                             + juce::String (clipListTree (t).getNumChildren()) + " CLIP nodes");
        }
        return true;
    }

    bool fail (const juce::String& what)
    {
        std::ostringstream os;
        os << "seed " << seed << " (TRELIN_NOTE_BALANCE_SEED=" << seed << " TRELIN_NOTE_BALANCE_STEPS=" << steps << "), block "
           << blockCount << ": " << what << "\nlast actions:\n";
        for (const auto& line : history)
            os << "  " << line << "\n";
        ADD_FAILURE() << os.str();
        return false;
    }

    juce::int64 seed;
    int steps;
    int step = 0;
    juce::int64 blockCount = 0;
    juce::Random random;
    juce::Random extras;
    Project project;
    std::vector<NoteState> states;
    std::vector<juce::int64> takeReadyAt;
    std::vector<int> takeDelay;
    std::deque<juce::String> history;

    bool finishing = false;
    int take = 0;
    int liveChannel = firstLiveChannel;
    int liveNote = 20;
    std::array<bool, 3> liveHeld {};
    juce::MidiBuffer pendingLive;
    std::vector<PlayingClip> playingClips;
    juce::int64 notesStruck = 0;
    juce::int64 clipNotesStruck = 0;
};

int stepsFromEnvironment (int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("TRELIN_NOTE_BALANCE_STEPS", {});
    return text.isNotEmpty() ? juce::jmax (1, text.getIntValue()) : fallback;
}
} // namespace

TEST (NoteBalance, EveryNoteEndsAndNoneIsStruckTwiceWhateverTheSchedule)
{
    struct Case
    {
        juce::int64 seed;
        int steps;
    };

    // Besides a few plain seeds, the ones that found faults: a scene disarming the armed track
    // left its held live notes sounding (8, 15, 59); turning recording on while takes played
    // restarted them in another phase without cutting their notes (6, 225); a scene launching
    // a clip that already played on an independent track did the same (1275); a take whose
    // events were captured out of time order closed none of its held notes (2063), or kept
    // an event behind its loop end, which never plays (2349).
    std::vector<Case> cases { { 1, 600 },    { 2, 600 },    { 3, 600 }, { 4, 600 },   { 8, 600 },   { 15, 600 },
                              { 59, 600 },   { 1275, 600 }, { 2349, 600 }, { 6, 1500 }, { 225, 1500 }, { 2063, 1500 } };

    const auto chosen = juce::SystemStats::getEnvironmentVariable ("TRELIN_NOTE_BALANCE_SEED", {});
    if (chosen.isNotEmpty())
        cases = { { chosen.getLargeIntValue(), 600 } };

    for (const auto& c : cases)
    {
        ScheduleRun run (c.seed, stepsFromEnvironment (c.steps));
        if (! run.play())
            break;
    }
}
