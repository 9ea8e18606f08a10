// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quantizer.h"

#include "engine/MidiMessageLoop.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <algorithm>
#include <vector>

Quantizer::Quantizer (const juce::ValueTree& node)
    : tree (node)
{
    quantization.referTo (tree, ModelIds::quantization, nullptr, 0);
    adjustNoteStart.referTo (tree, ModelIds::adjustNoteStart, nullptr, false);
    adjustNoteEnd.referTo (tree, ModelIds::adjustNoteEnd, nullptr, false);
    adjustNoteExpression.referTo (tree, ModelIds::adjustNoteExpression, nullptr, false);
    amount.referTo (tree, ModelIds::amount, nullptr, 0);
}

Quantizer::~Quantizer() = default;

namespace
{
// Channel pressure, pitch bend and controller 74 (brightness) shape a sounding note; they
// travel with the note they lie in.
bool isExpressionOn (const juce::MidiMessage& message, int channel) noexcept
{
    const auto* data = message.getRawData();
    const auto status = data[0];

    if (status >= 0xf0 || (status & 0x0f) + 1 != channel)
        return false;

    switch (status & 0xf0)
    {
        case 0xd0:
        case 0xe0: return true;
        case 0xb0: return message.getRawDataSize() >= 2 && data[1] == 74;
        default:   return false;
    }
}
} // namespace

void Quantizer::quantise (juce::MidiMessageSequence& sequence, const TimeSig& timeSig) const
{
    const int mode = quantization.get();
    const bool moveStart = adjustNoteStart.get();
    const bool moveEnd = adjustNoteEnd.get();
    const bool moveExpression = adjustNoteExpression.get();
    const int strength = amount.get();

    const auto nearest = [&] (double t) { return MusicalTime::quantiseNearest (mode, t, timeSig, strength); };

    sequence.updateMatchedPairs();

    double syncMarker = 0.0, startMarker = 0.0, endMarker = 0.0;
    bool inTimeOrder = true;
    double previousTime = 0.0;

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer (i)->message;
        const auto time = message.getTimeStamp();

        if (i > 0 && time < previousTime)
            inTimeOrder = false;
        previousTime = time;

        switch (MidiMessageLoop::markerOf (message))
        {
            case MidiMessageLoop::Marker::sync:  syncMarker = time; break;
            case MidiMessageLoop::Marker::start: startMarker = time; break;
            case MidiMessageLoop::Marker::end:   endMarker = time; break;
            default: break;
        }
    }

    // The grid counts from the sync point, so that it lines up with the song's bars however
    // the recording was cut.
    sequence.addTimeToMessages (-syncMarker);

    const auto endTime = sequence.getEndTime();
    const auto* const first = sequence.begin();
    const auto* const last = sequence.end();
    juce::MidiMessageSequence result;

    const auto noteOffOf = [] (const juce::MidiMessageSequence::MidiEventHolder& holder) {
        return holder.noteOffObject != nullptr
                   ? holder.noteOffObject->message
                   : juce::MidiMessage::noteOff (holder.message.getChannel(), holder.message.getNoteNumber(), (juce::uint8) 0);
    };

    struct MovedNote
    {
        int channel, noteNumber;
        double recordedStart, recordedEnd; // as played
        double gridStart, gridEnd;         // as the grid moved them; the expression follows these
        double start, end;                 // as they sound, cut where the next note of the key starts
        bool dropped = false;
    };
    std::vector<MovedNote> notes;

    for (const auto* holder : sequence)
    {
        const auto& message = holder->message;
        if (! message.isNoteOn())
            continue;

        const auto noteStart = message.getTimeStamp();
        const auto noteEnd = holder->noteOffObject != nullptr ? noteOffOf (*holder).getTimeStamp() : std::max (noteStart, endTime);

        auto newStart = noteStart;
        auto newEnd = noteEnd;

        if (moveStart)
        {
            newStart = nearest (noteStart);
            newEnd = std::min (endTime, noteEnd + (newStart - noteStart));
        }

        if (moveEnd)
            newEnd = nearest (noteEnd);

        notes.push_back ({ message.getChannel(), message.getNoteNumber(), noteStart, noteEnd, newStart, newEnd, newStart, newEnd });
    }

    // Two notes of one key moved onto each other would strike the key while it sounds: the
    // earlier note ends where the later one starts, and of two that start together one stays,
    // as long as the longer. Notes come in recorded order, which the grid keeps.
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& earlier = notes[i];
        for (size_t j = i + 1; j < notes.size(); ++j)
        {
            auto& later = notes[j];
            if (later.channel != earlier.channel || later.noteNumber != earlier.noteNumber)
                continue;

            if (later.start < earlier.end)
            {
                if (later.start <= earlier.start)
                {
                    later.start = earlier.start;
                    later.end = std::max (later.end, earlier.end);
                    earlier.dropped = true;
                }
                else
                {
                    earlier.end = later.start;
                }
            }
            break;
        }
    }

    size_t noteIndex = 0;

    for (const auto* holder : sequence)
    {
        const auto& message = holder->message;

        if (MidiMessageLoop::markerOf (message) != MidiMessageLoop::Marker::none)
        {
            result.addEvent (message);
            continue;
        }

        if (! message.isNoteOn())
            continue;

        const auto& note = notes[noteIndex++];
        const auto noteStart = note.recordedStart, noteEnd = note.recordedEnd;
        const auto newStart = note.gridStart, newEnd = note.gridEnd;

        // In time order only the events from the note's start onwards can lie inside it.
        const auto* from = inTimeOrder ? std::partition_point (first, last, [noteStart] (const auto* h)
                                                               { return h->message.getTimeStamp() < noteStart; })
                                       : first;
        const auto channel = message.getChannel();

        for (const auto* other = from; other != last; ++other)
        {
            const auto& expression = (*other)->message;
            const auto time = expression.getTimeStamp();

            if (inTimeOrder && time > noteEnd)
                break;

            if (time < noteStart || time > noteEnd || ! isExpressionOn (expression, channel))
                continue;

            auto newTime = time;

            if (moveExpression)
                newTime = noteEnd != noteStart ? newStart + (time - noteStart) * (newEnd - newStart) / (noteEnd - noteStart)
                                               : newStart;

            result.addEvent (expression.withTimeStamp (newTime));
        }

        if (! note.dropped)
        {
            result.addEvent (message.withTimeStamp (note.start));
            result.addEvent (noteOffOf (*holder).withTimeStamp (note.end));
        }
    }

    result.addTimeToMessages (syncMarker);

    // A note pulled before the loop start re-enters at the loop's end.
    for (auto* holder : result)
        if (holder->message.getTimeStamp() < startMarker)
            holder->message.addToTimeStamp (endMarker - startMarker);

    result.updateMatchedPairs();
    result.sort();
    sequence.swapWith (result);
}
