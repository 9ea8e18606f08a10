// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quantizer.h"

#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

Quantizer::Settings Quantizer::getSettings() const noexcept
{
    return { quantization.get(), adjustNoteStart.get(), adjustNoteEnd.get(), adjustNoteExpression.get(), amount.get() };
}

void Quantizer::Workspace::reserve (size_t events)
{
    // A loop's note-ons are at most half its events when each has its note-off, as every
    // take's has.
    const auto maxNotes = events / 2 + 1;
    notes.reserve (maxNotes);
    byKey.reserve (maxNotes);
    kept.reserve (maxNotes);
    firstOrder.reserve (maxNotes);
    links.reserve (2 * maxNotes);
    nextOfKey.reserve (events);
    expression.reserve (events);
    out.reserve (2 * events);

    // Written once here, so that the first rewrite does not take the memory's first-touch
    // faults on the thread that runs it.
    const auto touch = [] (auto& v) {
        v.resize (v.capacity());
        v.clear();
    };
    touch (notes);
    touch (byKey);
    touch (kept);
    touch (firstOrder);
    touch (links);
    touch (nextOfKey);
    touch (expression);
    touch (out);
}

namespace
{
using Step = Quantizer::Step;

bool isNoteOn (const Step& s) noexcept { return s.size == 3 && (s.bytes[0] & 0xf0) == 0x90 && s.bytes[2] != 0; }
bool isNoteOff (const Step& s) noexcept
{
    return s.size == 3 && ((s.bytes[0] & 0xf0) == 0x80 || ((s.bytes[0] & 0xf0) == 0x90 && s.bytes[2] == 0));
}
int keyOf (const Step& s) noexcept { return (s.bytes[0] & 0x0f) * 128 + (s.bytes[1] & 0x7f); }

// Channel pressure, pitch bend and controller 74 (brightness) shape a sounding note; they
// travel with the note they lie in. The channel (0-15) of such an event, or -1.
int expressionChannel (const Step& s) noexcept
{
    if (s.size == 0 || s.bytes[0] >= 0xf0)
        return -1;

    switch (s.bytes[0] & 0xf0)
    {
        case 0xd0:
        case 0xe0: return s.bytes[0] & 0x0f;
        case 0xb0: return s.size >= 2 && s.bytes[1] == 74 ? s.bytes[0] & 0x0f : -1;
        default:   return -1;
    }
}

// Two times this close are one instant: a time moved round the loop carries the rounding of
// the loop length and of the sync point, and differs from one placed directly by that much at
// most. Far less than a sample at any rate and tempo.
constexpr double sameInstant = 1.0e-6;

// A push that would outgrow the reserved room is refused when the room is fixed.
template <typename T>
bool pushWithin (std::vector<T>& v, const T& value, bool fixedRoom)
{
    if (fixedRoom && v.size() == v.capacity())
        return false;
    v.push_back (value);
    return true;
}
} // namespace

bool Quantizer::rewrite (const Steps& in, const Settings& settings, const TimeSig& timeSig, Workspace& w, Steps& result, bool fixedRoom)
{
    result.clear();
    w.notes.clear();
    w.byKey.clear();
    w.kept.clear();
    w.out.clear();
    w.firstOrder.clear();
    w.links.clear();

    const auto n = in.size();
    if (fixedRoom && (w.nextOfKey.capacity() < n || w.expression.capacity() < n))
        return false;

    const auto nearest = [&] (double t) { return MusicalTime::quantiseNearest (settings.quantization, t, timeSig, settings.amount); };

    double syncMarker = 0.0, startMarker = 0.0, endMarker = 0.0;
    bool inTimeOrder = true;
    for (size_t i = 0; i < n; ++i)
    {
        if (i > 0 && in[i].tick < in[i - 1].tick)
            inTimeOrder = false;

        switch (in[i].marker)
        {
            case MidiMessageLoop::Marker::sync:  syncMarker = in[i].tick; break;
            case MidiMessageLoop::Marker::start: startMarker = in[i].tick; break;
            case MidiMessageLoop::Marker::end:   endMarker = in[i].tick; break;
            default: break;
        }
    }

    // The grid counts from the sync point, so that it lines up with the song's bars however
    // the recording was cut. Times below are in that frame until placed.
    const auto minusSync = -syncMarker;
    const auto relative = [minusSync] (const Step& s) { return s.tick + minusSync; };
    const auto endTime = n > 0 ? relative (in[n - 1]) : 0.0;

    // Each note-on's note-off: the next note message of its key, when it is a note-off; a
    // note-on of the key that comes first ends it there.
    w.nextOfKey.assign (n, -1);
    w.nextNote.fill (-1);
    for (auto i = n; i-- > 0;)
    {
        if (! isNoteOn (in[i]) && ! isNoteOff (in[i]))
            continue;
        auto& next = w.nextNote[(size_t) keyOf (in[i])];
        w.nextOfKey[i] = next;
        next = (int) i;
    }

    // Each channel's expression, in input order, so that a note looks only at its own.
    w.expressionStart.fill (0);
    for (size_t i = 0; i < n; ++i)
        if (const auto channel = expressionChannel (in[i]); channel >= 0)
            ++w.expressionStart[(size_t) channel + 1];
    for (size_t c = 1; c < w.expressionStart.size(); ++c)
        w.expressionStart[c] += w.expressionStart[c - 1];
    w.expression.resize ((size_t) w.expressionStart.back());
    {
        auto next = w.expressionStart;
        for (size_t i = 0; i < n; ++i)
            if (const auto channel = expressionChannel (in[i]); channel >= 0)
                w.expression[(size_t) next[(size_t) channel]++] = (int) i;
    }

    // Where a time of the sync point's frame lies in the loop: back from the sync point, and
    // pulled round to the loop's end when the grid moved it before the start.
    const auto loopLength = endMarker - startMarker;
    const bool roundTheLoop = loopLength > 0.0;
    const auto place = [&] (double t) {
        t += syncMarker;
        return t < startMarker ? t + loopLength : t;
    };

    for (size_t i = 0; i < n; ++i)
    {
        const auto& on = in[i];
        if (! isNoteOn (on))
            continue;

        Workspace::MovedNote note {};
        note.channel = (on.bytes[0] & 0x0f) + 1;
        note.noteNumber = on.bytes[1] & 0x7f;
        note.noteOn = (int) i;
        note.recordedStart = relative (on);

        const auto next = w.nextOfKey[i];
        const juce::uint8 madeUp[3] { (juce::uint8) (0x80 | (on.bytes[0] & 0x0f)), (juce::uint8) note.noteNumber, 0 };
        if (next >= 0 && isNoteOff (in[(size_t) next]))
        {
            note.noteOff = next;
            note.recordedEnd = relative (in[(size_t) next]);
            std::copy (in[(size_t) next].bytes, in[(size_t) next].bytes + 3, note.noteOffBytes);
        }
        else
        {
            note.noteOff = -2;
            note.recordedEnd = next >= 0 ? relative (in[(size_t) next]) : std::max (note.recordedStart, endTime);
            std::copy (madeUp, madeUp + 3, note.noteOffBytes);
        }

        const auto noteStart = note.recordedStart, noteEnd = note.recordedEnd;
        auto newStart = noteStart;
        auto newEnd = noteEnd;

        if (settings.adjustNoteStart)
        {
            newStart = nearest (noteStart);
            newEnd = std::min (endTime, noteEnd + (newStart - noteStart));
        }

        if (settings.adjustNoteEnd)
            newEnd = nearest (noteEnd);

        // A note that the grid moved out of the loop would never be struck: one pulled before
        // the start re-enters at the end, one pushed onto or past the end starts the next pass
        // (a grid longer than the loop may move it by several). Its length, note-off and
        // expression move with it.
        const auto rawStart = newStart + syncMarker;
        double shift = 0.0;
        if (roundTheLoop && ! (startMarker <= rawStart && rawStart < endMarker) && std::isfinite (rawStart))
        {
            shift = rawStart < startMarker && rawStart + loopLength >= startMarker
                        ? loopLength
                        : -std::floor ((rawStart - startMarker) / loopLength) * loopLength;
            if (rawStart + shift >= endMarker)
                shift -= loopLength;
            if (rawStart + shift < startMarker)
                shift += loopLength;
        }

        // Pushed past the end, the note keeps the length the grid gave it rather than being
        // cut where the loop's last event lies.
        if (shift < 0.0 && settings.adjustNoteStart && ! settings.adjustNoteEnd)
            newEnd = noteEnd + (newStart - noteStart);

        note.gridStart = newStart;
        note.gridEnd = newEnd;
        note.shift = shift;

        if (shift == 0.0)
        {
            note.start = roundTheLoop ? rawStart : place (newStart);
            // A note-off at or past the loop's end would come round only after the next pass's
            // "END" had moved the loop on again, and the note would ring across the wrap: it
            // ends at the loop end, before the next pass begins.
            note.end = place (newEnd);
            // A grid longer than the loop may move an end by more than a loop.
            if (roundTheLoop && note.end < startMarker)
                note.end += std::ceil ((startMarker - note.end) / loopLength) * loopLength;
            if (roundTheLoop && note.end > endMarker && note.start <= note.end)
                note.end = endMarker;
        }
        else
        {
            note.start = rawStart + shift;
            // An end past the loop's end lies in the next pass, where the note goes on sounding.
            note.end = newEnd + syncMarker + shift;
            if (note.end > endMarker)
            {
                // More than a loop later, it sounds into its key's next strike, which cuts it
                // (below): the passes it spans are kept for that.
                note.endPasses = std::ceil ((note.end - endMarker) / loopLength);
                note.end -= note.endPasses * loopLength;
            }
            else if (note.end < startMarker)
            {
                note.end += std::ceil ((startMarker - note.end) / loopLength) * loopLength;
            }
        }

        if (! pushWithin (w.notes, note, fixedRoom))
            return false;
    }

    // Two notes of one key moved onto each other would strike the key while it sounds: the
    // earlier note ends where the later one starts, and of two that start together the later
    // played stays, as long as the longer. This is judged where the notes lie in the loop, read
    // round it (a key's first note follows its last one a loop later): a note pulled round
    // from the start can land on another.
    auto& notes = w.notes;
    const auto soundsUntil = [&] (const Workspace::MovedNote& m) {
        if (! roundTheLoop)
            return m.end;
        if (m.endPasses > 0.0)
            return m.end + m.endPasses * loopLength;
        return m.end < m.start ? m.end + loopLength : m.end;
    };

    w.byKey.resize (notes.size());
    std::iota (w.byKey.begin(), w.byKey.end(), size_t { 0 });
    // Ties by index keep the order of playing, without the buffer a stable sort would take.
    std::sort (w.byKey.begin(), w.byKey.end(), [&] (size_t a, size_t b) {
        const auto& x = notes[a];
        const auto& y = notes[b];
        if (x.channel != y.channel)
            return x.channel < y.channel;
        if (x.noteNumber != y.noteNumber)
            return x.noteNumber < y.noteNumber;
        if (x.start != y.start)
            return x.start < y.start;
        return a < b;
    });

    const auto& byKey = w.byKey;
    auto& kept = w.kept;
    const auto sameKey = [&] (size_t a, size_t b) { return notes[a].channel == notes[b].channel && notes[a].noteNumber == notes[b].noteNumber; };
    for (size_t groupBegin = 0; groupBegin < byKey.size();)
    {
        auto groupEnd = groupBegin + 1;
        while (groupEnd < byKey.size() && sameKey (byKey[groupBegin], byKey[groupEnd]))
            ++groupEnd;

        kept.clear();
        for (auto k = groupBegin; k < groupEnd; ++k)
        {
            auto& note = notes[byKey[k]];
            if (! kept.empty() && std::abs (notes[kept.back()].start - note.start) <= sameInstant)
            {
                // Which of the two was played later: one moved round the loop may lie a
                // rounding error before the other.
                const auto stays = std::max (kept.back(), byKey[k]);
                const auto goes = std::min (kept.back(), byKey[k]);
                auto& stayer = notes[stays];
                auto& leaver = notes[goes];
                if (soundsUntil (leaver) > soundsUntil (stayer))
                {
                    stayer.end = leaver.end;
                    stayer.endPasses = leaver.endPasses;
                }
                leaver.dropped = true;
                kept.back() = stays;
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
                // Also when the two only meet: round the loop, rounding may leave an end a
                // hair after the start it meets, where it would sort after that note-on.
                note.end = notes[next].start;
                note.endsBefore = (int) next;
            }
        }
        groupBegin = groupEnd;
    }

    // The rewritten loop, in the order of time and, at equal times, of writing (a note's
    // expression before its note-off), except that a note cut where the next of its key starts
    // ends before that one begins.
    auto& out = w.out;
    w.firstOrder.resize (notes.size(), 0.0);
    double order = 0.0;
    size_t noteIndex = 0;

    const auto copyOf = [] (const Step& s, int source) {
        auto copy = s;
        copy.source = source;
        copy.noteOff = -1;
        return copy;
    };

    for (size_t i = 0; i < n; ++i)
    {
        const auto& step = in[i];

        if (step.marker != MidiMessageLoop::Marker::none)
        {
            if (! pushWithin (out, { place (relative (step)), order++, copyOf (step, (int) i) }, fixedRoom))
                return false;
            continue;
        }

        if (! isNoteOn (step))
            continue;

        const auto index = noteIndex++;
        const auto& note = notes[index];
        const auto noteStart = note.recordedStart, noteEnd = note.recordedEnd;
        const auto newStart = note.gridStart, newEnd = note.gridEnd;
        w.firstOrder[index] = order;

        // In time order only the events from the note's start onwards can lie inside it.
        const auto* channelFirst = w.expression.data() + w.expressionStart[(size_t) note.channel - 1];
        const auto* channelLast = w.expression.data() + w.expressionStart[(size_t) note.channel];
        const auto* from = inTimeOrder ? std::partition_point (channelFirst, channelLast,
                                                               [&] (int j) { return relative (in[(size_t) j]) < noteStart; })
                                       : channelFirst;

        for (const auto* j = from; j != channelLast; ++j)
        {
            const auto& expression = in[(size_t) *j];
            const auto time = relative (expression);

            if (inTimeOrder && time > noteEnd)
                break;

            if (time < noteStart || time > noteEnd)
                continue;

            double placed;
            if (settings.adjustNoteExpression)
            {
                const auto newTime = noteEnd != noteStart ? newStart + (time - noteStart) * (newEnd - newStart) / (noteEnd - noteStart)
                                                          : newStart;
                if (note.shift == 0.0)
                {
                    placed = place (newTime);
                }
                else
                {
                    // With its note, round the loop; what lies past the end, in the next pass.
                    placed = newTime + syncMarker + note.shift;
                    if (placed > endMarker)
                        placed -= loopLength;
                }
            }
            else
            {
                placed = place (time);
            }

            if (! pushWithin (out, { placed, order++, copyOf (expression, *j) }, fixedRoom))
                return false;
        }

        if (! note.dropped)
        {
            Step off;
            std::copy (note.noteOffBytes, note.noteOffBytes + 3, off.bytes);
            off.size = 3;
            off.tick = note.end;
            off.source = note.noteOff >= 0 ? note.noteOff : -1;

            if (! pushWithin (out, { note.start, order++, copyOf (step, (int) i), (int) index, true }, fixedRoom)
                || ! pushWithin (out, { note.end, order++, off, (int) index, false }, fixedRoom))
                return false;
        }
    }

    for (auto& o : out)
        if (o.note >= 0 && ! o.noteOn && notes[(size_t) o.note].endsBefore >= 0)
            o.order = w.firstOrder[(size_t) notes[(size_t) o.note].endsBefore] - 0.5;

    // At the loop's end the markers come last: what the loop puts there (note-offs of notes
    // that end with the loop, their expression) would never be played after "END", which moves
    // the loop on.
    const auto lastAtItsTime = [&] (const Workspace::Out& o) {
        return roundTheLoop && o.time == endMarker && o.step.marker != MidiMessageLoop::Marker::none;
    };
    std::sort (out.begin(), out.end(), [&] (const Workspace::Out& a, const Workspace::Out& b) {
        if (a.time != b.time)
            return a.time < b.time;
        if (lastAtItsTime (a) != lastAtItsTime (b))
            return lastAtItsTime (b);
        return a.order < b.order;
    });

    if (fixedRoom && result.capacity() < out.size())
        return false;

    // Each note-on linked to its own note-off, also one that lies before it, round the loop.
    w.links.assign (2 * notes.size(), -1);
    for (const auto& o : out)
    {
        auto step = o.step;
        step.tick = o.time;
        if (o.note >= 0)
            w.links[2 * (size_t) o.note + (o.noteOn ? 0 : 1)] = (int) result.size();
        result.push_back (step);
    }
    for (size_t k = 0; k < notes.size(); ++k)
        if (const auto on = w.links[2 * k]; on >= 0)
            result[(size_t) on].noteOff = w.links[2 * k + 1];

    return true;
}

Quantizer::Step Quantizer::Step::of (const juce::MidiMessage& message)
{
    Step step;
    step.tick = message.getTimeStamp();
    step.marker = MidiMessageLoop::markerOf (message);
    if (step.marker == MidiMessageLoop::Marker::none && ! message.isMetaEvent() && message.getRawDataSize() <= 3)
    {
        step.size = (juce::uint8) message.getRawDataSize();
        std::copy (message.getRawData(), message.getRawData() + step.size, step.bytes);
    }
    return step;
}

void Quantizer::quantise (juce::MidiMessageSequence& sequence, const TimeSig& timeSig) const
{
    const auto settings = getSettings();

    Steps steps;
    steps.reserve ((size_t) sequence.getNumEvents());
    for (const auto* holder : sequence)
        steps.push_back (Step::of (holder->message));

    Workspace workspace;
    Steps result;
    rewrite (steps, settings, timeSig, workspace, result, false);

    juce::MidiMessageSequence rewritten;
    std::vector<juce::MidiMessageSequence::MidiEventHolder*> added;
    added.reserve (result.size());
    for (const auto& step : result)
    {
        const auto message = step.source >= 0 && step.marker != MidiMessageLoop::Marker::none
                                 ? sequence.getEventPointer (step.source)->message
                                 : juce::MidiMessage (step.bytes, (int) step.size);
        added.push_back (rewritten.addEvent (message.withTimeStamp (step.tick)));
    }
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i].noteOff >= 0)
            added[i]->noteOffObject = added[(size_t) result[i].noteOff];

    sequence.swapWith (rewritten);
}
