// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
 #define TRELIN_ASAN 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define TRELIN_ASAN 1
 #endif
#endif

#if TRELIN_ASAN
 #include <dlfcn.h>
#endif

namespace TestSupport
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return condition();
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

void keepMappedForLeakReports ([[maybe_unused]] const char* modulePath)
{
#if TRELIN_ASAN
    dlopen (modulePath, RTLD_LAZY | RTLD_LOCAL);
#endif
}
} // namespace TestSupport

namespace TestSupport
{
bool devicesRequired()
{
    return juce::SystemStats::getEnvironmentVariable ("TRELIN_REQUIRE_DEVICES", {}) == "1";
}
} // namespace TestSupport
