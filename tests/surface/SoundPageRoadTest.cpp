// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing sounds from the controller, the whole way: the emulated controller holds the sound
// button and picks a preset, whose release adds a track that the engine plays on the JACK
// device; on the track-sound page a preset press loads another state into the armed track's
// fixture synth, which the audio then shows.
#include "SurfaceRoad.h"
#include "engine/TrackList.h"

namespace
{
class SoundPageRoad : public PlainSynthRoad
{
protected:
    juce::ValueTree bankList() { return root().getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST); }

    // One bank with one category holding the given presets of the fixture synth.
    void addLibrary (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& presets)
    {
        auto bank = ModelDefaults::createBank ("Road Bank");
        auto category = ModelDefaults::createCategory ("Pads");
        for (auto& [name, state] : presets)
            category.getChildWithName (ModelIds::PRESET_LIST)
                .appendChild (ModelDefaults::createPreset (name, "Pads", "Road Bank", description.name, "VST3", state), nullptr);
        bank.getChildWithName (ModelIds::CATEGORY_LIST).appendChild (category, nullptr);
        bankList().appendChild (bank, nullptr);
    }

    juce::AudioProcessorParameter* levelOf (juce::AudioProcessor& plugin)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (32) == "Level")
                return parameter;
        return nullptr;
    }
};
} // namespace

TEST_F (SoundPageRoad, ReleasingTheSoundButtonAddsATrackWithThePresetThatThenPlays)
{
    addLibrary ({ { "Warm", {} } });
    ASSERT_TRUE (linked());
    const auto knobs = knobsAndZones();

    controller.pressButton (1);
    EXPECT_EQ (controller.page(), 2);
    expectButtons ({ { 1, colourPalette::blue } }, "entered");
    // The pads follow the library's lists, which the engine's sound list fills asynchronously.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return controller.padColour (0) == Rgb::of (colourPalette::navy); }));
    expectPads ({ { 0, colourPalette::navy } }, "banks");

    controller.pressPad (0);
    controller.releasePad (0);
    expectPads ({ { 0, colourPalette::blue }, { 11, colourPalette::navy } }, "bank chosen");
    tapPad (11);
    expectPads ({ { 0, colourPalette::blue }, { 11, colourPalette::blue }, { 33, colourPalette::navy } }, "category chosen");
    tapPad (33);
    expectPads ({ { 0, colourPalette::blue }, { 11, colourPalette::blue }, { 33, colourPalette::blue } }, "preset chosen");
    EXPECT_EQ (knobsAndZones(), knobs);
    EXPECT_EQ (trackList().getNumChildren(), 0);

    controller.releaseButton (1);
    EXPECT_EQ (controller.page(), 0);
    ASSERT_EQ (trackList().getNumChildren(), 1);
    EXPECT_EQ (trackList().getChild (0)[ModelIds::presetName].toString(), "Warm");
    ASSERT_EQ (engine().getTrackList().getNumTracks(), 1);

    // The new track is armed: the controller's notes play its synth.
    ASSERT_TRUE (measure());
    EXPECT_LT (capture.peak (0), silent);
    engine().timerCallback();
    controller.noteOn (60, 110);
    EXPECT_TRUE (bothAbove (audible)) << capture.peak (0) << " " << capture.peak (1);
    controller.noteOff (60);

    // One undo on the controller takes the track away again.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return controller.buttonColour (8) == Rgb::of (colourPalette::offWhite); }));
    controller.pressButton (8);
    controller.releaseButton (8);
    EXPECT_EQ (trackList().getNumChildren(), 0);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return engine().getTrackList().getNumTracks() == 0; }));
}

TEST_F (SoundPageRoad, APresetPressOnTheTrackSoundPageChangesTheArmedSynthsState)
{
    trackList().appendChild (ModelDefaults::createTrack (description.name, "VST3"), nullptr);
    ASSERT_EQ (engine().getTrackList().getNumTracks(), 1);
    auto* node = dynamic_cast<juce::AudioProcessorGraph::Node*> (trackList().getChild (0)[ModelIds::pluginNode].getObject());
    ASSERT_NE (node, nullptr);
    auto* plugin = node->getProcessor();
    ASSERT_NE (plugin, nullptr);
    auto* level = levelOf (*plugin);
    ASSERT_NE (level, nullptr);
    const float loudLevel = level->getValue();
    ASSERT_GT (loudLevel, 0.5f);

    // Two presets of the same synth, taken from the synth itself: as it is, and with its level at 0.
    juce::MemoryBlock loud, quiet;
    plugin->getStateInformation (loud);
    level->setValueNotifyingHost (0.0f);
    plugin->getStateInformation (quiet);
    level->setValueNotifyingHost (loudLevel);
    addLibrary ({ { "Loud", loud }, { "Quiet", quiet } });
    ASSERT_TRUE (linked());
    engine().timerCallback();

    // A voice keeps the level it started with: every check plays a new note.
    const auto playsANewNote = [&]
    {
        controller.noteOff (60);
        // Past the release of the note before.
        measure (100);
        controller.noteOn (60, 110);
        return measure() && capture.peak (0) > audible;
    };

    controller.pressButton (3);
    EXPECT_EQ (controller.page(), 3);
    controller.pressButton (1);
    EXPECT_EQ (controller.page(), 4);
    const auto knobs = knobsAndZones();
    expectButtons ({ { 1, colourPalette::blue }, { 3, colourPalette::green } }, "entered");
    expectPads ({ { 0, colourPalette::navy } }, "entered");
    tapPad (0);
    tapPad (11);
    expectPads ({ { 0, colourPalette::blue }, { 11, colourPalette::blue }, { 33, colourPalette::navy }, { 34, colourPalette::navy } },
                "category chosen");

    tapPad (33);
    expectPads ({ { 0, colourPalette::blue }, { 11, colourPalette::blue }, { 33, colourPalette::blue }, { 34, colourPalette::navy } },
                "loud preset loaded");
    EXPECT_EQ (trackList().getChild (0)[ModelIds::presetName].toString(), "Loud");
    EXPECT_TRUE (playsANewNote()) << capture.peak (0);

    tapPad (34);
    expectPads ({ { 0, colourPalette::blue }, { 11, colourPalette::blue }, { 33, colourPalette::navy }, { 34, colourPalette::blue } },
                "quiet preset loaded");
    EXPECT_EQ (knobsAndZones(), knobs);
    EXPECT_EQ (trackList().getChild (0)[ModelIds::presetName].toString(), "Quiet");
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return level->getValue() < 0.01f; })) << level->getValue();
    EXPECT_FALSE (playsANewNote()) << capture.peak (0);
    EXPECT_LT (capture.peak (0), silent);

    // Back to the loop page with button 1, then to page 0 with button 3.
    controller.releaseButton (1);
    EXPECT_EQ (controller.page(), 3);
    expectPads ({ { 0, colourPalette::blue } }, "loop page");
    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 0);

    // One undo on the controller gives the synth the loud preset back.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return controller.buttonColour (8) == Rgb::of (colourPalette::offWhite); }));
    controller.pressButton (8);
    controller.releaseButton (8);
    EXPECT_EQ (trackList().getChild (0)[ModelIds::presetName].toString(), "Loud");
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return level->getValue() > 0.5f; })) << level->getValue();
    EXPECT_TRUE (playsANewNote()) << capture.peak (0);
    controller.noteOff (60);
}

TEST_F (SoundPageRoad, PresetsOfTwoPluginsOnTheTrackSoundPageLoadEachPluginWithItsOwnState)
{
    ASSERT_EQ (addFixture ("MacroSynth", "Surge XT").name, "Surge XT");
    auto track = ModelDefaults::createTrack (description.name, "VST3");
    trackList().appendChild (track, nullptr);
    ASSERT_EQ (engine().getTrackList().getNumTracks(), 1);
    ASSERT_TRUE ((bool) track[ModelIds::arm]);

    // Each preset's state taken from an instance of its own plugin: the macro synth on its
    // "Warm Pad" patch, which names its macros, and the plain synth turned silent.
    auto macroSynth = main->getSoundList().createPluginInstance ("Surge XT", "VST3");
    auto plainSynth = main->getSoundList().createPluginInstance (description.name, "VST3");
    ASSERT_TRUE (macroSynth != nullptr && plainSynth != nullptr);
    macroSynth->setCurrentProgram (1);
    const auto warmMacroName = macroSynth->getParameters()[0]->getName (64);
    ASSERT_NE (warmMacroName, "M1: -");
    juce::MemoryBlock warm, silentState;
    macroSynth->getStateInformation (warm);
    levelOf (*plainSynth)->setValue (0.0f);
    plainSynth->getStateInformation (silentState);

    auto bank = ModelDefaults::createBank ("Road Bank");
    auto category = ModelDefaults::createCategory ("Pads");
    auto presets = category.getChildWithName (ModelIds::PRESET_LIST);
    presets.appendChild (ModelDefaults::createPreset ("Warm", "Pads", "Road Bank", "Surge XT", "VST3", warm), nullptr);
    presets.appendChild (ModelDefaults::createPreset ("Silent", "Pads", "Road Bank", description.name, "VST3", silentState), nullptr);
    bank.getChildWithName (ModelIds::CATEGORY_LIST).appendChild (category, nullptr);
    bankList().appendChild (bank, nullptr);
    ASSERT_TRUE (linked());

    const auto loaded = [&] (const juce::String& plugin, const std::function<bool (juce::AudioProcessor&)>& hasState)
    {
        return TestSupport::pumpUntil ([&]
                                       {
                                           auto* instance = pluginOf (track);
                                           return instance != nullptr && instance->getName() == plugin && hasState (*instance);
                                       });
    };
    const auto hasWarmMacros = [&] (juce::AudioProcessor& p) { return p.getParameters()[0]->getName (64) == warmMacroName; };
    const auto isSilent = [&] (juce::AudioProcessor& p) { return levelOf (p) != nullptr && levelOf (p)->getValue() < 0.01f; };

    controller.pressButton (3);
    controller.pressButton (1);
    ASSERT_EQ (controller.page(), 4);
    tapPad (0);
    tapPad (11);

    // Plugin first, then its state: the state reaches the new plugin, not the one it replaces.
    tapPad (33);
    EXPECT_TRUE (loaded ("Surge XT", hasWarmMacros));
    EXPECT_EQ (track[ModelIds::presetName].toString(), "Warm");
    tapPad (34);
    EXPECT_TRUE (loaded (description.name, isSilent));
    EXPECT_EQ (track[ModelIds::presetName].toString(), "Silent");
    tapPad (33);
    EXPECT_TRUE (loaded ("Surge XT", hasWarmMacros));
    EXPECT_EQ (track[ModelIds::pluginName].toString(), "Surge XT");

    controller.releaseButton (1);
    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 0);
}
