// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/HangingNotes.h"
#include "engine/Quantizer.h"
#include "model/ModelDefaults.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

class Playhead;

// One captured event of a take, in ticks from the take's start.
struct TakeEvent
{
    // Events a take keeps; later events of a longer take are dropped.
    static constexpr int maxPerTake = ModelDefaults::maxTakeEvents;

    double tick = 0.0;
    juce::uint8 bytes[3] {};
    juce::uint8 size = 0;
};

// What the recorder hands its clip list in the block where a take ends. The events stay
// untouched until the recorder's next take ends, which is a later block.
struct TakeEnd
{
    const TakeEvent* events = nullptr;
    int numEvents = 0;
    double loopLength = 0.0;
    double syncOffset = 0.0;
    double loopEnd = 0.0; // the take's start plus its loop length
    double endTick = 0.0; // where the take ended
    Quantizer::Settings quantizer;
    const TimeSig* timeSig = nullptr;
    int serial = 0; // counts the recorder's takes; the take's clip carries the same number
};

// A finished take that its track's clip list plays on the audio thread from the moment it
// ended, in the phase in which it was played, until the message thread has made its clip:
// the same loop, quantised as the clip's QUANTIZER will quantise it, rendered by the clip
// player's own rule. The clip then takes over its place and its sounding notes, so that
// nothing is doubled, cut or shifted however late it comes.
class TakePlayback
{
public:
    enum class State
    {
        none,      // no take waits for its clip
        playing,   // the take sounds; its clip takes over
        cancelled, // stopped as the clip would have been (another launch, a new take): its clip comes stopped
        resync     // the transport stopped since it ended: its clip joins the playing clips, in sync
    };

    explicit TakePlayback (const Playhead& playhead);
    ~TakePlayback();

    // Message thread, before a take can end (the recorder's arm): makes the room a take is
    // rewritten in, once. Without it a take waits for its clip, as one too large for it does.
    void prepare();

    // Audio thread. Places the take, quantised, so that its tick 0 lies at its loop end, or
    // one loop earlier when it ended before it. False, and nothing plays, when there is no
    // room for it.
    bool begin (const TakeEnd& take);
    // Renders [from, to), but nothing before the take's end.
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart);
    // Audio thread: a take that ended while the transport was stopped, which plays nothing
    // until its clip comes.
    void expectInSync (int takeSerial) noexcept
    {
        serial = takeSerial;
        state = State::resync;
    }
    // Ends the sounding notes at the tick; `next` says what the clip does when it comes.
    void stop (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart, State next);
    // As a playing clip on a transport restart: back onto the loop grid in sync at the tick,
    // its notes cut first if that moves it.
    void restartInSync (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick);

    State getState() const noexcept { return state; }
    int getSerial() const noexcept { return serial; }
    double getStartTick() const noexcept { return startTick; }
    double getOffset() const noexcept { return offset; }
    double getSyncTicks() const noexcept { return syncTicks; }
    HangingNotes& getHangingNotes() noexcept { return hanging; }
    // The take is over: what it owed went to its clip or was sent.
    void clear() noexcept { state = State::none; }

    // Events of the largest take the room holds: the recorder's own limit, a closing note-off
    // for each, and the three markers.
    static constexpr int maxEvents = 2 * TakeEvent::maxPerTake + 3;

private:
    // Plays at the block's first sample what fell due between `since` and the block.
    void playLate (juce::MidiBuffer& midi, double since, double until);

    struct Room
    {
        Quantizer::Steps input;
        Quantizer::Workspace workspace;
        Quantizer::Steps pattern;
    };

    const Playhead& playhead;
    // Made once by the message thread (prepare), before the audio thread can use it; read by
    // the audio thread.
    std::unique_ptr<Room> ownedRoom;
    std::atomic<Room*> room { nullptr };

    // Audio thread only.
    State state = State::none;
    int serial = 0;
    double length = 0.0;
    double loopSync = 0.0;
    double startTick = 0.0;
    double offset = 0.0;
    double syncTicks = 0.0;
    double since = 0.0;
    bool lateChecked = false;
    HangingNotes hanging;

    JUCE_DECLARE_NON_COPYABLE (TakePlayback)
};
