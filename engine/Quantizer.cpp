// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quantizer.h"

#include "engine/MidiMessageLoop.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <algorithm>
#include <numeric>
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

    const auto noteOffOf = [] (const juce::MidiMessageSequence::MidiEventHolder& holder) {
        return holder.noteOffObject != nullptr
                   ? holder.noteOffObject->message
                   : juce::MidiMessage::noteOff (holder.message.getChannel(), holder.message.getNoteNumber(), (juce::uint8) 0);
    };

    // Where a time of the sync point's frame lies in the loop: back from the sync point, and
    // pulled round to the loop's end when the grid moved it before the start.
    const auto loopLength = endMarker - startMarker;
    const auto place = [&] (double t) {
        t += syncMarker;
        return t < startMarker ? t + loopLength : t;
    };

    struct MovedNote
    {
        int channel, noteNumber;
        double recordedStart, recordedEnd; // as played
        double gridStart, gridEnd;         // as the grid moved them; the expression follows these
        double start, end;                 // placed in the loop, cut where the next note of the key starts
        bool dropped = false;
        int endsBefore = -1;               // the note at whose start this one was cut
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

        // A note moved onto or past the loop's end would never be struck: it starts the next pass.
        auto placedStart = place (newStart);
        if (placedStart >= endMarker && loopLength > 0.0)
            placedStart -= loopLength;
        // A note-off at or past the loop's end would come round only after the next pass's
        // "END" had moved the loop on again, and the note would ring across the wrap: it ends
        // at the loop end, before the next pass begins. (One pulled round from the start ends
        // in the next pass, where it was played.)
        auto placedEnd = place (newEnd);
        if (loopLength > 0.0 && placedEnd > endMarker && placedStart <= placedEnd)
            placedEnd = endMarker;
        notes.push_back ({ message.getChannel(), message.getNoteNumber(), noteStart, noteEnd, newStart, newEnd, placedStart, placedEnd });
    }

    // Two notes of one key moved onto each other would strike the key while it sounds: the
    // earlier note ends where the later one starts, and of two that start together the later
    // played stays, as long as the longer. This is judged where the notes lie in the loop, read
    // round it (a key's first note follows its last one a loop later): a note pulled round
    // from the start can land on another.
    const bool roundTheLoop = loopLength > 0.0;
    const auto soundsUntil = [&] (const MovedNote& n) { return n.end < n.start && roundTheLoop ? n.end + loopLength : n.end; };
    const auto sameKey = [] (const MovedNote& a, const MovedNote& b) { return a.channel == b.channel && a.noteNumber == b.noteNumber; };

    std::vector<size_t> byKey (notes.size());
    std::iota (byKey.begin(), byKey.end(), size_t { 0 });
    std::stable_sort (byKey.begin(), byKey.end(), [&] (size_t a, size_t b) {
        const auto& x = notes[a];
        const auto& y = notes[b];
        if (x.channel != y.channel)
            return x.channel < y.channel;
        if (x.noteNumber != y.noteNumber)
            return x.noteNumber < y.noteNumber;
        return x.start < y.start;
    });

    std::vector<size_t> kept;
    for (size_t groupBegin = 0; groupBegin < byKey.size();)
    {
        auto groupEnd = groupBegin + 1;
        while (groupEnd < byKey.size() && sameKey (notes[byKey[groupBegin]], notes[byKey[groupEnd]]))
            ++groupEnd;

        kept.clear();
        for (auto k = groupBegin; k < groupEnd; ++k)
        {
            auto& note = notes[byKey[k]];
            if (! kept.empty() && notes[kept.back()].start == note.start)
            {
                auto& earlier = notes[kept.back()];
                if (soundsUntil (earlier) > soundsUntil (note))
                    note.end = earlier.end;
                earlier.dropped = true;
                kept.back() = byKey[k];
            }
            else
            {
                kept.push_back (byKey[k]);
            }
        }

        for (size_t k = 0; k < kept.size(); ++k)
        {
            const bool wraps = k + 1 == kept.size();
            if (wraps && ! roundTheLoop)
                break;
            auto& note = notes[kept[k]];
            const auto next = kept[wraps ? 0 : k + 1];
            // One that ends exactly where the next starts must end before it, too.
            const auto nextStart = notes[next].start + (wraps ? loopLength : 0.0);
            if (soundsUntil (note) >= nextStart)
            {
                if (soundsUntil (note) > nextStart)
                    note.end = notes[next].start;
                note.endsBefore = (int) next;
            }
        }
        groupBegin = groupEnd;
    }

    // The rewritten loop, in the order of time and, at equal times, of writing (a note's
    // expression before its note-off), except that a note cut where the next of its key starts
    // ends before that one begins.
    struct Out
    {
        double time;
        double order;
        juce::MidiMessage message;
        int note = -1;       // the note whose note-on or note-off this is
        bool noteOn = false;
    };
    std::vector<Out> out;
    std::vector<double> firstOrder (notes.size(), 0.0);
    double order = 0.0;
    size_t noteIndex = 0;

    for (const auto* holder : sequence)
    {
        const auto& message = holder->message;

        if (MidiMessageLoop::markerOf (message) != MidiMessageLoop::Marker::none)
        {
            out.push_back ({ place (message.getTimeStamp()), order++, message });
            continue;
        }

        if (! message.isNoteOn())
            continue;

        const auto index = noteIndex++;
        const auto& note = notes[index];
        const auto noteStart = note.recordedStart, noteEnd = note.recordedEnd;
        const auto newStart = note.gridStart, newEnd = note.gridEnd;
        firstOrder[index] = order;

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

            out.push_back ({ place (newTime), order++, expression });
        }

        if (! note.dropped)
        {
            out.push_back ({ note.start, order++, message, (int) index, true });
            out.push_back ({ note.end, order++, noteOffOf (*holder), (int) index, false });
        }
    }

    for (auto& o : out)
        if (o.note >= 0 && ! o.noteOn && notes[(size_t) o.note].endsBefore >= 0)
            o.order = firstOrder[(size_t) notes[(size_t) o.note].endsBefore] - 0.5;

    std::sort (out.begin(), out.end(), [] (const Out& a, const Out& b) { return a.time < b.time || (a.time == b.time && a.order < b.order); });

    // Each note-on linked to its own note-off, also one that lies before it, round the loop.
    std::vector<std::pair<juce::MidiMessageSequence::MidiEventHolder*, juce::MidiMessageSequence::MidiEventHolder*>> links (notes.size());
    juce::MidiMessageSequence result;
    for (const auto& o : out)
    {
        auto* added = result.addEvent (o.message.withTimeStamp (o.time));
        if (o.note >= 0)
            (o.noteOn ? links[(size_t) o.note].first : links[(size_t) o.note].second) = added;
    }
    for (const auto& [on, off] : links)
        if (on != nullptr)
            on->noteOffObject = off;

    sequence.swapWith (result);
}
