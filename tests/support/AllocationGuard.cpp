// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationGuard.h"

#include <juce_core/juce_core.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#if defined(__has_feature)
 // Uses the compiler's __has_feature where it exists, and 0 elsewhere, so the sanitizer checks
 // below compile on every compiler.
 #define TRELIN_HAS_FEATURE(x) __has_feature (x)
#else
 #define TRELIN_HAS_FEATURE(x) 0
#endif

#if defined(__SANITIZE_THREAD__) || TRELIN_HAS_FEATURE(thread_sanitizer)
 #define TRELIN_GUARD_TSAN 1
#else
 #define TRELIN_GUARD_TSAN 0
#endif

#if defined(__SANITIZE_ADDRESS__) || TRELIN_HAS_FEATURE(address_sanitizer) || TRELIN_HAS_FEATURE(memory_sanitizer) || TRELIN_GUARD_TSAN
 // AddressSanitizer, MemorySanitizer and ThreadSanitizer each bring their own allocator, so such
 // builds report through hooks instead of replacing malloc and operator new.
 #define TRELIN_GUARD_SANITIZER_ALLOCATOR 1
#else
 #define TRELIN_GUARD_SANITIZER_ALLOCATOR 0
#endif

namespace AllocationGuard::detail
{
// Stacks deeper than this are cut off by backtrace at the innermost 64 frames.
constexpr int maxFrames = 64;
// Slots in the site table; once all are taken, new distinct stacks only raise droppedSites.
constexpr int maxSites = 512;

// A fixed-size entry, so storing a site inside a hook needs no allocation.
struct RawSite
{
    bool used;
    Kind kind;
    // The mixed value of the kind and the frame addresses; it also picks the first slot to probe.
    std::uint64_t hash;
    std::uint64_t count;
    // How many of the count were locks that found the mutex held.
    std::uint64_t contended;
    int numFrames;
    void* frames[maxFrames];
};

// Set by begin() and end() on the watched thread; read by every thread in every hook.
std::atomic<bool> recording { false };
// The relaxed load of this value is enough, because it is only read after the acquire load of
// recording has seen true.
std::atomic<pthread_t> watched {};
// Touched only by the watched thread while it records; read by others after end().
bool inHook = false;
Counts counts;
long switchesAtBegin = 0;
// The times the guard's own unwinding blocked (on the loader's lock, say): not the thread's.
long switchesInGuard = 0;
// An open-addressed table; begin() clears only the used flags, and storeSite rewrites every other
// field when it claims a slot.
RawSite sites[maxSites];
// Set with release by end(); recordedSites reads the table only after it sees this true.
std::atomic<bool> finished { false };

// Returns false whenever no recording runs, so hooks on other threads, or outside begin and end,
// return at once.
inline bool isWatchedThread() noexcept
{
    // Acquire: a thread that sees a recording running also sees which thread it watches.
    return recording.load (std::memory_order_acquire) && pthread_equal (pthread_self(), watched.load (std::memory_order_relaxed));
}

// Counts the voluntary context switches of the calling thread alone; if getrusage fails, the
// zeroed struct yields 0.
long voluntarySwitches() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// Mixes the kind and then each frame address into one 64-bit hash, and uses it both to find the
// slot and to compare stacks quickly.
void storeSite (Kind kind, bool contended, void* const* frames, int numFrames) noexcept
{
    std::uint64_t hash = 1469598103934665603ull ^ (std::uint64_t) kind;
    for (int i = 0; i < numFrames; ++i)
        hash = (hash ^ (std::uint64_t) (std::uintptr_t) frames[i]) * 1099511628211ull;

    // Linear probing that wraps around: a hash whose first slot is 511 tries slot 0 next, since
    // (hash + 1) % 512 is 0.
    for (int probe = 0; probe < maxSites; ++probe)
    {
        auto& site = sites[(hash + (std::uint64_t) probe) % maxSites];

        if (! site.used)
        {
            site.used = true;
            site.kind = kind;
            site.hash = hash;
            site.count = 1;
            site.contended = contended ? 1 : 0;
            site.numFrames = numFrames;
            std::memcpy (site.frames, frames, sizeof (void*) * (size_t) numFrames);
            return;
        }

        // An equal hash alone is not trusted; the frames are compared too, so two stacks that
        // collide keep separate entries.
        if (site.hash == hash && site.kind == kind && site.numFrames == numFrames
            && std::memcmp (site.frames, frames, sizeof (void*) * (size_t) numFrames) == 0)
        {
            ++site.count;
            site.contended += contended ? 1 : 0;
            return;
        }
    }

    // All slots were probed without a match or a free one: the event stays counted, but its stack
    // is lost.
    ++counts.droppedSites;
}

// Never inlined, so that its frame and the hook's are the first ones of every stack.
__attribute__ ((noinline)) void note (Kind kind, bool contended = false) noexcept
{
    if (! isWatchedThread() || inHook)
        return;

    // The unwinder below may itself lock or allocate: those are the guard's, not the thread's.
    inHook = true;

    switch (kind)
    {
        case Kind::allocation: ++counts.allocations; break;
        case Kind::deallocation: ++counts.deallocations; break;
        case Kind::lock:
            ++counts.locks;
            counts.contendedLocks += contended ? 1 : 0;
            break;
    }

    const auto switchesBefore = voluntarySwitches();
    void* frames[maxFrames];
    const int numFrames = backtrace (frames, maxFrames);
    storeSite (kind, contended, frames, numFrames);
    // Blocking during the stack walk is charged to the guard, and end() subtracts it from the
    // thread's switches.
    switchesInGuard += voluntarySwitches() - switchesBefore;

    inHook = false;
}

// The first backtrace loads the unwinder, which allocates: done once at start-up.
const bool unwinderLoaded = [] {
    // Runs during static initialisation, before any begin(), so the allocations of the first
    // unwind are never recorded.
    void* frames[4];
    return backtrace (frames, 4) > 0;
}();
} // namespace AllocationGuard::detail

using AllocationGuard::Kind;
using AllocationGuard::detail::note;

//==============================================================================
// Locks.
#if ! TRELIN_GUARD_TSAN
namespace AllocationGuard::detail
{
using LockFunction = int (*) (pthread_mutex_t*);
// An atomic, because any thread may resolve it first; threads that race both store the same
// pointer.
std::atomic<LockFunction> nextLock { nullptr };

// The definition this one hides: the C library's, or a sanitizer's interceptor in front of it.
// Looked up at the first lock, which comes before any recording.
LockFunction findNextLock() noexcept
{
    auto function = nextLock.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        // RTLD_NEXT skips this definition and finds the next one in the lookup order.
        function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        // Without an underlying lock function no mutex could ever be locked, so the process stops.
        if (function == nullptr)
            std::abort();
        nextLock.store (function, std::memory_order_release);
    }
    return function;
}
} // namespace AllocationGuard::detail

// On the watched thread, a trylock stands in for the lock when it succeeds or fails with anything
// but EBUSY, and its result is returned as is. Only EBUSY counts as contended and falls through to
// the blocking lock. All other threads, and the guard's own stack walks, go straight to the next
// definition.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (AllocationGuard::detail::isWatchedThread() && ! AllocationGuard::detail::inHook)
    {
        // A lock that is free is taken by the attempt; only a held one makes the thread wait.
        const int result = pthread_mutex_trylock (mutex);
        if (result != EBUSY)
        {
            note (Kind::lock, false);
            return result;
        }

        note (Kind::lock, true);
    }

    return AllocationGuard::detail::findNextLock() (mutex);
}
#endif

//==============================================================================
// Allocations.
#if TRELIN_GUARD_SANITIZER_ALLOCATOR
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, size_t),
                                                         void (*onDeallocation) (const volatile void*));

namespace AllocationGuard::detail
{
// Each call counts once; the pointer and size are not used.
void onAllocation (const volatile void*, size_t) { note (Kind::allocation); }

// Frees of null are not counted, as in the plain build.
void onDeallocation (const volatile void* pointer)
{
    if (pointer != nullptr)
        note (Kind::deallocation);
}

// Runs at static initialisation; countsAllocations reports false when installing the hooks failed.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onDeallocation) != 0;
} // namespace AllocationGuard::detail

#else
// The C library's own allocator entry points, so these replacements forward without calling
// themselves again.
extern "C"
{
void* __libc_malloc (size_t size);
void* __libc_calloc (size_t count, size_t size);
void* __libc_realloc (void* pointer, size_t size);
void* __libc_memalign (size_t alignment, size_t size);
void __libc_free (void* pointer);

void* malloc (size_t size)
{
    note (Kind::allocation);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    note (Kind::allocation);
    return __libc_calloc (count, size);
}

// realloc(p, 0) with p non-null counts as a deallocation; realloc(nullptr, n) counts as an
// allocation for any n, as malloc would.
void* realloc (void* pointer, size_t size)
{
    if (size > 0 || pointer == nullptr)
        note (Kind::allocation);
    else
        note (Kind::deallocation);
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    if (pointer != nullptr)
        note (Kind::deallocation);
    __libc_free (pointer);
}

void* memalign (size_t alignment, size_t size)
{
    note (Kind::allocation);
    return __libc_memalign (alignment, size);
}

// Forwards to memalign, so aligned_alloc gets no size check of its own.
void* aligned_alloc (size_t alignment, size_t size)
{
    note (Kind::allocation);
    return __libc_memalign (alignment, size);
}

// The alignment must be a power of two and at least pointer-sized: 24 fails, since 24 & 23 is 16,
// and 4 fails where pointers are 8 bytes. Either failure returns EINVAL without counting.
int posix_memalign (void** result, size_t alignment, size_t size)
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    note (Kind::allocation);
    void* pointer = __libc_memalign (alignment, size);
    // A null pointer for a zero size is success, stored with 0 returned.
    if (pointer == nullptr && size > 0)
        return ENOMEM;
    *result = pointer;
    return 0;
}
}

namespace
{
// Counts once however often it retries. A size of 0 becomes 1 so that new still yields a pointer.
// It calls the new-handler until allocation succeeds, or throws bad_alloc when no handler is set.
void* newOrThrow (size_t size, size_t alignment)
{
    note (Kind::allocation);

    for (;;)
    {
        void* pointer = alignment > 0 ? __libc_memalign (alignment, size > 0 ? size : 1) : __libc_malloc (size > 0 ? size : 1);
        if (pointer != nullptr)
            return pointer;

        auto handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

// Any exception, from the handler or bad_alloc, becomes nullptr for the nothrow forms.
void* newOrNull (size_t size, size_t alignment) noexcept
{
    try
    {
        return newOrThrow (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Every form of delete ends here; size and alignment are ignored because __libc_free takes blocks
// from both __libc_malloc and __libc_memalign.
void deleteAny (void* pointer) noexcept
{
    if (pointer != nullptr)
        note (Kind::deallocation);
    __libc_free (pointer);
}
} // namespace

void* operator new (size_t size) { return newOrThrow (size, 0); }
void* operator new[] (size_t size) { return newOrThrow (size, 0); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return newOrNull (size, 0); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return newOrNull (size, 0); }
void* operator new (size_t size, std::align_val_t alignment) { return newOrThrow (size, (size_t) alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return newOrThrow (size, (size_t) alignment); }
void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return newOrNull (size, (size_t) alignment); }
void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return newOrNull (size, (size_t) alignment); }

void operator delete (void* pointer) noexcept { deleteAny (pointer); }
void operator delete[] (void* pointer) noexcept { deleteAny (pointer); }
void operator delete (void* pointer, size_t) noexcept { deleteAny (pointer); }
void operator delete[] (void* pointer, size_t) noexcept { deleteAny (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { deleteAny (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { deleteAny (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { deleteAny (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { deleteAny (pointer); }
void operator delete (void* pointer, size_t, std::align_val_t) noexcept { deleteAny (pointer); }
void operator delete[] (void* pointer, size_t, std::align_val_t) noexcept { deleteAny (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { deleteAny (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { deleteAny (pointer); }
#endif

//==============================================================================
namespace AllocationGuard
{
// Under a sanitizer allocator, this depends on whether the hooks were installed.
bool countsAllocations() noexcept
{
#if TRELIN_GUARD_SANITIZER_ALLOCATOR
    return detail::hooksInstalled;
#else
    return true;
#endif
}

// False exactly in the ThreadSanitizer builds, where the lock interposer is not compiled.
bool countsLocks() noexcept { return ! TRELIN_GUARD_TSAN; }

std::string whyLocksAreNotCounted()
{
    return countsLocks() ? std::string() : "ThreadSanitizer intercepts pthread_mutex_lock itself and must keep doing so";
}

// "?" covers a value outside the three enumerators.
const char* kindName (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::allocation: return "allocation";
        case Kind::deallocation: return "deallocation";
        case Kind::lock: return "lock";
    }
    return "?";
}

// Resets the state before storing the thread and setting recording last, so a hook that sees
// recording also sees cleared tables. finished goes false first, so recordedSites returns nothing
// while recording runs.
void begin() noexcept
{
    using namespace detail;
    finished.store (false);
    counts = {};
    for (auto& site : sites)
        site.used = false;
    switchesInGuard = 0;
    switchesAtBegin = voluntarySwitches();
    watched.store (pthread_self());
    recording.store (true);
}

// Stops recording first, so nothing after it is counted. Switches are the thread's total minus the
// baseline and the guard's share, clamped at 0: from 10 to 17 with 3 in the guard gives 4.
Counts end() noexcept
{
    using namespace detail;
    recording.store (false);
    counts.voluntarySwitches = (std::uint64_t) std::max (0L, voluntarySwitches() - switchesAtBegin - switchesInGuard);
    finished.store (true, std::memory_order_release);
    return counts;
}

//==============================================================================
namespace
{
struct ModuleAddress
{
    std::string module;
    std::uintptr_t offset; // what addr2line expects for the module
    std::string symbol;    // the nearest exported symbol, for modules without debug information
};

// Falls back to the raw name when it is not a mangled name; the demangled buffer is allocated by
// the library and freed here.
std::string demangle (const char* name)
{
    if (name == nullptr)
        return {};
    int status = 0;
    char* demangled = abi::__cxa_demangle (name, nullptr, nullptr, &status);
    std::string result = status == 0 && demangled != nullptr ? demangled : name;
    std::free (demangled);
    return result;
}

ModuleAddress locate (void* address)
{
    // A return address: the call instruction lies just before it.
    const auto target = (std::uintptr_t) address - 1;
    Dl_info info {};
    if (dladdr ((void*) target, &info) == 0 || info.dli_fbase == nullptr)
        return { "??", target, {} };

    std::string module = info.dli_fname != nullptr ? info.dli_fname : "";
    Dl_info self {};
    // An empty name, or the same load base as this function, means the main executable; its full
    // path is used so that addr2line can open it.
    if (module.empty() || (dladdr ((void*) &locate, &self) != 0 && self.dli_fbase == info.dli_fbase))
        module = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();

    // Position-independent modules are looked up by offset, others by address.
    const auto* header = static_cast<const ElfW (Ehdr)*> (info.dli_fbase);
    // For ET_DYN modules the offset is the address minus the load base (base 0x7f0000000000 and
    // address 0x7f0000001234 give 0x1234); ET_EXEC modules use the absolute address.
    const auto offset = header->e_type == ET_DYN ? target - (std::uintptr_t) info.dli_fbase : target;
    return { module, offset, demangle (info.dli_sname) };
}

// Function and file:line of every address of one module; inlined functions innermost first.
std::map<std::uintptr_t, Frame> symbolise (const std::string& module, const std::vector<std::uintptr_t>& offsets)
{
    std::map<std::uintptr_t, Frame> result;

    juce::StringArray command { "addr2line", "-a", "-C", "-f", "-i", "-e", module };
    for (auto offset : offsets)
        command.add ("0x" + juce::String::toHexString ((juce::int64) offset));

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return result;

    const auto lines = juce::StringArray::fromLines (process.readAllProcessOutput());
    std::uintptr_t current = 0;
    bool haveCurrent = false;

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        if (line.startsWith ("0x"))
        {
            current = (std::uintptr_t) line.substring (2).getHexValue64();
            haveCurrent = true;
            result[current].module = module;
            continue;
        }

        // Skips lines before the first address, empty lines, and a trailing function line that has
        // no location after it.
        if (! haveCurrent || line.isEmpty() || i + 1 >= lines.size())
            continue;

        auto& frame = result[current];
        const auto function = line.toStdString();
        const auto location = lines[++i].toStdString();
        // Inline levels are joined innermost first, for example "inner <- outer".
        frame.function += (frame.function.empty() ? "" : " <- ") + function;
        if (frame.location.empty() && location.rfind ("??", 0) != 0)
            frame.location = location;
    }

    return result;
}

// Frames of the sanitizer runtimes, of this guard, and of the replaced C functions. C++ names
// match by substring, while C names must match exactly, so a function whose name merely contains
// "free" is kept.
bool isGuardFrame (const Frame& frame)
{
    static const char* const cFunctions[] = { "malloc", "calloc", "realloc", "free", "memalign", "aligned_alloc",
                                              "posix_memalign", "pthread_mutex_lock" };

    if (frame.module.find ("libasan") != std::string::npos || frame.module.find ("libtsan") != std::string::npos)
        return true;

    for (const auto* own : { "AllocationGuard::", "newOrThrow", "newOrNull", "deleteAny", "operator new", "operator delete" })
        if (frame.function.find (own) != std::string::npos)
            return true;

    return std::any_of (std::begin (cFunctions), std::end (cFunctions), [&] (const char* name) { return frame.function == name; });
}
} // namespace

// Returns empty before end() or while a new recording runs. Otherwise it locates each distinct
// address once, runs addr2line once per module, then builds the sites.
std::vector<Site> recordedSites()
{
    using namespace detail;
    std::vector<Site> result;
    if (! finished.load (std::memory_order_acquire))
        return result;

    // Every address once, grouped by module, so that addr2line runs once per module.
    std::map<void*, ModuleAddress> located;
    for (const auto& raw : sites)
        if (raw.used)
            for (int i = 0; i < raw.numFrames; ++i)
                if (located.find (raw.frames[i]) == located.end())
                    located.emplace (raw.frames[i], locate (raw.frames[i]));

    std::map<std::string, std::vector<std::uintptr_t>> byModule;
    for (const auto& [address, where] : located)
        if (where.module != "??")
            byModule[where.module].push_back (where.offset);

    std::map<std::string, std::map<std::uintptr_t, Frame>> symbols;
    for (const auto& [module, offsets] : byModule)
        symbols[module] = symbolise (module, offsets);

    for (const auto& raw : sites)
    {
        if (! raw.used)
            continue;

        Site site;
        site.kind = raw.kind;
        site.count = raw.count;
        site.contended = raw.contended;

        for (int i = 0; i < raw.numFrames; ++i)
        {
            // The first pass added every frame, so this lookup always finds an entry.
            const auto& where = located[raw.frames[i]];
            Frame frame;
            frame.module = where.module;

            if (auto module = symbols.find (where.module); module != symbols.end())
                if (auto found = module->second.find (where.offset); found != module->second.end())
                    frame = found->second;

            if (frame.function.empty() || frame.function.rfind ("??", 0) == 0)
                frame.function = where.symbol.empty() ? "??" : where.symbol;

            site.frames.push_back (frame);
        }

        // The guard's own frames (and the sanitizer's allocator under it) come first.
        const auto firstOwn = std::find_if_not (site.frames.begin(), site.frames.end(), isGuardFrame);
        site.frames.erase (site.frames.begin(), firstOwn);
        result.push_back (std::move (site));
    }

    // Most frequent first; std::sort leaves sites with equal counts in no fixed order.
    std::sort (result.begin(), result.end(), [] (const Site& a, const Site& b) { return a.count > b.count; });
    return result;
}

bool Site::anyFrameInModule (const std::string& moduleSubstring) const
{
    return std::any_of (frames.begin(), frames.end(), [&] (const Frame& f) { return f.module.find (moduleSubstring) != std::string::npos; });
}

bool Site::anyFrameInFunction (const std::string& functionSubstring) const
{
    return std::any_of (frames.begin(), frames.end(), [&] (const Frame& f) { return f.function.find (functionSubstring) != std::string::npos; });
}

// Yields, for instance, "lock x3 (1 contended)", then one indented line per frame: the function,
// the file:line if known, and the module's file name in brackets.
std::string Site::describe() const
{
    std::string text = std::string (kindName (kind)) + " x" + std::to_string (count);
    if (kind == Kind::lock)
        text += " (" + std::to_string (contended) + " contended)";
    text += "\n";

    for (const auto& frame : frames)
    {
        const auto slash = frame.module.find_last_of ('/');
        text += "    " + frame.function + (frame.location.empty() ? "" : "  " + frame.location) + "  ["
                + (slash == std::string::npos ? frame.module : frame.module.substr (slash + 1)) + "]\n";
    }

    return text;
}
} // namespace AllocationGuard
