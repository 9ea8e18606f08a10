// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <dlfcn.h>

namespace TestSupport
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // The deadline is fixed before the first check, so time spent inside the condition itself also
    // counts against the timeout.
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return condition();
        // Each round dispatches for at most 5 ms, so the deadline can be overshot by roughly that
        // much.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

juce::File temporaryHome()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}

juce::File fixturePlugin (const juce::String& pluginFileName)
{
    return juce::File (TRELIN_FIXTURE_DIR).getChildFile (pluginFileName + ".vst3");
}

void keepMappedForLeakReports (const char* modulePath)
{
    // Compiled out without AddressSanitizer; the handle that dlopen returns is discarded and never
    // closed, which is what keeps the module mapped.
    if constexpr (addressSanitizer)
        dlopen (modulePath, RTLD_LAZY | RTLD_LOCAL);
}
} // namespace TestSupport

namespace TestSupport
{
bool devicesRequired()
{
    // Only the exact value "1" counts; an unset variable or any other value gives false.
    return juce::SystemStats::getEnvironmentVariable ("TRELIN_REQUIRE_DEVICES", {}) == "1";
}
} // namespace TestSupport
