// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry: every test process runs with a HOME of its own, so that settings files,
// plugin caches and preset folders never touch the real user's folders.
#include "TestSupport.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Points DISPLAY at the desk CTest gave this test ("id:<n>,slots:1"), as the test command names
// them (TRELIN_DESK_<n>_DISPLAY). Without names, desk 0 is the caller's own display. False for a
// desk nobody named.
static bool takeTheDeskGiven()
{
    const char* given = std::getenv ("CTEST_RESOURCE_GROUP_0_DESKS");
    if (given == nullptr)
        return true;
    const std::string desk (given);
    if (desk.rfind ("id:", 0) != 0)
        return false;
    const auto id = desk.substr (3, desk.find (',') - 3);
    const auto* display = std::getenv (("TRELIN_DESK_" + id + "_DISPLAY").c_str());
    if (display == nullptr)
        return id == "0";
    setenv ("DISPLAY", display, 1);
    // A child of this test (a script's own display, the application) takes nothing again.
    unsetenv ("CTEST_RESOURCE_GROUP_0_DESKS");
    return true;
}

int main (int argc, char** argv)
{
    // A test stopped at CTest's timeout still shows how far it came and what failed on the way.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    testing::InitGoogleTest (&argc, argv);

    if (! takeTheDeskGiven())
    {
        std::fprintf (stderr, "CTest gave desk %s, which the test command did not name\n", std::getenv ("CTEST_RESOURCE_GROUP_0_DESKS"));
        return 2;
    }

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

    // A plugin module that tests load stays mapped until exit, for the leak reports.
    TestSupport::keepMappedForLeakReports ("/usr/lib/vst/amsynth_vst.so");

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
