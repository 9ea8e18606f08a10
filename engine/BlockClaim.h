// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

// Who works on a list's audio-side state: the audio thread for the length of a block, or the
// message thread standing in for it while no audio callback runs (no device open), so that
// what the message thread hands over neither waits without end nor piles up. Nobody waits:
// a block that begins while the message thread stands in leaves the state alone for that
// block, and the message thread stands in only when no block runs at that moment.
class BlockClaim
{
public:
    // Audio thread, at the start of a block: false while the message thread stands in; the
    // block then leaves the state alone and does not call endBlock().
    bool beginBlock() noexcept
    {
        auto expected = State::idle;
        if (! state.compare_exchange_strong (expected, State::audioThread))
            return false;
        blocksBegun.fetch_add (1);
        return true;
    }

    // Audio thread, at the end of a block that began.
    void endBlock() noexcept { state.store (State::idle); }

    // Message thread: true if it may stand in now (then endStandIn() follows). Unless urgent,
    // only once no block has begun during the last `quietLooks` calls, so that with a device
    // running the message thread keeps out of the way and no block is left out.
    bool tryStandIn (bool urgent) noexcept
    {
        const auto begun = blocksBegun.load();
        looksWithoutBlocks = begun == lastBegun ? looksWithoutBlocks + 1 : 0;
        lastBegun = begun;
        if (! urgent && looksWithoutBlocks < quietLooks)
            return false;

        auto expected = State::idle;
        return state.compare_exchange_strong (expected, State::messageThread);
    }

    // Message thread.
    void endStandIn() noexcept { state.store (State::idle); }

    static constexpr int quietLooks = 5;

private:
    enum class State
    {
        idle,
        audioThread,
        messageThread
    };

    // Written by both threads (compare-and-swap), read by both.
    std::atomic<State> state { State::idle };
    // Written by the audio thread, read by the message thread.
    std::atomic<std::uint64_t> blocksBegun { 0 };
    // Message thread only.
    std::uint64_t lastBegun = 0;
    int looksWithoutBlocks = 0;
};
