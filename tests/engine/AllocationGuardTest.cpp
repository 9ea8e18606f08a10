// SPDX-License-Identifier: GPL-3.0-or-later
// The allocation guard itself: it sees the watched thread's allocations, frees and locks, tells
// a lock that had to wait from one that did not, names where they came from, and leaves other
// threads alone.
#include "support/AllocationGuard.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Keep the compiler from dropping an allocation that is freed at once.
std::atomic<void*> escape { nullptr };
std::atomic<char*> otherEscape { nullptr };

// Whether a thread of this process sleeps in the kernel (waits for a lock, for example).
bool isSleeping (pid_t threadId)
{
    std::ifstream stat ("/proc/self/task/" + std::to_string (threadId) + "/stat");
    std::string line;
    std::getline (stat, line);
    const auto end = line.rfind (')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}
} // namespace

TEST (AllocationGuard, CountsTheWatchedThreadsAllocationsAndFreesOnly)
{
    if (! AllocationGuard::countsAllocations())
        GTEST_SKIP() << "this build cannot see the allocator";

    std::atomic<int> step { 0 };
    std::thread other ([&] {
        while (step.load() != 1)
            std::this_thread::yield();
        for (int i = 0; i < 10; ++i)
            delete[] otherEscape.exchange (new char[64]);
        step.store (2);
    });

    AllocationGuard::begin();
    step.store (1);
    while (step.load() != 2)
        std::this_thread::yield();

    auto* number = new int (7);
    escape.store (number);
    delete static_cast<int*> (escape.exchange (nullptr));
    void* block = std::malloc (100);
    escape.store (block);
    std::free (escape.exchange (nullptr));
    const auto counts = AllocationGuard::end();

    other.join();
    delete[] otherEscape.exchange (nullptr);

    EXPECT_EQ (counts.allocations, 2u);
    EXPECT_EQ (counts.deallocations, 2u);

    const auto sites = AllocationGuard::recordedSites();
    ASSERT_FALSE (sites.empty());
    for (const auto& site : sites)
        EXPECT_TRUE (site.anyFrameInFunction ("CountsTheWatchedThreadsAllocationsAndFreesOnly")) << site.describe();
}

TEST (AllocationGuard, TellsALockThatWaitedFromOneThatDidNot)
{
    if (! AllocationGuard::countsLocks())
        GTEST_SKIP() << AllocationGuard::whyLocksAreNotCounted();

    std::mutex mutex;
    juce::CriticalSection criticalSection;
    std::atomic<pid_t> watchedId { 0 };
    std::atomic<bool> held { false };

    // Holds the mutex until the watched thread sleeps waiting for it.
    std::thread holder ([&] {
        std::unique_lock<std::mutex> lock (mutex);
        held.store (true);
        while (watchedId.load() == 0 || ! isSleeping (watchedId.load()))
            std::this_thread::yield();
        lock.unlock();
    });

    while (! held.load())
        std::this_thread::yield();

    AllocationGuard::begin();
    {
        const juce::ScopedLock free (criticalSection);
    }
    watchedId.store ((pid_t) syscall (SYS_gettid));
    mutex.lock();
    mutex.unlock();
    const auto counts = AllocationGuard::end();
    holder.join();

    EXPECT_EQ (counts.locks, 2u);
    EXPECT_EQ (counts.contendedLocks, 1u);
    EXPECT_GE (counts.voluntarySwitches, 1u) << "the wait for the mutex gave up the processor";
    EXPECT_EQ (counts.allocations, 0u);

    const auto sites = AllocationGuard::recordedSites();
    ASSERT_EQ (sites.size(), 2u);
    for (const auto& site : sites)
    {
        EXPECT_EQ (site.kind, AllocationGuard::Kind::lock);
        EXPECT_TRUE (site.anyFrameInFunction ("TellsALockThatWaitedFromOneThatDidNot")) << site.describe();
    }
}
