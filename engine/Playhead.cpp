// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playhead.h"

#include "engine/ClipList.h"
#include "engine/Recorder.h"
#include "engine/SceneList.h"
#include "engine/Track.h"
#include "engine/TrackList.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
// One MIDI timing clock every 40 ticks: 24 per quarter note.
constexpr std::int64_t ticksPerClock = 40;
// Units of the position counts per tick, per sample a second: the least number that makes
// a sample a whole number of units at every denominator (1 to 16).
constexpr std::int64_t unitsPerTickPerHertz = 16;
// 960 ticks a quarter note x 4 quarters / 60 seconds: ticks a minute per beat a minute.
constexpr std::int64_t ticksPerMinutePerBpm = 64;
using MusicalTime::barGrid;
using MusicalTime::beatGrid;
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

std::int64_t Playhead::unitsPerSample (const MusicalTime::Rate& rate) noexcept
{
    if (rate.sampleRate <= 0.0 || rate.bpm <= 0)
        return 0;

    if (rate.sampleRate != countRate)
    {
        // Another device rate: the counts move to the new unit, rounded once.
        if (countRate > 0.0)
        {
            const auto scale = static_cast<long double> (rate.sampleRate) / static_cast<long double> (countRate);
            for (auto* count : { &startUnits, &endUnits, &freerunUnits, &previousClockUnits, &clockUnits })
                *count = std::llround (static_cast<long double> (*count) * scale);
        }
        countRate = rate.sampleRate;
    }

    return static_cast<std::int64_t> (rate.bpm) * unitsPerTickPerHertz * ticksPerMinutePerBpm / rate.denominator;
}

double Playhead::toTicks (std::int64_t units) const noexcept
{
    return countRate > 0.0 ? static_cast<double> (units) / (unitsPerTickPerHertz * countRate) : 0.0;
}

void Playhead::publishWindow (std::uint32_t stopsBefore) noexcept
{
    const auto end = toTicks (endUnits);
    windowStart.store (toTicks (startUnits));
    windowEnd.store (end);
    ticks.set (end);

    // A stop that ran while this block advanced has already reset the window; it must not be
    // left holding this block's advance.
    if (stopCount.load() != stopsBefore)
    {
        windowStart.store (0.0);
        windowEnd.store (0.0);
        ticks.set (0.0);
    }
}

void Playhead::beginBlock (int numSamples) noexcept
{
    const auto stopsBefore = stopCount.load();

    // Only a window that the previous block advanced: the first block after a start, and
    // every block while stopped, see [0, 0).
    if (! play.get() || ! wasPlaying || stopsBefore != stopsSeen)
        return;

    endUnits = startUnits + unitsPerSample (MusicalTime::rateOf (tempo)) * std::max (numSamples, 0);
    publishWindow (stopsBefore);
}

void Playhead::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Read before play: a stop that lands after play was read changes the count before this
    // block ends, and the block then clears the window again.
    const auto stopsBefore = stopCount.load();
    const bool p = play.get();
    const int n = buffer.getNumSamples();
    const auto perSample = unitsPerSample (MusicalTime::rateOf (tempo));
    const auto length = perSample * std::max (n, 0);

    if (stopsBefore != stopsSeen)
    {
        stopsSeen = stopsBefore;
        startUnits = endUnits = 0;
    }

    if (const auto starts = startCount.load(); starts != startsSeen)
    {
        startsSeen = starts;
        freerunUnits = 0;
    }

    if (p)
    {
        startUnits = endUnits;
        endUnits = startUnits + length;
        freerunUnits = endUnits;
        publishWindow (stopsBefore);
    }
    else
    {
        startUnits = endUnits = 0;
        freerunUnits += length;
    }

    ticksFreerun.set (toTicks (freerunUnits));

    if (p && ! wasPlaying)
    {
        midi.addEvent (juce::MidiMessage::midiStart(), 0);
        previousClockUnits = 0;
        clockUnits = 0;
    }
    else if (wasPlaying && ! p)
    {
        midi.addEvent (juce::MidiMessage::midiStop(), 0);
    }

    wasPlaying = p;

    previousClockUnits = clockUnits;
    clockUnits += length;

    if (n <= 0 || perSample <= 0)
        return;

    // Every multiple of 40 ticks in (previous count, count], at its own sample counted from
    // this block's start (n when it falls exactly on the block's end). At most one clock for
    // every 1.3 samples at the fastest tempo and slowest rate the counts allow.
    const auto unitsPerClock = static_cast<std::int64_t> (ticksPerClock * unitsPerTickPerHertz * countRate);
    for (auto m = (previousClockUnits / unitsPerClock + 1) * unitsPerClock; m <= clockUnits; m += unitsPerClock)
    {
        const auto into = m - previousClockUnits;
        midi.addEvent (juce::MidiMessage::midiClock(), (int) ((2 * into + perSample) / (2 * perSample)));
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
    const double barLength = MusicalTime::gridLengthTicks (beatGrid, timeSig) * (numerator >= 1 ? numerator : 4);
    info.setBarCount ((juce::int64) (end / barLength));
    info.setPpqPosition (start / MusicalTime::ticksPerQuarterNote);
    info.setPpqPositionOfLastBarStart (MusicalTime::quantiseDown (barGrid, end, timeSig, MusicalTime::fullStrength) / MusicalTime::ticksPerQuarterNote);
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
            startCount.fetch_add (1);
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
        if (record.refresh())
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
        sceneList->requestRestart();

    if (trackList != nullptr)
        for (int i = 0; i < trackList->getNumTracks(); ++i)
            if (auto* track = trackList->getTrack (i))
                track->getClipList().requestRestart();
}

void Playhead::raiseStopRequests()
{
    if (sceneList != nullptr)
        sceneList->requestStop();

    if (trackList != nullptr)
        for (int i = 0; i < trackList->getNumTracks(); ++i)
            if (auto* track = trackList->getTrack (i))
                track->getClipList().requestStop();
}
