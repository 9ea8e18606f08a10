// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginStateWatch.h"

PluginStateWatch::~PluginStateWatch() { watch (nullptr); }

void PluginStateWatch::watch (juce::AudioProcessor* newPlugin)
{
    if (plugin != nullptr)
        plugin->removeListener (this);
    plugin = newPlugin;
    if (plugin != nullptr)
        plugin->addListener (this);
    takeBaseline();
}

void PluginStateWatch::takeBaseline()
{
    // Cleared first: a report that comes while the state is read counts.
    reported.store (false);
    baseline.reset();
    if (plugin != nullptr)
        plugin->getStateInformation (baseline);
}

bool PluginStateWatch::hasChanged()
{
    if (plugin == nullptr || ! reported.load())
        return false;

    // The report stays: a plugin may take a change into its state only in its next block.
    juce::MemoryBlock now;
    plugin->getStateInformation (now);
    return now != baseline;
}

void PluginStateWatch::audioProcessorParameterChanged (juce::AudioProcessor*, int, float) { reported.store (true); }

void PluginStateWatch::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) { reported.store (true); }
