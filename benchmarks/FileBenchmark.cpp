// SPDX-License-Identifier: GPL-3.0-or-later
// What saving and opening a large project costs, against the framework's plain stream functions
// on the same tree in the same run: eleven tracks of four clips of 2,000 MIDI events each, and a
// plugin state of 64 kB per track. Each figure is the median of 15 runs, on a file in a
// temporary folder (the system's file cache, so mostly the cost of the code, not of the disk).
//
//   save:  ProjectFiles::saveProject (copy with state reset, temporary file, replace)
//          against ValueTree::writeToStream into a FileOutputStream on the file, without and
//          with the deep copy that keeps the live tree untouched;
//   open:  ProjectFiles::readProject (size check, file read, checked reader, controller release)
//          against ValueTree::readFromStream from a FileInputStream on the file (unbuffered:
//          it reads names a byte at a time), and against the file loaded into memory first
//          and read with ValueTree::readFromData;
//   read:  TreeReader::readData against ValueTree::readFromData, both on the bytes in memory.
//
// Usage: trelin_file_benchmark
#include "editor/ProjectFiles.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/TreeReader.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
juce::ValueTree bigProject()
{
    auto root = ModelDefaults::createRoot();
    auto tracks = root.getChildWithName (ModelIds::TRACK_LIST);
    juce::Random random (42);
    for (int t = 0; t < 11; ++t)
    {
        auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
        juce::MemoryBlock state (64 * 1024);
        for (size_t i = 0; i < state.getSize(); ++i)
            state[i] = (char) random.nextInt (256);
        track.setProperty (ModelIds::pluginState, juce::var (state), nullptr);
        for (int c = 0; c < 4; ++c)
        {
            juce::MidiMessageSequence events;
            for (int e = 0; e < 1000; ++e)
            {
                const auto note = 36 + random.nextInt (48);
                events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), e * 120.0);
                events.addEvent (juce::MidiMessage::noteOff (1, note), e * 120.0 + 60.0);
            }
            track.getChildWithName (ModelIds::CLIP_LIST)
                .appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (events, 120000.0, 0.0),
                                                         ModelDefaults::createTimeSig(), 10),
                              nullptr);
        }
        tracks.appendChild (track, nullptr);
    }
    return root;
}

int countNodes (const juce::ValueTree& tree)
{
    int n = 1;
    for (const auto& child : tree)
        n += countNodes (child);
    return n;
}

double medianMs (const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < 15; ++i)
    {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count());
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

void report (const char* what, double ours, double plain)
{
    std::printf ("%-6s %9.2f ms   plain %9.2f ms   ratio %.3f\n", what, ours, plain, ours / plain);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();
    const auto ours = folder.getChildFile ("ours.tlnproject");
    const auto plain = folder.getChildFile ("plain.tlnproject");

    const auto project = bigProject();
    const auto saved = ProjectFiles::createProjectTree (project);

    const auto save = medianMs ([&] {
        if (ProjectFiles::saveProject (project, ours).failed())
            std::abort();
    });
    const auto write = medianMs ([&] {
        plain.deleteFile();
        juce::FileOutputStream out (plain, 1 << 16);
        saved.writeToStream (out);
    });
    const auto copyAndWrite = medianMs ([&] {
        plain.deleteFile();
        juce::FileOutputStream out (plain, 1 << 16);
        project.createCopy().writeToStream (out);
    });

    juce::ValueTree opened, readPlain;
    const auto open = medianMs ([&] { opened = ProjectFiles::readProject (ours).tree; });
    const auto read = medianMs ([&] {
        juce::FileInputStream in (plain);
        readPlain = juce::ValueTree::readFromStream (in);
    });
    const auto loadAndRead = medianMs ([&] {
        juce::MemoryBlock data;
        plain.loadFileAsData (data);
        readPlain = juce::ValueTree::readFromData (data.getData(), data.getSize());
    });

    juce::MemoryBlock bytes;
    ours.loadFileAsData (bytes);
    const auto parse = medianMs ([&] { opened = TreeReader::readData (bytes.getData(), bytes.getSize(), TreeReader::projectLimits()).tree; });
    const auto parsePlain = medianMs ([&] { readPlain = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()); });

    if (! opened.isEquivalentTo (readPlain))
        std::abort();

    std::printf ("project: %d nodes, %.1f MB\n", countNodes (saved), (double) bytes.getSize() / (1024.0 * 1024.0));
    report ("save", save, write);
    report ("save", save, copyAndWrite);
    report ("open", open, read);
    report ("open", open, loadAndRead);
    report ("read", parse, parsePlain);
    folder.deleteRecursively();
    return 0;
}
