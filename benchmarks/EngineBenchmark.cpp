// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine costs on top of its plugins: for eleven tracks hosting one instrument at
// 48 kHz, the time of RootProcessor::processBlock per block, against the time of calling the
// same eleven plugin instances' processBlock directly, each with the MIDI its track hands it.
//
// Two plugin sets: the project's fixture synth (VST3), cheap and silent between its notes, and
// Debian's amsynth (VST2) as a real instrument, through the same hosts the application uses.
//
// Two loads: "armed", the live case, where only the armed track hears the notes; and "all",
// where every track hears them (each track armed through its mirror, which the benchmark never
// flushes into the tree), so that all eleven instruments sound.
//
// Method: the two runs alternate in rounds on one thread (the order swapped every round), each
// run rendering the same whole number of note patterns, so that every note that starts in a run
// also ends in it. Reported are the medians over the rounds of the cost per block, and the
// median of the rounds' ratios.
//
// Usage: trelin_benchmark [--rounds N] [--plugins fixture|amsynth] [--load armed|all]
//                         [--block SAMPLES] [--fixtures DIR]
#include "engine/RootProcessor.h"
#include "engine/Track.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifndef TRELIN_FIXTURE_DIR
 #define TRELIN_FIXTURE_DIR ""
#endif

namespace
{
constexpr int numTracks = 11;
constexpr double sampleRate = 48000.0;
constexpr int armedTrack = 0;

// The notes: a three-note chord every 16384 samples, released half-way; each pattern a fifth
// higher than the last, round two octaves.
constexpr int patternSamples = 16384;
constexpr int patternsPerRun = 4;

enum class Load
{
    armed,
    all
};

// One set of eleven instances of an instrument.
struct PluginSet
{
    const char* option; // as given to --plugins
    const char* name;   // TRACK pluginName
    const char* format; // TRACK pluginFormat
};

const PluginSet fixtureSet { "fixture", "Trelin Test Synth", "VST3" };
const PluginSet amsynthSet { "amsynth", "amsynth_vst", "VST" };
const juce::File amsynthFile ("/usr/lib/vst/amsynth_vst.so");

struct Options
{
    int rounds = 21;
    juce::File fixtures { juce::String (TRELIN_FIXTURE_DIR) };
    std::vector<const PluginSet*> pluginSets { &fixtureSet, &amsynthSet };
    std::vector<Load> loads { Load::armed, Load::all };
    std::vector<int> blockSizes { 64, 256, 1024 };
};

// The live MIDI of the block that starts at the given sample of the run.
void addNotes (juce::MidiBuffer& midi, juce::int64 blockStart, int numSamples)
{
    for (juce::int64 s = blockStart; s < blockStart + numSamples; ++s)
    {
        const auto inPattern = (int) (s % patternSamples);
        if (inPattern != 0 && inPattern != patternSamples / 2)
            continue;

        const int root = 48 + (int) ((s / patternSamples) * 7 % 24);
        for (int note : { root, root + 4, root + 7 })
        {
            const auto message = inPattern == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                                : juce::MidiMessage::noteOff (1, note);
            midi.addEvent (message, (int) (s - blockStart));
        }
    }
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

struct Result
{
    double rootMicroseconds;
    double bareMicroseconds;
    double ratio;
};

class Bench
{
public:
    Bench (const Options& options, const PluginSet& pluginSet, int blockSizeToUse, Load loadToUse)
        : blockSize (blockSizeToUse),
          load (loadToUse),
          root (ModelDefaults::createRoot()),
          soundList (root.getChildWithName (ModelIds::SOUND_LIST), deviceManager, presetRoots())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        if (&pluginSet == &amsynthSet)
        {
            juce::VSTPluginFormat vst;
            soundList.getKnownPluginList().scanAndAddFile (amsynthFile.getFullPathName(), true, found, vst);
        }
        else
        {
            juce::VST3PluginFormat vst3;
            soundList.getKnownPluginList().scanAndAddFile (options.fixtures.getChildFile ("PlainSynth.vst3").getFullPathName(), true, found, vst3);
        }
        soundList.rebuildPluginLists();

        auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
        for (int i = 0; i < numTracks; ++i)
        {
            auto track = ModelDefaults::createTrack (pluginSet.name, pluginSet.format);
            track.setProperty (ModelIds::arm, i == armedTrack, nullptr);
            trackList.appendChild (track, nullptr);
        }

        processor = std::make_unique<RootProcessor> (root, undoManager, deviceManager, soundList);
        processor->prepareToPlay (sampleRate, blockSize);
        root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
        root.getChildWithName (ModelIds::METRONOME).setProperty (ModelIds::play, true, nullptr);

        for (int i = 0; i < numTracks; ++i)
        {
            auto* node = dynamic_cast<juce::AudioProcessorGraph::Node*> (trackList.getChild (i)[ModelIds::pluginNode].getObject());
            plugins.push_back (node != nullptr ? node->getProcessor() : nullptr);
            if (load == Load::all)
                processor->getTrackList().getTrack (i)->setArm (true);
        }

        audio.setSize (2, blockSize);
        midi.ensureSize (4096);
        bareAudio.resize ((size_t) numTracks, juce::AudioBuffer<float> (2, blockSize));
        bareMidi.resize ((size_t) numTracks);
        for (auto& m : bareMidi)
            m.ensureSize (4096);
    }

    ~Bench()
    {
        processor.reset();
        presetRoots().common.getParentDirectory().deleteRecursively();
    }

    bool isReady() const
    {
        return std::all_of (plugins.begin(), plugins.end(), [] (auto* p) { return p != nullptr; });
    }

    // Microseconds per block of one run through the root processor. Both runs stay out of line,
    // so that callgrind's inclusive counts of runRoot and runBare give the ratio in instructions.
    [[gnu::noinline]] double runRoot()
    {
        const auto start = std::chrono::steady_clock::now();
        for (juce::int64 s = 0; s < runSamples(); s += blockSize)
        {
            audio.clear();
            midi.clear();
            addNotes (midi, s, blockSize);
            processor->processBlock (audio, midi);
        }
        return perBlock (std::chrono::steady_clock::now() - start);
    }

    // Microseconds per block of one run of the same plugin instances, called directly.
    [[gnu::noinline]] double runBare()
    {
        const auto start = std::chrono::steady_clock::now();
        for (juce::int64 s = 0; s < runSamples(); s += blockSize)
        {
            for (size_t i = 0; i < plugins.size(); ++i)
            {
                bareAudio[i].clear();
                bareMidi[i].clear();
                if (load == Load::all || (int) i == armedTrack)
                    addNotes (bareMidi[i], s, blockSize);
                plugins[i]->processBlock (bareAudio[i], bareMidi[i]);
            }
        }
        return perBlock (std::chrono::steady_clock::now() - start);
    }

    Result measure (int rounds)
    {
        // Warm caches, voices and the graphs' render sequences.
        for (int i = 0; i < 2; ++i)
        {
            runRoot();
            runBare();
        }

        std::vector<double> rootTimes, bareTimes, ratios;
        for (int round = 0; round < rounds; ++round)
        {
            double r, b;
            if (round % 2 == 0)
            {
                r = runRoot();
                b = runBare();
            }
            else
            {
                b = runBare();
                r = runRoot();
            }
            rootTimes.push_back (r);
            bareTimes.push_back (b);
            ratios.push_back (r / b);
        }

        return { median (rootTimes), median (bareTimes), median (ratios) };
    }

private:
    static SoundList::PresetRoots presetRoots()
    {
        static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("trelin-benchmark-" + juce::String (juce::Time::currentTimeMillis()));
        return { folder.getChildFile ("common"), folder.getChildFile ("user") };
    }

    juce::int64 runSamples() const { return (juce::int64) patternSamples * patternsPerRun; }

    double perBlock (std::chrono::steady_clock::duration elapsed) const
    {
        const auto blocks = (double) (runSamples() / blockSize);
        return std::chrono::duration<double, std::micro> (elapsed).count() / blocks;
    }

    const int blockSize;
    const Load load;
    juce::ValueTree root;
    juce::UndoManager undoManager;
    juce::AudioDeviceManager deviceManager; // no device: the benchmark's thread is the audio thread
    SoundList soundList;
    std::unique_ptr<RootProcessor> processor;
    std::vector<juce::AudioProcessor*> plugins;

    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    std::vector<juce::AudioBuffer<float>> bareAudio;
    std::vector<juce::MidiBuffer> bareMidi;
};

Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--rounds" && i + 1 < argc)
            options.rounds = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--fixtures" && i + 1 < argc)
            options.fixtures = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--plugins" && i + 1 < argc && (juce::String (argv[i + 1]) == fixtureSet.option || juce::String (argv[i + 1]) == amsynthSet.option))
            options.pluginSets = { juce::String (argv[++i]) == fixtureSet.option ? &fixtureSet : &amsynthSet };
        else if (arg == "--load" && i + 1 < argc && (juce::String (argv[i + 1]) == "armed" || juce::String (argv[i + 1]) == "all"))
            options.loads = { juce::String (argv[++i]) == "armed" ? Load::armed : Load::all };
        else if (arg == "--block" && i + 1 < argc && juce::String (argv[i + 1]).getIntValue() > 0)
            options.blockSizes = { juce::String (argv[++i]).getIntValue() };
        else
        {
            std::fprintf (stderr, "usage: %s [--rounds N] [--plugins fixture|amsynth] [--load armed|all] [--block SAMPLES] [--fixtures DIR]\n", argv[0]);
            std::exit (2);
        }
    }
    return options;
}
} // namespace

// amsynth keeps its files below the user's home: the benchmark gives it a home of its own.
struct TemporaryHome
{
    TemporaryHome()
    {
        std::string pattern = "/tmp/trelin-benchmark-home-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
            return;
        folder = pattern;
        setenv ("HOME", pattern.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
    }

    ~TemporaryHome()
    {
        if (! folder.empty())
            juce::File (folder).deleteRecursively();
    }

    std::string folder;
};

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile (".local/share").createDirectory();

    std::printf ("%d tracks at %.0f Hz; cost per block, median of %d rounds\n", numTracks, sampleRate, options.rounds);
    std::printf ("%-8s %-6s %6s %12s %12s %8s %10s\n", "plugins", "load", "block", "root (us)", "bare (us)", "ratio", "root/period");

    bool allReady = true;
    for (const auto* pluginSet : options.pluginSets)
    {
        const bool present = pluginSet == &amsynthSet ? amsynthFile.existsAsFile()
                                                      : options.fixtures.getChildFile ("PlainSynth.vst3").exists();
        if (! present)
        {
            std::fprintf (stderr, "%s not found (build trelin_fixture_plugins or pass --fixtures; install amsynth)\n", pluginSet->option);
            allReady = false;
            continue;
        }

        for (auto load : options.loads)
        {
            for (int blockSize : options.blockSizes)
            {
                Bench bench (options, *pluginSet, blockSize, load);
                if (! bench.isReady())
                {
                    std::fprintf (stderr, "a track did not load its plugin\n");
                    allReady = false;
                    continue;
                }

                // The blocks run on a thread of their own, as on a device; the message thread waits.
                Result result {};
                std::thread audioThread ([&] { result = bench.measure (options.rounds); });
                audioThread.join();

                const double periodMicroseconds = 1.0e6 * blockSize / sampleRate;
                std::printf ("%-8s %-6s %6d %12.2f %12.2f %8.3f %9.1f%%\n", pluginSet->option, load == Load::armed ? "armed" : "all",
                             blockSize, result.rootMicroseconds, result.bareMicroseconds, result.ratio,
                             100.0 * result.rootMicroseconds / periodMicroseconds);
                std::fflush (stdout);
            }
        }
    }

    return allReady ? 0 : 1;
}
