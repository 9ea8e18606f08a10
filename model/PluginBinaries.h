// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

// Keeps a plugin's binary loaded for the rest of the run once a plugin has come from it.
// The framework unloads a VST binary with the last instance of its plugins (a VST3 binary only
// at exit), and loads it again for the next; a binary that sets up a window toolkit or other
// process-wide state in it cannot be loaded twice in one process (amsynth's toolkit aborts the
// second set-up, and the process then dies). Long-running hosts therefore keep every plugin
// binary they have loaded; so does the application, for VST and VST3 alike.
//
// A hold keeps the binary loaded while the framework loads a plugin from it and lets it go;
// keepForGood, once a plugin or a description came from it, makes it stay. A binary that gave
// nothing is unloaded when the hold ends, as the framework would. Message thread (or whichever
// thread scans plugins).
class PluginBinaryHold
{
public:
    // fileOrIdentifier: a plugin description's, a VST's binary or a VST3's bundle.
    explicit PluginBinaryHold (const juce::String& fileOrIdentifier);
    ~PluginBinaryHold();

    void keepForGood();

    // The binary of a VST's file or a VST3's bundle, as the framework loads it.
    static juce::File binaryOf (const juce::String& fileOrIdentifier);

private:
    juce::File binary;
    void* handle = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PluginBinaryHold)
};
