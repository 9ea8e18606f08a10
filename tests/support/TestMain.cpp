// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry: every test process runs with a HOME of its own, so that settings files,
// plugin caches and preset folders never touch the real user's folders.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    std::string pattern = "/tmp/trelin-test-home-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        return 2;
    setenv ("HOME", pattern.c_str(), 1);
    // XDG folders would otherwise point back into the real home.
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    // Behave as the application does towards the window system: JUCE then initialises Xlib
    // for threads and installs its X error handlers, where a plain process would be ended
    // by Xlib at the first error the window manager's absent atoms cause.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

#if TRELIN_ASAN
    // Third-party plugin modules stay mapped until exit, so that a leak report names the module
    // (tests/sanitizer/lsan.supp suppresses them by that name) rather than an unknown one that
    // the host has already unloaded. A missing module is simply not loaded.
    for (const auto* module : { "/usr/lib/vst/amsynth_vst.so" })
        dlopen (module, RTLD_LAZY | RTLD_LOCAL);
#endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        // The desktop object, made first, asks the window system for its theme, which may fork
        // a settings command. Made here, that fork happens while this is the only thread; made
        // later inside some test, another thread (audio, plugin, timer) may hold the allocator's
        // lock at the fork, and the child, which allocates before it execs, then never ends.
        juce::Desktop::getInstance();
        result = RUN_ALL_TESTS();
    }

    if (std::getenv ("TRELIN_KEEP_TEST_HOME") == nullptr)
        juce::File (pattern).deleteRecursively();
    return result;
}
