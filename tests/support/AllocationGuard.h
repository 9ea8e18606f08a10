// SPDX-License-Identifier: GPL-3.0-or-later
// Counts what one thread does that an audio thread must not: heap allocations and frees
// (malloc and its relatives, every form of global operator new and delete) and mutex locks
// (pthread_mutex_lock, whichever library calls it, with the contended ones counted apart),
// plus the times the thread gave up the processor because it blocked.
//
// Only the thread that called begin() is watched, and only until it calls end(); every other
// thread runs through the hooks untouched. Each event's call stack is kept (distinct stacks
// once, with a count), so that a test can say where an event came from and leave out what
// belongs to third-party code.
//
// How the events are seen depends on the build:
// - plain builds replace malloc, calloc, realloc, free, the aligned forms and every global
//   operator new and delete in the executable, and forward to the C library's allocator;
// - AddressSanitizer and ThreadSanitizer builds keep their own allocators and report through
//   the sanitizer's allocation hooks instead (which see operator new and malloc alike);
// - pthread_mutex_lock is interposed in the executable, except under ThreadSanitizer, whose
//   own lock interceptor must stay in place for its race detection.
// Only the test binary that compiles AllocationGuard.cpp carries these replacements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AllocationGuard
{
// Whether this build can count allocations, and locks; without, why not.
bool countsAllocations() noexcept;
bool countsLocks() noexcept;
std::string whyLocksAreNotCounted();

struct Counts
{
    std::uint64_t allocations = 0;       // malloc, calloc, realloc, aligned forms, operator new
    std::uint64_t deallocations = 0;     // free and operator delete of non-null pointers
    std::uint64_t locks = 0;             // pthread_mutex_lock calls
    std::uint64_t contendedLocks = 0;    // of those, the ones that found the mutex held
    std::uint64_t voluntarySwitches = 0; // the thread blocked (not counting the guard's own stack walks)
    std::uint64_t droppedSites = 0;      // events whose stack found the site table full
};

enum class Kind
{
    allocation,
    deallocation,
    lock
};

struct Frame
{
    std::string function; // demangled, inlined callers joined by " <- "; "??" when unknown
    std::string location; // file:line, when the module has debug information
    std::string module;   // path of the executable or shared library
};

// One distinct call stack of one kind of event, the guard's own frames left out.
struct Site
{
    Kind kind;
    std::uint64_t count = 0;
    std::uint64_t contended = 0; // locks only
    std::vector<Frame> frames;   // innermost first

    bool anyFrameInModule (const std::string& moduleSubstring) const;
    bool anyFrameInFunction (const std::string& functionSubstring) const;
    std::string describe() const;
};

// Called on the thread to watch: clears the counts and the sites, and starts recording.
// Neither call allocates or locks. One recording at a time.
void begin() noexcept;
// Called on the same thread: stops recording and returns what it saw.
Counts end() noexcept;

// After end(), on any thread: the recorded sites, symbolised (this allocates and may start
// addr2line).
std::vector<Site> recordedSites();

const char* kindName (Kind kind) noexcept;
} // namespace AllocationGuard
