// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The hand-overs between the message thread and the audio thread. Pick the one that fits the
// job; do not write a FIFO or a snapshot inline.
//
// - A stream of small events from one thread to the other (launch and stop requests, scene
//   commands, objects the audio thread has let go of): SpscFifo. One producer thread, one
//   consumer thread; a push that finds no room is refused, and the producer decides what
//   that means (a refused launch clears its launch flags so the model stays truthful).
// - A stream of byte records of any length (MIDI messages, from three bytes to a long
//   system-exclusive dump): SpscByteFifo, with the same contract as SpscFifo.
// - A structure the message thread rebuilds and the audio thread walks each block (the
//   tracks of the mixer, the clips of a clip list): publish a new immutable copy through an
//   atomic pointer and hand the old one to a Retirement, which frees it once no block that
//   could have read it is still running.
// - A single value either thread writes and the message thread copies into the tree:
//   AudioPropertyWrapper (model/AudioPropertyWrapper.h). A single value the message thread
//   writes and the audio thread reads: a juce::CachedValue<AtomicWrapper<T>>.
// - A value the audio thread changes every block that views animate (meter levels): an
//   atomic the views read live through LiveLevels (model/LiveLevels.h), with the tree
//   written slowly; through the tree it would wake every listener up to the root.
// The message thread's periodic share of a hand-over (a flush, collecting what the audio thread
// has let go of) is a chore on the project's ChoreTimer (model/ChoreTimer.h), not a timer of its own.

// A fixed-room queue of plain values from one producer thread to one consumer thread. It
// never allocates after construction and never blocks.
template <typename T, int capacity>
class SpscFifo
{
public:
    // Producer thread. False, and nothing is queued, when the queue is full.
    bool push (const T& value) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 != 1)
            return false;
        items[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)] = value;
        return true;
    }

    // Consumer thread: hands every queued value, oldest first, to `use`.
    template <typename Use>
    void drain (Use&& use)
    {
        // Most blocks find the queue empty: two loads then, and no write.
        const auto ready = fifo.getNumReady();
        if (ready == 0)
            return;

        const auto scope = fifo.read (ready);
        for (int i = 0; i < scope.blockSize1; ++i)
            use (items[(size_t) (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            use (items[(size_t) (scope.startIndex2 + i)]);
    }

    // Either thread; a snapshot that the other thread may change at once.
    int getNumReady() const noexcept { return fifo.getNumReady(); }
    bool isEmpty() const noexcept { return getNumReady() == 0; }

    // The framework's FIFO keeps one slot free to tell full from empty.
    static constexpr int room = capacity - 1;

private:
    juce::AbstractFifo fifo { capacity };
    std::array<T, (size_t) capacity> items {};
};

// A fixed room of bytes holding whole records of any length, from one producer thread to one
// consumer thread. A record becomes visible to the consumer only once it is whole. It never
// blocks, and the producer never allocates.
class SpscByteFifo
{
public:
    // Holds up to capacityBytes - 1 bytes, headers included.
    explicit SpscByteFifo (int capacityBytes);

    // Producer thread. False, and nothing is queued, when the record is empty or finds no room.
    bool push (const std::uint8_t* data, int size) noexcept;

    // Consumer thread: the oldest record into `record` (which grows as needed); false when
    // none is queued.
    bool pop (std::vector<std::uint8_t>& record);

    // Either thread; a snapshot that the other thread may change at once.
    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

    // Each record takes this much room besides its bytes.
    static constexpr int headerSize = (int) sizeof (std::uint32_t);

private:
    void write (int start1, int size1, int start2, int size2, const std::uint8_t* source) noexcept;
    void read (int start1, int size1, int start2, int size2, std::uint8_t* destination) const noexcept;

    juce::AbstractFifo fifo;
    std::vector<std::uint8_t> storage;

    JUCE_DECLARE_NON_COPYABLE (SpscByteFifo)
};

// Frees what the message thread has replaced or removed once the audio thread can no longer
// hold it. The audio thread brackets each block with beginBlock() and endBlock(); the message
// thread first stops publishing the object (swaps the published pointer), then retires it.
//
// Until::runningBlocksEnd: the bracket encloses every audio-thread use of what was published
// and the audio thread keeps nothing between blocks. An object retired while no block runs is
// then freed at once, so nothing piles up when no audio device is running.
// Until::nextBlockEnds: the audio thread may still hold the object from one block to the next
// (a playing set, a queue, a pointer cached for the next block's first stage): it is kept until
// a block begun after its retirement has ended, when that block's first steps have let go of
// it. Without a device such a list stands in for the audio thread (engine/BlockClaim.h), drops
// what the audio side held itself and then calls freeAll().
class Retirement
{
public:
    Retirement() = default;
    // Message thread: everything still held is freed (the audio callback is stopped by then).
    ~Retirement() = default;

    // Audio thread, at the start and at the end of every block.
    void beginBlock() noexcept { blocksStarted.fetch_add (1); }
    void endBlock() noexcept { blocksEnded.store (blocksStarted.load()); }

    enum class Until
    {
        runningBlocksEnd,
        nextBlockEnds
    };

    // Message thread: `object` is no longer reachable for a block that begins from now on.
    template <typename T>
    void retire (std::unique_ptr<T> object, Until until = Until::runningBlocksEnd)
    {
        if (object == nullptr)
            return;
        // Every block that may have read the object began at or before this count.
        const auto lastBlock = blocksStarted.load() + (until == Until::nextBlockEnds ? 1 : 0);
        retired.push_back ({ std::shared_ptr<void> (std::move (object)), lastBlock });
        collect();
    }

    // Message thread: true while nothing waits.
    bool isEmpty() const noexcept { return retired.empty(); }

    // Message thread, while no block can run (standing in for the audio thread, or with the
    // audio callback stopped): frees everything retired.
    void freeAll() { retired.clear(); }

    // Message thread: frees what no running block can hold. Call it from a timer, too, for
    // what was retired while a block ran.
    void collect()
    {
        const auto ended = blocksEnded.load();
        retired.erase (std::remove_if (retired.begin(), retired.end(),
                                       [ended] (const Entry& e) { return ended >= e.lastBlock; }),
                       retired.end());
    }

private:
    struct Entry
    {
        std::shared_ptr<void> object;
        std::uint64_t lastBlock = 0;
    };

    // Counted by the audio thread, read by the message thread.
    std::atomic<std::uint64_t> blocksStarted { 0 };
    std::atomic<std::uint64_t> blocksEnded { 0 };
    // Message thread only.
    std::vector<Entry> retired;

    JUCE_DECLARE_NON_COPYABLE (Retirement)
};
