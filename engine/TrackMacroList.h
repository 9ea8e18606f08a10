// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// Binds the four MACROs of a track to the first four parameters of the plugin "Surge XT":
// copies their names and values into the MACROs, turns MACRO value changes into parameter
// changes, and brings parameter changes made inside the plugin back into the MACROs on the
// message thread. Other plugins leave the MACROs alone.
class TrackMacroList : public juce::ValueTree::Listener,
                       public juce::AudioProcessorListener
{
public:
    static constexpr int numMacros = 4;

    TrackMacroList (juce::ValueTree trackTree, ChoreTimer& chores);
    ~TrackMacroList() override;

    // Message thread.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    // Any thread (often the audio thread): only remembers the report for the message thread.
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override;

    // Message thread: delivers the reports remembered since the last call. Runs every chore
    // tick (10 ms) while the list is registered with a plugin.
    void deliverReports();

    // Message thread: the track's node has left the project; the list stops reacting.
    void detachFromModel();

    // MACRO value of a normalised parameter value, and parameter value of a MACRO value.
    static double macroValueFromParameter (float parameterValue) noexcept;
    static float parameterValueFromMacro (double macroValue) noexcept;
    // The parameter's name without the macro number prefix ("M1: -" gives "-").
    static juce::String macroNameFromParameter (const juce::AudioProcessorParameter& parameter);

private:
    enum class ValueSource
    {
        value,         // getValue
        valueFromText, // getValueForText of getCurrentValueAsText
    };

    bool isBound();
    void registerWith (const juce::AudioProcessorGraph::Node::Ptr& node);
    void unregister (bool deliverPending);
    void copyMacrosFromPlugin (juce::AudioProcessorGraph::Node::Ptr node, ValueSource source,
                               juce::ValueTree::Listener* excludedFromNames,
                               juce::ValueTree::Listener* excludedFromValues);
    void updateMacroValue (int parameterIndex, float newValue);
    void updateMacros();
    juce::ValueTree macro (int index) const;

    juce::ValueTree tree;
    juce::CachedValue<juce::String> pluginName;
    juce::CachedValue<juce::var> pluginNode;
    // Message thread only: the node whose plugin this list is registered with; holding it keeps
    // the plugin alive until the list has unregistered.
    juce::AudioProcessorGraph::Node::Ptr registeredNode;

    // Written by the plugin's reporting threads, taken by the message thread.
    std::array<std::atomic<float>, numMacros> reportedValues {};
    std::atomic<std::uint32_t> pendingReports { 0 };

    // Message thread.
    ChoreTimer::Chore delivery;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackMacroList)
};
