// SPDX-License-Identifier: GPL-3.0-or-later
#include "TakePlayback.h"

#include "engine/ClipPlayer.h"
#include "engine/Playhead.h"
#include "engine/Recorder.h"

#include <algorithm>
#include <cmath>

TakePlayback::TakePlayback (const Playhead& ph)
    : playhead (ph), hanging (ph)
{
}

TakePlayback::~TakePlayback() = default;

void TakePlayback::prepare()
{
    if (ownedRoom != nullptr)
        return;

    auto made = std::make_unique<Room>();
    made->input.resize ((size_t) maxEvents);
    made->input.clear();
    made->workspace.reserve ((size_t) maxEvents);
    made->pattern.resize (made->workspace.getOutputRoom());
    made->pattern.clear();
    ownedRoom = std::move (made);
    room.store (ownedRoom.get(), std::memory_order_release);
}

bool TakePlayback::begin (const TakeEnd& take)
{
    state = State::none;
    auto* r = room.load (std::memory_order_acquire);
    if (r == nullptr || take.timeSig == nullptr || take.numEvents + 3 > maxEvents || ! (take.loopLength >= MidiMessageLoop::minimumLength))
        return false;

    // The loop as its clip's sequence holds it: the markers first at equal times, in the order
    // START, END, SYNC, then the messages in the order played, each read as the loop reads a
    // stored message.
    auto& input = r->input;
    input.clear();
    Quantizer::Step markers[3];
    markers[0].tick = 0.0;
    markers[0].marker = MidiMessageLoop::Marker::start;
    markers[1].tick = take.loopLength;
    markers[1].marker = MidiMessageLoop::Marker::end;
    markers[2].tick = take.syncOffset;
    markers[2].marker = MidiMessageLoop::Marker::sync;
    // Stable, and without the buffer a library stable sort may take.
    for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && markers[j].tick < markers[j - 1].tick; --j)
            std::swap (markers[j], markers[j - 1]);

    size_t nextMarker = 0;
    for (int i = 0; i < take.numEvents; ++i)
    {
        const auto& event = take.events[i];
        while (nextMarker < 3 && markers[nextMarker].tick <= event.tick)
            input.push_back (markers[nextMarker++]);

        Quantizer::Step step;
        step.tick = event.tick;
        step.bytes[0] = event.bytes[0];
        step.size = (juce::uint8) juce::MidiMessage::getMessageLengthFromFirstByte (event.bytes[0]);
        for (int b = 1; b < step.size; ++b)
            step.bytes[b] = event.bytes[b] & 0x7f;
        input.push_back (step);
    }
    while (nextMarker < 3)
        input.push_back (markers[nextMarker++]);

    if (! Quantizer::rewrite (input, take.quantizer, *take.timeSig, r->workspace, r->pattern, true))
        return false;

    serial = take.serial;
    length = take.loopLength;
    loopSync = take.syncOffset;
    startTick = Recorder::clipStartFor (take.loopEnd, take.loopLength, take.endTick);
    offset = startTick;
    syncTicks = loopSync + offset - length;
    // From its end, or from its loop end when the stop came after it (a take cut back to its
    // bar count): what fell due since then is late.
    since = std::min (take.endTick, take.loopEnd);
    lateChecked = false;
    state = State::playing;
    return true;
}

void TakePlayback::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart)
{
    if (state != State::playing)
        return;

    if (! lateChecked)
    {
        lateChecked = true;
        if (since < from)
            playLate (midi, since, from);
    }

    // What lies before the take's end was played by hand, and recorded.
    from = std::max (from, since);
    if (from >= to)
        return;

    ClipPlayer::renderPattern (room.load (std::memory_order_relaxed)->pattern, length, offset, syncTicks, hanging, buffer, midi, from,
                               to, blockStart, playhead.getTempo());
}

void TakePlayback::playLate (juce::MidiBuffer& midi, double lateFrom, double until)
{
    // Only within the pass in progress: a take ends at most a block or so after its loop end.
    if (until - lateFrom >= length)
        return;

    const auto& steps = room.load (std::memory_order_relaxed)->pattern;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];
        const auto t = step.tick + offset;
        if (! (lateFrom <= t && t < until))
            continue;

        if (step.marker == MidiMessageLoop::Marker::sync)
            syncTicks += length;
        if (step.marker != MidiMessageLoop::Marker::none || step.size == 0)
            continue;

        // At the block's first sample, each once: a note that is over by then is left out,
        // with its note-off; one that still sounds is struck late and ends at its own time.
        const juce::MidiMessage message (step.bytes, (int) step.size, t);
        if (message.isNoteOn())
        {
            if (step.noteOff >= 0)
            {
                const auto& off = steps[(size_t) step.noteOff];
                const auto offAt = off.tick + offset + (off.tick < step.tick ? length : 0.0);
                if (offAt < until)
                    continue;
            }
            if (hanging.isSounding (message))
            {
                const auto off = juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber());
                midi.addEvent (off, 0);
                hanging.noteOff (off);
            }
            hanging.noteOn (message);
        }
        else if (message.isNoteOff() && ! hanging.noteOff (message))
        {
            continue;
        }
        midi.addEvent (step.bytes, (int) step.size, 0);
    }
}

void TakePlayback::stop (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart, State next)
{
    // A take waiting to resync is stopped too, as its clip in the playing set would be.
    if (state == State::resync && next == State::cancelled)
        state = next;
    if (state != State::playing)
        return;

    hanging.flush (buffer, midi, tick, blockStart);
    state = next;
}

void TakePlayback::restartInSync (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick)
{
    if (state != State::playing)
        return;

    // As the clip player's start in sync: a loop already on the grid keeps its place and its
    // notes.
    const auto placeAt = ClipPlayer::syncedOffset (tick, length, loopSync);
    // Far less than a sample: only rounding of the same place.
    constexpr double samePlace = 1.0e-6;
    if (! (std::abs (placeAt - offset) <= samePlace || std::abs (placeAt - (offset + length)) <= samePlace))
    {
        hanging.flush (buffer, midi, tick, tick);
        offset = placeAt;
    }
    syncTicks = loopSync + placeAt - length;
    startTick = tick;
}
