// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playhead.h"

#include "engine/ClipList.h"
#include "engine/Recorder.h"
#include "engine/SceneList.h"
#include "engine/Track.h"
#include "engine/TrackList.h"
#include "model/ModelIds.h"

#include <cmath>

namespace
{
// One MIDI timing clock every 40 ticks: 24 per quarter note.
constexpr double ticksPerClock = 40.0;
constexpr int gridBar = 4;
constexpr int gridBeat = 5;
} // namespace

Playhead::Playhead (juce::ValueTree playheadTree, TrackList* tracks, SceneList* scenes)
    : tree (playheadTree),
      bpm (tree, ModelIds::bpm, nullptr, 0),
      play (tree, ModelIds::play, nullptr, false),
      record (tree, ModelIds::record, this),
      waitForFirstNoteOn (tree, ModelIds::waitForFirstNoteOn, this),
      recordEnable (tree, ModelIds::recordEnable, nullptr, false),
      sampleRate (tree, ModelIds::sampleRate, nullptr, 0.0),
      ticks (tree, ModelIds::ticks, this),
      ticksFreerun (tree, ModelIds::ticksFreerun, this),
      timeSig (tree.getChildWithName (ModelIds::TIME_SIG)),
      trackList (tracks),
      sceneList (scenes)
{
    tree.addListener (this);
}

Playhead::~Playhead()
{
    tree.removeListener (this);
}

void Playhead::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

double Playhead::blockLengthTicks (int numSamples) const noexcept
{
    return MusicalTime::samplesToTicks ((double) numSamples, tempo);
}

void Playhead::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Read before play: a stop that lands after play was read changes the count before this
    // block ends, and the block then clears the window again.
    const auto stopsBefore = stopCount.load();
    const bool p = play.get();
    const int n = buffer.getNumSamples();
    const double length = blockLengthTicks (n);

    double freerun;
    if (p)
    {
        const double end = windowEnd.load();
        windowStart.store (end);
        windowEnd.store (end + length);
        ticks.set (end + length);
        freerun = end + length;

        // A stop that ran while this block advanced has already reset the window; it must
        // not be left holding this block's advance.
        if (stopCount.load() != stopsBefore)
        {
            windowStart.store (0.0);
            windowEnd.store (0.0);
            ticks.set (0.0);
        }
    }
    else
    {
        freerun = ticksFreerun.get() + length;
    }

    ticksFreerun.set (freerun);

    if (p && ! wasPlaying)
    {
        midi.addEvent (juce::MidiMessage::midiStart(), 0);
        previousClockTicks = 0.0;
        clockTicks = 0.0;
    }
    else if (wasPlaying && ! p)
    {
        midi.addEvent (juce::MidiMessage::midiStop(), 0);
    }

    wasPlaying = p;

    previousClockTicks = clockTicks;
    clockTicks += length;

    if (n <= 0)
        return;

    for (double m = (std::floor (previousClockTicks / ticksPerClock) + 1.0) * ticksPerClock; m <= clockTicks; m += ticksPerClock)
    {
        const auto offset = std::round (std::fmod (MusicalTime::ticksToSamples (m, tempo), (double) n));
        midi.addEvent (juce::MidiMessage::midiClock(), (int) offset);
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Playhead::getPosition() const
{
    const double start = windowStart.load();
    const double end = windowEnd.load();
    const int numerator = timeSig.numerator.get();
    const int denominator = timeSig.denominator.get();

    PositionInfo info;
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });

    const double seconds = MusicalTime::ticksToSeconds (start, tempo);
    info.setTimeInSeconds (seconds);
    info.setTimeInSamples ((juce::int64) (sampleRate.get() * seconds));
    info.setBpm ((double) bpm.get());

    // A numerator below 1 (a damaged file) counts as the default 4, as in every grid length.
    const double barLength = MusicalTime::gridLengthTicks (gridBeat, timeSig) * (numerator >= 1 ? numerator : 4);
    info.setBarCount ((juce::int64) (end / barLength));
    info.setPpqPosition (start / MusicalTime::ticksPerQuarterNote);
    info.setPpqPositionOfLastBarStart (MusicalTime::quantiseDown (gridBar, end, timeSig, 100) / MusicalTime::ticksPerQuarterNote);
    info.setIsPlaying (play.get());
    info.setIsRecording (record.get());
    return info;
}

void Playhead::recordingStarted() noexcept
{
    ++activeRecorders;
}

void Playhead::recordingFinished() noexcept
{
    if (activeRecorders == 1)
        record.set (false);
    activeRecorders = juce::jmax (0, activeRecorders - 1);
}

void Playhead::setRecordEnable (bool shouldBeEnabled)
{
    recordEnable = shouldBeEnabled;
}

void Playhead::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree != tree)
        return;

    if (property == ModelIds::play)
    {
        play.forceUpdateOfCachedValue();
        if (play.get())
        {
            ticksFreerun.set (0.0);
            raiseRestartRequests();
        }
        else
        {
            // Before the window is cleared: every take ends at the window end of the moment.
            if (trackList != nullptr)
                for (int i = 0; i < trackList->getNumTracks(); ++i)
                    if (auto* track = trackList->getTrack (i); track != nullptr && track->getRecorder().isBusy())
                        track->getRecorder().stopWithTransport();

            // Counted after play turned false and before the window is cleared: see
            // processBlock.
            stopCount.fetch_add (1);
            windowStart.store (0.0);
            windowEnd.store (0.0);
            ticks.set (0.0);
            record.set (false); // through the mirror: the record branch below does not run
            raiseStopRequests();
        }
    }
    else if (property == ModelIds::record)
    {
        record.refresh();
        if (record.get())
        {
            if (! play.get())
                play = true; // runs the play branch through this listener

            raiseRestartRequests();

            if (trackList != nullptr)
                for (int i = 0; i < trackList->getNumTracks(); ++i)
                    if (auto* track = trackList->getTrack (i); track != nullptr && track->isArmed())
                        track->getRecorder().arm();
        }
        else if (trackList != nullptr)
        {
            // Every take that is armed, waiting or recording ends. The record and waiting
            // flags alone miss a take between them: the block that finds the first note
            // clears the one before it raises the other, and a take waiting for a quantised
            // start raises neither.
            for (int i = 0; i < trackList->getNumTracks(); ++i)
                if (auto* track = trackList->getTrack (i))
                    if (auto& recorder = track->getRecorder(); recorder.isBusy())
                        recorder.stop();
        }
    }
}

void Playhead::raiseRestartRequests()
{
    if (sceneList != nullptr)
        sceneList->restartRequested.store (true);

    if (trackList != nullptr)
        for (int i = 0; i < trackList->getNumTracks(); ++i)
            if (auto* track = trackList->getTrack (i))
                track->getClipList().restartRequested.store (true);
}

void Playhead::raiseStopRequests()
{
    if (sceneList != nullptr)
        sceneList->stopRequested.store (true);

    if (trackList != nullptr)
        for (int i = 0; i < trackList->getNumTracks(); ++i)
            if (auto* track = trackList->getTrack (i))
                track->getClipList().stopRequested.store (true);
}
