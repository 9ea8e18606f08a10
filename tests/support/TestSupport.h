// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace TestSupport
{
// Whether this build runs under AddressSanitizer (gcc names it with a macro, clang as a feature).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizer = true;
 #else
inline constexpr bool addressSanitizer = false;
 #endif
#else
inline constexpr bool addressSanitizer = false;
#endif

// Runs the message loop until the condition holds or the timeout passes; returns the condition.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the message loop for the given time, delivering timers and async calls.
void pump (int milliseconds);

// The temporary HOME that the test main created for this process.
juce::File temporaryHome();

// Path of a built fixture plugin (e.g. "PlainSynth" gives .../PlainSynth.vst3). The fixtures are
// VST3 instruments: "PlainSynth" (plugin "Trelin Test Synth"), "DrumSynth" ("Speedrum Lite") and
// "MacroSynth" ("Surge XT"), whose first four parameters are macros named "M1: -" to "M4: -"
// until a patch names them: its programs 1 and 2 do (program 0 does not), and so does a state
// saved after choosing them.
juce::File fixturePlugin (const juce::String& pluginFileName);

// Under AddressSanitizer: keeps a third-party module mapped until exit, so that a leak report
// names it (tests/sanitizer/lsan.supp suppresses such modules by name) rather than an unknown
// module that its loader has unloaded again. A missing module is simply not loaded. Elsewhere
// nothing.
void keepMappedForLeakReports (const char* modulePath);
} // namespace TestSupport

namespace TestSupport
{
// True when the test script provides the virtual display and the JACK server; tests that
// need them fail without them there, and are skipped when run by hand without them.
bool devicesRequired();
} // namespace TestSupport

// Skips the current test when no display is available and the script did not promise one.
#define TRELIN_REQUIRE_DISPLAY()                                                        \
    do {                                                                                \
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())       \
        {                                                                               \
            if (TestSupport::devicesRequired())                                         \
                FAIL() << "no DISPLAY although the test script should provide one";     \
            GTEST_SKIP() << "needs a display";                                          \
        }                                                                               \
    } while (false)

// Fails when the test script promised an audio device (the JACK server it starts), skips otherwise.
#define TRELIN_REQUIRE_AUDIO_DEVICE(deviceManager)                                          \
    do {                                                                                    \
        if ((deviceManager).getCurrentAudioDevice() == nullptr)                             \
        {                                                                                   \
            if (TestSupport::devicesRequired())                                             \
                FAIL() << "no audio device although the test script starts a JACK server";  \
            GTEST_SKIP() << "needs an audio device (a JACK server)";                        \
        }                                                                                   \
    } while (false)
