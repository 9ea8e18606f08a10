// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MidiMessageLoop.h"
#include "model/AtomicWrapper.h"
#include "model/ElementModels.h"
#include "model/ProcessorBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <vector>

// Moves a clip's notes onto its QUANTIZER's grid when the clip is played. The recording is
// never changed; only the playback sequence that the clip player builds from it is rewritten.
// Never put into a processing graph.
//
// The rewrite works on a flat list of steps with room reserved beforehand (Workspace), so
// that the audio thread can run it too: a finished take plays on from its loop end, quantised
// as its clip will be, before the message thread has built the clip.
class Quantizer : public ProcessorBase
{
public:
    explicit Quantizer (const juce::ValueTree& node);
    ~Quantizer() override;

    // One event of a loop: a MIDI message of up to three bytes or one of the loop's text
    // markers. A step with neither (size 0, no marker) stands for a message that is never
    // played (a longer one, another meta event); it only keeps its place in time.
    struct Step
    {
        double tick = 0.0;
        juce::uint8 bytes[3] {};
        juce::uint8 size = 0;
        MidiMessageLoop::Marker marker = MidiMessageLoop::Marker::none;
        // In a rewritten loop: the input step it was copied from, -1 for a note-off made up
        // for a note-on without one; for a note-on, the index of its note-off (-1 otherwise).
        int source = -1;
        int noteOff = -1;

        // The step of a sequence's message; other meta events and longer messages are never
        // sent, so they keep only their time.
        static Step of (const juce::MidiMessage& message);
    };
    using Steps = std::vector<Step>;

    // The five values, read once per rewrite.
    struct Settings
    {
        int quantization = 0;
        bool adjustNoteStart = false, adjustNoteEnd = false, adjustNoteExpression = false;
        int amount = 0;
    };
    // Either thread (atomics).
    Settings getSettings() const noexcept;

    // What a rewrite works in. Reserved for a number of input events, it lets a rewrite of that
    // many events, at most half of them note-ons, run without allocating, as long as the
    // output fits its room of twice the events (expression inside several notes of its
    // channel is copied once per note).
    class Workspace
    {
    public:
        void reserve (size_t events);
        size_t getOutputRoom() const noexcept { return out.capacity(); }

    private:
        friend class Quantizer;
        struct MovedNote
        {
            int channel, noteNumber;
            double recordedStart, recordedEnd; // as played
            double gridStart, gridEnd;         // as the grid moved them; the expression follows these
            double start, end;                 // placed in the loop, cut where the next note of the key starts
            double shift;                      // what placing added to the note's times
            double endPasses = 0.0;            // how many passes later its note-off lies (0: in its own pass)
            bool dropped = false;
            int endsBefore = -1;               // the note at whose start this one was cut
            int noteOn = -1, noteOff = -1;     // input steps; noteOff -2 when made up
            juce::uint8 noteOffBytes[3] {};
        };
        struct Out
        {
            double time;
            double order;
            Step step;
            int note = -1; // the note whose note-on or note-off this is
            bool noteOn = false;
        };
        std::vector<MovedNote> notes;
        std::vector<size_t> byKey, kept;
        std::vector<Out> out;
        std::vector<double> firstOrder;
        std::vector<int> nextOfKey;
        std::vector<int> links;
        std::vector<int> expression;           // input steps, by channel
        std::array<int, 17> expressionStart {}; // where each channel's begin in `expression`
        std::array<int, 16 * 128> nextNote {};
    };

    // Rewrites `steps` (in time order, as a loop's sequence holds them) into `result`: notes
    // (with the expression that lies inside them) move to the nearest grid point counted from
    // the "SYNC" marker, the markers stay, and every other event is dropped; a note pulled
    // before "START" comes back "END" - "START" later, and one pushed onto or past "END"
    // starts the next pass, its length and expression moved with it. A note-on without a
    // note-off is closed at the time of the last step. With fixedRoom, a result that would
    // not fit the workspace's reserved room is refused (false) instead of allocating;
    // `result` must then have that room reserved too.
    static bool rewrite (const Steps& steps, const Settings& settings, const TimeSig& timeSig, Workspace& workspace,
                         Steps& result, bool fixedRoom);

    // The same on a sequence, rewritten in place, with each note-on linked to its note-off.
    // Message thread: allocates.
    void quantise (juce::MidiMessageSequence& sequence, const TimeSig& timeSig) const;

    juce::ValueTree tree;

    // Written by the message thread (editors change the tree), read by either thread.
    juce::CachedValue<AtomicWrapper<int>> quantization;
    juce::CachedValue<AtomicWrapper<bool>> adjustNoteStart;
    juce::CachedValue<AtomicWrapper<bool>> adjustNoteEnd;
    juce::CachedValue<AtomicWrapper<bool>> adjustNoteExpression;
    juce::CachedValue<AtomicWrapper<int>> amount;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quantizer)
};
