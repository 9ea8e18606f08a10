// SPDX-License-Identifier: GPL-3.0-or-later
// The macro plugin "Surge XT" (the MacroSynth fixture) on a track: its four macros mirrored in
// the MACROs both ways, and its stored state offered again until its first macro is named.
#include "EngineTestSupport.h"

#include "model/AudioPropertyWrapper.h"

using namespace EngineTest;

namespace
{
const juce::String placeholder ("M1: -");

std::unique_ptr<juce::AudioPluginInstance> createMacroSynth()
{
    for (const auto& d : fixtureDescriptions())
    {
        if (d.name == "Surge XT")
        {
            juce::VST3PluginFormat vst3;
            juce::String error;
            return vst3.createInstanceFromDescription (d, sampleRate, blockSize, error);
        }
    }
    ADD_FAILURE() << "the MacroSynth fixture was not found";
    return nullptr;
}

// A state of a fresh instance (macros unnamed) or of its program 2 (macros named).
juce::MemoryBlock macroSynthState (bool named)
{
    juce::MemoryBlock state;
    if (auto plugin = createMacroSynth())
    {
        if (named)
            plugin->setCurrentProgram (2);
        plugin->getStateInformation (state);
    }
    return state;
}

juce::ValueTree macroTrack (const juce::String& presetName = {}, const juce::MemoryBlock& state = {})
{
    return ModelDefaults::createTrackWithPreset (presetName, presetName.isEmpty() ? "" : "Category",
                                                 presetName.isEmpty() ? "" : "Bank", "Surge XT", "VST3", state);
}

juce::ValueTree macro (const Project& project, int index)
{
    return project.trackTree (0).getChildWithName (ModelIds::MACRO_LIST).getChild (index);
}

juce::AudioProcessorParameter& parameter (const Project& project, int index)
{
    return *pluginOf (project.trackTree (0))->getParameters()[index];
}

juce::String firstParameterName (const Project& project)
{
    return parameter (project, 0).getName (100);
}
} // namespace

TEST (TrackMacroList, MacroSynthOnATrackNamesAndValuesTheMacros)
{
    Project project (makeRoot ({ macroTrack() }), true);
    ASSERT_NE (pluginOf (project.trackTree (0)), nullptr);
    ASSERT_EQ (firstParameterName (project), placeholder);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (macro (project, i)[ModelIds::name].toString(), "-") << i;
        // The binding snaps each parameter to a whole percent.
        const auto value = (double) macro (project, i)[ModelIds::value];
        EXPECT_EQ (value, std::round (value));
        EXPECT_NEAR (parameter (project, i).getValue(), value / 100.0, 1.0e-4) << i;
    }
}

TEST (TrackMacroList, ValuesTravelBetweenMacrosAndParameters)
{
    Project project (makeRoot ({ macroTrack() }), true);
    auto* plugin = pluginOf (project.trackTree (0));
    ASSERT_NE (plugin, nullptr);
    ASSERT_GT (plugin->getParameters().size(), 7);

    // Into the plugin: the integer part of the value, as a fraction within the parameter's range.
    struct Case
    {
        juce::var macroValue;
        float parameterValue;
    };
    const Case cases[] = { { 56, 0.56f }, { 40.9, 0.40f }, { 0, 0.0f }, { 100, 1.0f }, { 150, 1.0f }, { -5.5, 0.0f }, { 1.0e300, 1.0f } };
    for (const auto& c : cases)
    {
        macro (project, 1).setProperty (ModelIds::value, c.macroValue, nullptr);
        EXPECT_NEAR (parameter (project, 1).getValue(), c.parameterValue, 1.0e-4f) << c.macroValue.toString();
    }

    // Out of the plugin: rounded to a whole percent, on the message thread.
    parameter (project, 0).setValueNotifyingHost (0.555f);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (double) macro (project, 0)[ModelIds::value] == 56.0; }));
    EXPECT_NEAR (parameter (project, 0).getValue(), 0.555f, 1.0e-4f) << "the reported value is not set back";

    // Parameters after the fourth are no macros.
    juce::StringArray before;
    for (int i = 0; i < 4; ++i)
        before.add (macro (project, i)[ModelIds::value].toString());
    plugin->getParameters()[7]->setValueNotifyingHost (0.9f);
    TestSupport::pump (50);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (macro (project, i)[ModelIds::value].toString(), before[i]) << i;
}

TEST (TrackMacroList, ProgramChangeInsideThePluginRenamesTheMacros)
{
    Project project (makeRoot ({ macroTrack() }), true);
    ASSERT_NE (pluginOf (project.trackTree (0)), nullptr);

    pluginOf (project.trackTree (0))->setCurrentProgram (2);

    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return macro (project, 0)[ModelIds::name].toString() == "Cutoff"; }));
    EXPECT_EQ (macro (project, 1)[ModelIds::name].toString(), "Spread");
    EXPECT_EQ (macro (project, 2)[ModelIds::name].toString(), "Growl");
    EXPECT_EQ (macro (project, 3)[ModelIds::name].toString(), "Crunch");
}

TEST (TrackMacroList, SwitchingPluginsBindsAndUnbindsTheMacros)
{
    Project project (makeRoot ({ ModelDefaults::createTrack ("Trelin Test Synth", "VST3") }), true);
    ASSERT_NE (pluginOf (project.trackTree (0)), nullptr);
    EXPECT_FALSE (macro (project, 0).hasProperty (ModelIds::name)) << "another plugin leaves the MACROs alone";

    // Only the name changes: the same format's "Surge XT" binds.
    project.trackTree (0).setProperty (ModelIds::pluginName, "Surge XT", nullptr);
    ASSERT_EQ (firstParameterName (project), placeholder);
    EXPECT_EQ (macro (project, 0)[ModelIds::name].toString(), "-");
    macro (project, 0).setProperty (ModelIds::value, 30, nullptr);
    EXPECT_NEAR (parameter (project, 0).getValue(), 0.3f, 1.0e-4f);

    const auto macroSynthNode = pluginNodeOf (project.trackTree (0)); // kept alive on purpose
    project.trackTree (0).setProperty (ModelIds::pluginName, "Trelin Test Synth", nullptr);
    ASSERT_NE (pluginNodeOf (project.trackTree (0)), macroSynthNode);

    // The MACROs keep what they held.
    EXPECT_EQ (macro (project, 0)[ModelIds::name].toString(), "-");
    EXPECT_EQ ((double) macro (project, 0)[ModelIds::value], 30.0);

    // The list no longer listens to the plugin it left...
    macroSynthNode->getProcessor()->getParameters()[0]->setValueNotifyingHost (0.8f);
    // ...nor to the new one, and MACRO changes do not reach the new one.
    auto& newFirst = parameter (project, 0);
    const auto newFirstValue = newFirst.getValue();
    macro (project, 0).setProperty (ModelIds::value, 70, nullptr);
    EXPECT_EQ (newFirst.getValue(), newFirstValue);
    newFirst.setValueNotifyingHost (newFirstValue < 0.5f ? 0.9f : 0.1f);
    TestSupport::pump (50);
    EXPECT_EQ ((double) macro (project, 0)[ModelIds::value], 70.0);
    EXPECT_NEAR (macroSynthNode->getProcessor()->getParameters()[0]->getValue(), 0.8f, 1.0e-4f);
}

TEST (TrackMacroList, StoredStateIsOfferedAgainUntilTheFirstMacroIsNamed)
{
    const auto unnamed = macroSynthState (false);
    const auto named = macroSynthState (true);
    ASSERT_GT (unnamed.getSize(), 0u);
    ASSERT_GT (named.getSize(), 0u);

    struct Case
    {
        const char* label;
        juce::ValueTree track;
        bool startsTimer;
        bool keepsRunning; // after the first tick
    };

    const Case cases[] = {
        { "unnamed state with a preset", macroTrack ("Preset", unnamed), true, true },
        { "named state with a preset", macroTrack ("Preset", named), true, false },
        { "no preset", macroTrack ({}, unnamed), false, false },
        { "no state", macroTrack ("Preset", {}), false, false },
        { "another plugin", ModelDefaults::createTrackWithPreset ("Preset", "Category", "Bank", "Trelin Test Synth", "VST3", unnamed), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Project project (makeRoot ({ c.track }), true);
        auto& track = project.track (0);
        EXPECT_EQ (track.isOfferingStoredState(), c.startsTimer);

        if (c.startsTimer)
        {
            // A parameter moved away from the state comes back when the state is offered again.
            auto& moved = parameter (project, 4);
            const auto stored = moved.getValue();
            moved.setValue (stored < 0.5f ? 0.9f : 0.1f);

            track.offerStoredState();
            EXPECT_EQ (track.isOfferingStoredState(), c.keepsRunning);
            if (c.keepsRunning)
            {
                EXPECT_NEAR (moved.getValue(), stored, 1.0e-4f);

                // A first macro that never gets a name ends the offers after a second.
                for (int offer = 2; offer <= Track::maxStateRefreshOffers; ++offer)
                    track.offerStoredState();
                EXPECT_TRUE (track.isOfferingStoredState());
                track.offerStoredState();
                EXPECT_FALSE (track.isOfferingStoredState());
                moved.setValue (stored < 0.5f ? 0.9f : 0.1f);
                track.offerStoredState();
                EXPECT_NEAR (moved.getValue(), stored < 0.5f ? 0.9f : 0.1f, 1.0e-4f) << "changes made to the plugin now stay";
            }
        }
    }
}

TEST (TrackMacroList, NamedStateStopsTheRefreshOnceApplied)
{
    Project project (makeRoot ({ macroTrack ("Preset", macroSynthState (false)) }), true);
    auto& track = project.track (0);
    ASSERT_TRUE (track.isOfferingStoredState());
    track.offerStoredState();
    ASSERT_TRUE (track.isOfferingStoredState());

    project.trackTree (0).setProperty (ModelIds::pluginState, juce::var (macroSynthState (true)), nullptr);
    EXPECT_EQ (firstParameterName (project), "M1: Cutoff");
    track.offerStoredState();
    EXPECT_FALSE (track.isOfferingStoredState());
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return macro (project, 0)[ModelIds::name].toString() == "Cutoff"; }));
}
