// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipPlayer.h"

#include "engine/BlockOffset.h"
#include "engine/ClipLauncher.h"
#include "engine/Playhead.h"
#include "model/ModelIds.h"

#include <cmath>

ClipPlayer::ClipPlayer (juce::ValueTree clipTree, Playhead& ph, ClipLauncher& clipLauncher)
    : tree (std::move (clipTree)),
      loop (tree.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)),
      timeSig (tree.getChildWithName (ModelIds::TIME_SIG)),
      play (tree, ModelIds::play, nullptr),
      startTicks (tree, ModelIds::startTicks, nullptr),
      syncTicks (tree, ModelIds::syncTicks, nullptr),
      quantizer (tree.getChildWithName (ModelIds::QUANTIZER)),
      playhead (ph),
      hangingNotes (ph),
      launcher (clipLauncher)
{
    // A clip never starts out playing, whatever a project file stored.
    startTicks.set (0.0);
    syncTicks.set (0.0);
    play.set (false);
    tree.addListener (this);
}

ClipPlayer::~ClipPlayer()
{
    tree.removeListener (this);
}

void ClipPlayer::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier&)
{
    if (changedTree.hasType (ModelIds::QUANTIZER))
        requantise.store (true);
}

void ClipPlayer::start (double x, bool sync)
{
    const auto length = loop.getLength();
    const auto s = loop.syncTicks.get();

    sequence = loop.toSequence();
    sequence.addTimeToMessages (x);

    if (sync)
    {
        const auto a = std::fmod (x, length);
        sequence.addTimeToMessages (-a);
        sequence.addTimeToMessages (-s);
        if (length <= s + a)
            sequence.addTimeToMessages (length);
    }

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer (i)->message;
        if (MidiMessageLoop::markerOf (message) == MidiMessageLoop::Marker::sync)
        {
            syncTicks.set (message.getTimeStamp() - length);
            break;
        }
    }

    quantizer.quantise (sequence, timeSig);
    startTicks.set (x);

    if (playhead.isPlaying())
        play.set (true);

    launcher.setLaunch (true);
    launcher.setLaunchFromRemote (true);
    launcher.clearOtherRemoteLaunches();
}

void ClipPlayer::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart)
{
    const auto length = loop.getLength();

    if (requantise.exchange (false))
    {
        hangingNotes.flush (buffer, midi, from, blockStart);
        const auto shift = sequence.getNumEvents() > 0 ? sequence.getEventTime (0) : 0.0;
        sequence = loop.toSequence();
        sequence.addTimeToMessages (shift);
        quantizer.quantise (sequence, timeSig);
    }

    const auto numSamples = buffer.getNumSamples();
    const auto& tempo = playhead.getTempo();

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer (i)->message;
        const auto t = message.getTimeStamp();

        if (! (from <= t && t < to))
            continue;

        if (message.isNoteOn())
        {
            midi.addEvent (message, blockOffset (t, blockStart, numSamples, tempo));
            hangingNotes.noteOn (message);
        }
        else if (message.isNoteOff())
        {
            midi.addEvent (message, blockOffset (t, blockStart, numSamples, tempo));
            hangingNotes.noteOff (message);
        }
        else if (message.isTextMetaEvent())
        {
            const auto marker = MidiMessageLoop::markerOf (message);
            if (marker == MidiMessageLoop::Marker::end)
            {
                // The next pass: every event moves one loop length on and the scan restarts.
                sequence.addTimeToMessages (length);
                i = -1;
            }
            else if (marker == MidiMessageLoop::Marker::sync)
            {
                syncTicks.set (syncTicks.get() + length);
            }
        }
        else if (! message.isMetaEvent())
        {
            midi.addEvent (message, blockOffset (t, blockStart, numSamples, tempo));
        }
    }
}

void ClipPlayer::stop (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart)
{
    hangingNotes.flush (buffer, midi, tick, blockStart);
    play.set (false);
    launcher.setLaunch (false);
    launcher.setLaunchFromRemote (false);
    syncTicks.set (0.0);
}

void ClipPlayer::flushHangingNotes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart)
{
    hangingNotes.flush (buffer, midi, tick, blockStart);
}
