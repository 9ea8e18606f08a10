// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

// Who works on a list's audio-side state: the audio thread for the length of a block, or the
// message thread standing in for it while no audio device runs the engine, so that what the
// message thread hands over neither waits without end nor piles up. Only the device's run says
// that no block will come: blocks that come late (a long period, a stall, a plugin that holds
// a block) come all the same, so while a device runs the message thread never stands in, and
// no block ever finds the state taken. Nobody waits: should a block begin while the message
// thread stands in (a block outside any device run), it leaves the state alone.
class BlockClaim
{
public:
    // Audio thread, at the start of a block: false while the message thread stands in; the
    // block then leaves the state alone and does not call endBlock().
    bool beginBlock() noexcept
    {
        auto expected = State::idle;
        return state.compare_exchange_strong (expected, State::audioThread);
    }

    // Audio thread, at the end of a block that began.
    void endBlock() noexcept { state.store (State::idle); }

    // Message thread: true if it may stand in now (then endStandIn() follows): no device runs
    // the engine, and no block holds the state.
    bool tryStandIn (bool deviceRuns) noexcept
    {
        if (deviceRuns)
            return false;
        auto expected = State::idle;
        return state.compare_exchange_strong (expected, State::messageThread);
    }

    // Message thread.
    void endStandIn() noexcept { state.store (State::idle); }

private:
    enum class State
    {
        idle,
        audioThread,
        messageThread
    };

    // Written by both threads (compare-and-swap), read by both.
    std::atomic<State> state { State::idle };
};
