// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

// The transport's start and stop as they reach a list of the engine: raised by the playhead on
// the message thread, taken once by the list's next block on the audio thread.
class TransportRequests
{
public:
    // Message thread.
    void requestRestart() noexcept { restart.store (true); }
    void requestStop() noexcept { stop.store (true); }

    // Audio thread: true once for each request.
    bool takeRestartRequest() noexcept { return restart.exchange (false); }
    bool takeStopRequest() noexcept { return stop.exchange (false); }

    struct Taken
    {
        bool restart = false;
        bool stop = false;
    };

    // Audio thread: both requests, taken first in a block, before it reads the events queued
    // on the message thread and whether the transport plays. The playhead sets play before it
    // raises a request, and a launch is queued before the Stop that follows it, so a block that
    // takes a request also sees all that came before it.
    Taken takeRequests() noexcept
    {
        aroundTake (false);
        const Taken taken { takeRestartRequest(), takeStopRequest() };
        aroundTake (true);
        return taken;
    }

    // Either thread: what waits for the next block.
    bool isRestartRequested() const noexcept { return restart.load(); }
    bool isStopRequested() const noexcept { return stop.load(); }

    // Tests only: set by a test before the blocks it watches, called on the audio thread just
    // before and just after a block takes the requests, so that the test can run the message
    // thread's work in exactly those gaps.
    static inline std::atomic<void (*) (const TransportRequests&, bool taken)> aroundTakeHook { nullptr };

private:
    void aroundTake (bool taken) const noexcept
    {
        if (auto* hook = aroundTakeHook.load (std::memory_order_relaxed))
            hook (*this, taken);
    }

    // Raised by the message thread, cleared by the audio thread; read by both.
    std::atomic<bool> restart { false };
    std::atomic<bool> stop { false };
};
