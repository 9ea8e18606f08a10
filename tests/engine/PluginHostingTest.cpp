// SPDX-License-Identifier: GPL-3.0-or-later
// Hosts real plugin binaries through the framework's VST and VST3 formats, the way the sound
// library finds and creates them: the project's fixture instruments and Debian's amsynth.
#include "EngineTestSupport.h"
#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

namespace
{
using EngineTest::blockSize;
using EngineTest::sampleRate;
using EngineTest::single;

constexpr float audible = 0.01f;
constexpr float silent = 1.0e-4f;

struct PluginCase
{
    const char* label;
    const char* fixture; // fixture bundle name, or nullptr for amsynth
    const char* formatName;
    const char* pluginName;
    bool sustains; // keeps sounding while the key is held

    juce::File file() const
    {
        return fixture != nullptr ? TestSupport::fixturePlugin (fixture) : juce::File ("/usr/lib/vst/amsynth_vst.so");
    }
};

const PluginCase pluginCases[] = {
    { "PlainSynth", "PlainSynth", "VST3", "Trelin Test Synth", true },
    { "MacroSynth", "MacroSynth", "VST3", "Surge XT", true },
    { "DrumSynth", "DrumSynth", "VST3", "Speedrum Lite", false },
    { "Amsynth", nullptr, "VST", "amsynth_vst", true },
};

void PrintTo (const PluginCase& pluginCase, std::ostream* out)
{
    *out << pluginCase.pluginName << " (" << pluginCase.formatName << ")";
}

struct Peaks
{
    float left = 0.0f;
    float right = 0.0f;
};

class Host
{
public:
    Host()
    {
        // A user's home has this folder; amsynth keeps its files below it and complains without it.
        TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
        formats.addFormat (new juce::VSTPluginFormat());
        formats.addFormat (new juce::VST3PluginFormat());
    }

    juce::AudioPluginFormat* format (const juce::String& name) const
    {
        for (auto* candidate : formats.getFormats())
            if (candidate->getName() == name)
                return candidate;
        return nullptr;
    }

    // Adds the file's plugins to the known-plugin list, as a scan from the plugin-list dialog does.
    void scan (const juce::File& file, const juce::String& formatName)
    {
        auto* pluginFormat = format (formatName);
        ASSERT_NE (pluginFormat, nullptr);
        ASSERT_TRUE (file.exists()) << file.getFullPathName();
        juce::OwnedArray<juce::PluginDescription> found;
        known.scanAndAddFile (file.getFullPathName(), true, found, *pluginFormat);
    }

    // The first known description of that name and format, the sound library's look-up.
    std::optional<juce::PluginDescription> find (const juce::String& name, const juce::String& formatName) const
    {
        for (const auto& description : known.getTypes())
            if (description.name == name && description.pluginFormatName == formatName)
                return description;
        return std::nullopt;
    }

    std::unique_ptr<juce::AudioPluginInstance> create (const juce::PluginDescription& description)
    {
        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (sampleRate, blockSize);
        }
        return instance;
    }

    // Scans the case's file and creates an instance by name and format from the known list.
    std::unique_ptr<juce::AudioPluginInstance> load (const PluginCase& pluginCase)
    {
        if (! find (pluginCase.pluginName, pluginCase.formatName))
            scan (pluginCase.file(), pluginCase.formatName);
        const auto description = find (pluginCase.pluginName, pluginCase.formatName);
        EXPECT_TRUE (description.has_value()) << pluginCase.pluginName << " not found after scanning "
                                              << pluginCase.file().getFullPathName();
        return description ? create (*description) : nullptr;
    }

    juce::AudioPluginFormatManager formats;
    juce::KnownPluginList known;
};

// Renders whole blocks for the given time; the MIDI goes into the first block. Returns each
// channel's peak.
Peaks render (juce::AudioPluginInstance& plugin, juce::MidiBuffer midi, double seconds)
{
    const auto channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    Peaks peaks;
    for (int rendered = 0; rendered < seconds * sampleRate; rendered += blockSize)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        midi.clear();
        peaks.left = juce::jmax (peaks.left, buffer.getMagnitude (0, 0, blockSize));
        peaks.right = juce::jmax (peaks.right, buffer.getMagnitude (1, 0, blockSize));
    }
    return peaks;
}

// The parameters a state should carry: not the bypass, nor the program-change parameter by
// which a VST3 plugin exposes its programs (setting it loads a whole patch).
juce::Array<juce::AudioProcessorParameter*> soundParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter()
            && ! (plugin.getNumPrograms() > 1 && parameter->getName (100) == "Program"))
            result.add (parameter);
    return result;
}

// amsynth reads its state chunk as a C string, ignoring the length it is given, and so reads past
// the end of a state that is passed as it was saved. A zero byte after the state keeps that read
// inside the buffer; the length passed is the state's own.
void restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    juce::MemoryBlock terminated (state);
    terminated.append ("", 1);
    plugin.setStateInformation (terminated.getData(), (int) state.getSize());
}

// The names of the first four parameters, joined with "|".
juce::String firstParameterNames (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    for (int i = 0; i < 4 && i < plugin.getParameters().size(); ++i)
        names.add (plugin.getParameters()[i]->getName (100));
    return names.joinIntoString ("|");
}

class HostedPlugin : public testing::TestWithParam<PluginCase>
{
};

std::string caseName (const testing::TestParamInfo<PluginCase>& info)
{
    return info.param.label;
}

INSTANTIATE_TEST_SUITE_P (Plugins, HostedPlugin, testing::ValuesIn (pluginCases), caseName);

TEST_P (HostedPlugin, ScansAsStereoInstrumentOfItsFormat)
{
    const auto& pluginCase = GetParam();
    Host host;
    host.scan (pluginCase.file(), pluginCase.formatName);

    ASSERT_EQ (host.known.getNumTypes(), 1);
    const auto description = host.known.getTypes().getFirst();
    EXPECT_EQ (description.name, pluginCase.pluginName);
    EXPECT_EQ (description.pluginFormatName, pluginCase.formatName);
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_EQ (description.fileOrIdentifier, pluginCase.file().getFullPathName());
}

TEST_P (HostedPlugin, NoteOnSoundsOnBothChannelsAndDiesAway)
{
    const auto& pluginCase = GetParam();
    Host host;
    auto plugin = host.load (pluginCase);
    ASSERT_NE (plugin, nullptr);

    const auto start = render (*plugin, single (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100)), 0.1);
    EXPECT_GT (start.left, audible);
    EXPECT_GT (start.right, audible);

    render (*plugin, {}, 0.5);
    const auto held = render (*plugin, {}, 0.1);
    if (pluginCase.sustains)
        EXPECT_GT (held.left, audible) << "a held note stopped sounding";
    else
        EXPECT_LT (held.left, silent) << "a percussive note is still sounding";

    render (*plugin, single (juce::MidiMessage::noteOff (1, 40)), 3.0);
    const auto after = render (*plugin, {}, 0.1);
    EXPECT_LT (after.left, silent);
    EXPECT_LT (after.right, silent);
}

TEST_P (HostedPlugin, StateRoundTripsParameterValues)
{
    const auto& pluginCase = GetParam();
    Host host;
    auto source = host.load (pluginCase);
    ASSERT_NE (source, nullptr);

    const auto sourceParameters = soundParameters (*source);
    ASSERT_FALSE (sourceParameters.isEmpty());
    for (int i = 0; i < sourceParameters.size(); ++i)
        sourceParameters[i]->setValueNotifyingHost (0.15f + 0.7f * (float) (i % 8) / 7.0f);
    // A VST3 processor receives parameter changes with the next block.
    render (*source, {}, blockSize / sampleRate);

    juce::Array<float> expected;
    for (auto* parameter : sourceParameters)
        expected.add (parameter->getValue());
    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto target = host.load (pluginCase);
    ASSERT_NE (target, nullptr);
    const auto targetParameters = soundParameters (*target);
    ASSERT_EQ (targetParameters.size(), sourceParameters.size());

    int differing = 0;
    for (int i = 0; i < targetParameters.size(); ++i)
        if (std::abs (targetParameters[i]->getValue() - expected[i]) > 1.0e-3f)
            ++differing;
    ASSERT_GT (differing, 0) << "the chosen values equal a fresh instance's, so the round trip proves nothing";

    restoreState (*target, state);
    for (int i = 0; i < targetParameters.size(); ++i)
        EXPECT_NEAR (targetParameters[i]->getValue(), expected[i], 1.0e-3f) << targetParameters[i]->getName (100);
}

TEST (PluginHosting, DirectoryScanFindsEveryFixture)
{
    Host host;
    auto* vst3 = host.format ("VST3");
    ASSERT_NE (vst3, nullptr);
    const auto folder = TestSupport::fixturePlugin ("PlainSynth").getParentDirectory();
    juce::PluginDirectoryScanner scanner (host.known, *vst3, juce::FileSearchPath (folder.getFullPathName()), true,
                                          TestSupport::temporaryHome().getChildFile ("deadMansPedal"), false);
    juce::String name;
    while (scanner.scanNextFile (true, name))
    {
    }

    EXPECT_TRUE (scanner.getFailedFiles().isEmpty()) << scanner.getFailedFiles().joinIntoString (", ");
    for (const auto& pluginCase : pluginCases)
        if (pluginCase.fixture != nullptr)
            EXPECT_TRUE (host.find (pluginCase.pluginName, "VST3").has_value()) << pluginCase.pluginName;
}

// Every fixture carries its own copy of the framework; copies must not bind to one another, so
// one fixture can be unloaded while the others keep playing.
TEST (PluginHosting, FixturesPlayTogetherInOneProcess)
{
    Host host;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (const auto& pluginCase : pluginCases)
        if (pluginCase.fixture != nullptr)
            plugins.push_back (host.load (pluginCase));

    for (int note : { 40, 45 })
    {
        for (auto& plugin : plugins)
        {
            ASSERT_NE (plugin, nullptr);
            const auto peaks = render (*plugin, single (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)), 0.05);
            EXPECT_GT (peaks.left, audible) << plugin->getName() << ", note " << note;
        }
        plugins.erase (plugins.begin());
    }
}

// The host re-applies a stored state while the first parameter reads "M1: -", and copies the
// first four names into its macros: the fixture keeps the placeholders until a patch names them,
// and a state carries the names of the patch it was saved from.
TEST (PluginHosting, MacroSynthNamesItsMacrosAfterTheLoadedPatch)
{
    const auto& macroSynth = pluginCases[1];
    const juce::String placeholders = "M1: -|M2: -|M3: -|M4: -";
    const juce::String named = "M1: Cutoff|M2: Spread|M3: Growl|M4: Crunch";
    Host host;
    auto plugin = host.load (macroSynth);
    ASSERT_NE (plugin, nullptr);

    ASSERT_GE (plugin->getParameters().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (plugin->getParameters()[i]->isAutomatable()) << "macro " << i + 1;
    EXPECT_EQ (firstParameterNames (*plugin), placeholders);

    juce::MemoryBlock unnamedState;
    plugin->getStateInformation (unnamedState);
    restoreState (*plugin, unnamedState);
    EXPECT_EQ (firstParameterNames (*plugin), placeholders) << "a fresh instance's state must keep the placeholders";

    struct Watcher final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.parameterInfoChanged)
                parameterInfoChanged = true;
        }
        std::atomic<bool> parameterInfoChanged { false };
    } watcher;
    plugin->addListener (&watcher);
    plugin->setCurrentProgram (2);
    EXPECT_EQ (firstParameterNames (*plugin), named);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return watcher.parameterInfoChanged.load(); }))
        << "the host was not told that parameter names changed";
    plugin->removeListener (&watcher);

    juce::MemoryBlock namedState;
    plugin->getStateInformation (namedState);
    auto other = host.load (macroSynth);
    ASSERT_NE (other, nullptr);
    restoreState (*other, namedState);
    EXPECT_EQ (firstParameterNames (*other), named);
    EXPECT_NEAR (other->getParameters()[0]->getValue(), 0.9f, 1.0e-3f) << "the patch's macro value";
    // Hosts read a macro's value back from its text as well.
    for (int i = 0; i < 4; ++i)
    {
        auto* macro = other->getParameters()[i];
        EXPECT_NEAR (macro->getValueForText (macro->getCurrentValueAsText()), macro->getValue(), 1.0e-3f)
            << macro->getCurrentValueAsText();
    }

    restoreState (*other, unnamedState);
    EXPECT_EQ (firstParameterNames (*other), placeholders);
}
} // namespace
