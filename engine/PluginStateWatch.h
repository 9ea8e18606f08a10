// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Whether a hosted plugin's own state has changed since the project was opened or saved. What
// is changed inside the plugin (its editor, its own patch browser) passes no undo step, and the
// plugin's state is otherwise read only when the project is saved.
//
// A change is a report from the plugin (a parameter or its state changed) after which its
// state differs from the state it gave right after it was loaded, was given its stored state or
// the project was saved. Plugins that rewrite their state at rest without a report, or report
// without changing it, make no change; a control turned and turned back makes none either.
class PluginStateWatch : private juce::AudioProcessorListener
{
public:
    PluginStateWatch() = default;
    ~PluginStateWatch() override;

    // Message thread: watches this plugin (none: nothing), its current state taken as the
    // baseline. The plugin must outlive the watch or be replaced first.
    void watch (juce::AudioProcessor* plugin);
    // Message thread: the plugin's current state becomes the baseline (the project was saved,
    // or the plugin was given its stored state).
    void takeBaseline();
    // Message thread: reads the plugin's state only after a report since the baseline.
    bool hasChanged();

private:
    // Any thread the plugin reports from (often the audio thread): only raises reported.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;

    // Message thread only.
    juce::AudioProcessor* plugin = nullptr;
    juce::MemoryBlock baseline;
    // Raised by whichever thread the plugin reports from, cleared by the message thread when
    // it takes a baseline.
    std::atomic<bool> reported { false };

    JUCE_DECLARE_NON_COPYABLE (PluginStateWatch)
};
