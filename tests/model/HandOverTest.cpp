// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/HandOver.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct Counted
{
    explicit Counted (int& liveCount) : live (liveCount) { ++live; }
    ~Counted() { --live; }
    int& live;
};
} // namespace

TEST (SpscFifo, RefusesWhenFullAndDrainsInOrderAcrossTheWrap)
{
    SpscFifo<int, 4> fifo;
    std::vector<int> seen;
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < SpscFifo<int, 4>::room; ++i)
            EXPECT_TRUE (fifo.push (round * 10 + i));
        EXPECT_FALSE (fifo.push (99));
        fifo.drain ([&] (int v) { seen.push_back (v); });
        EXPECT_TRUE (fifo.isEmpty());
    }
    EXPECT_EQ (seen, (std::vector<int> { 0, 1, 2, 10, 11, 12, 20, 21, 22 }));
}

TEST (SpscFifo, EveryValueCrossesOnceBetweenTwoThreads)
{
    SpscFifo<int, 64> fifo;
    constexpr int total = 200000;
    std::thread producer ([&] {
        for (int i = 0; i < total;)
            if (fifo.push (i))
                ++i;
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < total)
        fifo.drain ([&] (int v) { inOrder = inOrder && v == expected; ++expected; });
    producer.join();
    EXPECT_TRUE (inOrder);
    EXPECT_EQ (expected, total);
}

namespace
{
std::vector<std::uint8_t> numberedRecord (int number, int size)
{
    std::vector<std::uint8_t> record ((size_t) size);
    for (int i = 0; i < size; ++i)
        record[(size_t) i] = (std::uint8_t) (number * 31 + i);
    return record;
}
} // namespace

// Records of every length up to the room, pushed until one is refused and then popped: the
// header and body of a record meet the end of the buffer at every offset, and a refused record
// leaves nothing behind.
TEST (SpscByteFifo, RecordsComeOutWholeAndInOrderAcrossTheWrap)
{
    constexpr int capacity = 23;
    SpscByteFifo fifo (capacity);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE (fifo.push (nullptr, 0));
    EXPECT_FALSE (fifo.push (numberedRecord (0, capacity).data(), capacity - SpscByteFifo::headerSize));

    int number = 0;
    for (int round = 0; round < 60; ++round)
    {
        std::vector<std::vector<std::uint8_t>> accepted;
        for (;;)
        {
            const int size = 1 + (number * 7) % (capacity - 1 - SpscByteFifo::headerSize);
            auto record = numberedRecord (number++, size);
            if (! fifo.push (record.data(), size))
                break;
            accepted.push_back (std::move (record));
        }
        ASSERT_FALSE (accepted.empty());
        for (const auto& expected : accepted)
        {
            ASSERT_TRUE (fifo.pop (out));
            EXPECT_EQ (out, expected) << "round " << round;
        }
        EXPECT_FALSE (fifo.pop (out));
        EXPECT_TRUE (fifo.isEmpty());
    }
}

TEST (Retirement, FreesAtOnceWithoutABlockAndAfterTheRunningBlockOtherwise)
{
    int live = 0;
    Retirement retirement;

    // No audio device: nothing can hold the object.
    retirement.retire (std::make_unique<Counted> (live));
    EXPECT_EQ (live, 0);

    // Retired while a block runs: kept until that block has ended.
    retirement.beginBlock();
    retirement.retire (std::make_unique<Counted> (live));
    retirement.collect();
    EXPECT_EQ (live, 1);
    retirement.endBlock();
    retirement.collect();
    EXPECT_EQ (live, 0);

    // A block that began after the retirement does not delay it.
    retirement.beginBlock();
    retirement.retire (std::make_unique<Counted> (live));
    retirement.endBlock();
    retirement.beginBlock();
    retirement.collect();
    EXPECT_EQ (live, 0);
    retirement.endBlock();

    // Whatever is left goes with the retirement.
    {
        Retirement scoped;
        scoped.beginBlock();
        scoped.retire (std::make_unique<Counted> (live));
        EXPECT_EQ (live, 1);
    }
    EXPECT_EQ (live, 0);
}

TEST (Retirement, WhatTheAudioThreadKeepsBetweenBlocksWaitsForTheNextBlockOrAStandIn)
{
    int live = 0;
    Retirement retirement;
    constexpr auto untilNext = Retirement::Until::nextBlockEnds;

    // No block runs: the audio side may still hold it from its last block.
    retirement.retire (std::make_unique<Counted> (live), untilNext);
    EXPECT_EQ (live, 1);
    EXPECT_FALSE (retirement.isEmpty());

    // Retired while a block runs: that block's end frees the first (the block began after its
    // retirement) but not the second.
    retirement.beginBlock();
    retirement.retire (std::make_unique<Counted> (live), untilNext);
    retirement.endBlock();
    retirement.collect();
    EXPECT_EQ (live, 1);

    // The next block has begun and ended: the second has been let go of too.
    retirement.beginBlock();
    retirement.collect();
    EXPECT_EQ (live, 1) << "still running";
    retirement.endBlock();
    retirement.collect();
    EXPECT_EQ (live, 0);
    EXPECT_TRUE (retirement.isEmpty());

    // Standing in for the audio thread, the list frees everything at once.
    retirement.retire (std::make_unique<Counted> (live), untilNext);
    retirement.freeAll();
    EXPECT_EQ (live, 0);
}
