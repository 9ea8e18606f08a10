// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry: every test process runs with a HOME of its own, so that settings files,
// plugin caches and preset folders never touch the real user's folders.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (std::getenv ("TRELIN_KEEP_TEST_HOME") == nullptr)
        juce::File (pattern).deleteRecursively();
    return result;
}
