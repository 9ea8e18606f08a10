// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the tests of the real window use to reach it from outside: X tools, its X window, the
// folder its screenshots go to.
namespace WindowTools
{
// Runs a tool (xdotool, import) and returns what it printed.
inline juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess p;
    if (! p.start (command))
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (10000);
    return out;
}

// The X window of a window: the peer's native handle.
inline juce::String windowId (juce::Component& window)
{
    return juce::String ((juce::int64) (juce::pointer_sized_int) window.getWindowHandle());
}

inline juce::File screenshotFolder()
{
    // The test binary lives in <build>/tests.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory()
        .getChildFile ("editor-screenshots");
}
} // namespace WindowTools
