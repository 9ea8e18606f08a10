// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/HandOver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The one way onto the default MIDI output. The audio thread (clock, start, stop, the block's
// MIDI) and the message thread (the controller dialogue) both send on it, and the operating
// system's output keeps no lock of its own, so two sends at once could interleave their bytes.
// Each producer thread therefore queues whole messages into a lock-free FIFO of its own, and
// one sending thread delivers them one by one: messages never interleave, each thread's
// messages keep their order, and the audio thread never waits for a lock or allocates. Each
// wake of the sending thread delivers everything queued by then, however many sends woke it.
class MidiSender
{
public:
    // Where the sending thread delivers, one whole message at a time.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    };

    static constexpr int audioQueueBytes = 1 << 15;
    static constexpr int messageQueueBytes = 1 << 18;

    MidiSender();
    // Stops the sending thread; messages not yet delivered are dropped.
    ~MidiSender();

    // Message thread. Returns once no message is being delivered to the previous sink, so the
    // caller may then destroy it. Without a sink, queued messages are dropped.
    void setSink (Sink* newSink);
    // Any thread.
    bool hasSink() const noexcept { return sinkPresent.load(); }

    // Audio thread only: queues every message of the buffer, in buffer order. Never waits,
    // locks or allocates; a message that finds its queue full is dropped (and counted).
    void sendFromAudioThread (const juce::MidiBuffer& messages) noexcept;
    void sendFromAudioThread (const juce::MidiMessage& message) noexcept;

    // Message thread only: queues one message. A full queue is waited for up to one second
    // (a long dump on a slow port), then the message is dropped. False when dropped.
    bool sendFromMessageThread (const juce::MidiMessage& message);

    // Message thread: waits until everything queued so far has been delivered or dropped.
    // False on timeout.
    bool waitUntilDelivered (int timeoutMs = 5000);

    // Messages dropped because their queue was full or too small for them.
    std::uint64_t getNumDropped() const noexcept { return dropped.load(); }

private:
    void queueFromAudioThread (const std::uint8_t* data, int size) noexcept;
    void run();
    void waitForWakeUp();
    void deliver (const std::vector<std::uint8_t>& bytes);

    // Written by the audio thread, read by the sending thread.
    SpscByteFifo audioQueue { audioQueueBytes };
    // Written by the message thread, read by the sending thread.
    SpscByteFifo messageQueue { messageQueueBytes };
    // Posted by both producers (sem_post takes no lock), waited on by the sending thread.
    sem_t wakeUp;
    // Set by the sending thread after each round of deliveries; the message thread waits on
    // it when its queue is full or when it waits for delivery.
    juce::WaitableEvent progress;
    // Counted by the producers (audio, message thread) and by the sending thread.
    std::atomic<std::uint64_t> queuedFromAudio { 0 }, queuedFromMessage { 0 };
    std::atomic<std::uint64_t> handledFromAudio { 0 }, handledFromMessage { 0 };
    std::atomic<std::uint64_t> dropped { 0 };
    // Set by the message thread (destructor), read by the sending thread.
    std::atomic<bool> quit { false };

    // Held by the sending thread while it delivers and by the message thread while it swaps
    // the sink; never by the audio thread.
    std::mutex sinkLock;
    Sink* sink = nullptr;
    // Written by the message thread under sinkLock, read by any thread.
    std::atomic<bool> sinkPresent { false };

    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (MidiSender)
};
