// SPDX-License-Identifier: GPL-3.0-or-later
// A plugin whose last instance has gone is loaded again in the same process. First through the
// application's project switch, three rounds of a project with the plugin's track and a new
// project, over every VST binary of the Debian packages that scripts/setup.sh installs and the
// fixture instruments (VST3), each binary a test of its own and so a process of its own; then
// over the other roads by which a track lets its plugin go and takes it again, with amsynth,
// whose window toolkit cannot be set up twice in one process.
//
// TRELIN_RELOAD_PACKAGES names other packages for a check by hand, e.g.
//   TRELIN_RELOAD_PACKAGES=lsp-plugins-vst app_tests --gtest_filter='Binaries/*'
// (each binary is then best run as its own process, with --gtest_filter=Binaries/PluginReload.*/<name>).
#include "app/MainComponent.h"
#include "editor/LoopHexMatrix.h"
#include "editor/LoopTab.h"
#include "editor/ProjectFiles.h"
#include "editor/RootEditor.h"
#include "editor/TrackHex.h"
#include "engine/GraphNodes.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
struct Binary
{
    juce::String path;
    juce::String format;
    std::string name; // the test's name
};

void PrintTo (const Binary& binary, std::ostream* os) { *os << binary.path; }

std::string testNameOf (const juce::File& file)
{
    std::string name;
    for (const auto c : file.getFileNameWithoutExtension())
        name += juce::CharacterFunctions::isLetterOrDigit (c) ? (char) c : '_';
    return name;
}

juce::String reloadPackages()
{
    // Under the sanitizer it is the host's code that is checked, and the host loads and lets go
    // of every VST binary alike: amsynth, the binary that could not come back, stands for them.
    // The normal run takes every binary.
    const juce::String installed (TestSupport::addressSanitizer ? "amsynth" : "amsynth dpf-plugins-vst");
    return juce::SystemStats::getEnvironmentVariable ("TRELIN_RELOAD_PACKAGES", installed);
}

// The VST binaries that the packages installed, as the package manager lists them.
std::vector<Binary> binaries()
{
    std::vector<Binary> result;
    std::set<std::string> names;
    const auto add = [&] (const juce::File& file, const juce::String& format)
    {
        auto name = testNameOf (file);
        while (! names.insert (name).second)
            name += "_";
        result.push_back ({ file.getFullPathName(), format, name });
    };

    juce::StringArray command { "dpkg-query", "-L" };
    command.addTokens (reloadPackages(), " ", {});
    juce::ChildProcess dpkg;
    if (dpkg.start (command))
    {
        auto lines = juce::StringArray::fromLines (dpkg.readAllProcessOutput());
        lines.sort (false);
        for (const auto& line : lines)
            if (line.startsWith ("/usr/lib/vst/") && line.endsWith (".so"))
                add (juce::File (line), "VST");
    }

    if (juce::SystemStats::getEnvironmentVariable ("TRELIN_RELOAD_PACKAGES", {}).isEmpty())
        for (const auto* fixture : { "PlainSynth", "DrumSynth", "MacroSynth" })
            add (TestSupport::fixturePlugin (fixture), "VST3");
    return result;
}

// A project as a file holds it: no SOUND_LIST.
juce::ValueTree projectWithTrack (const juce::PluginDescription& plugin)
{
    auto root = ModelDefaults::createRoot();
    root.removeChild (root.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    root.getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack (plugin.name, plugin.pluginFormatName), nullptr);
    return root;
}

juce::ValueTree trackList (MainComponent& main) { return main.getRoot().getChildWithName (ModelIds::TRACK_LIST); }

juce::AudioProcessor* pluginOfTrack (MainComponent& main, int index)
{
    if (auto node = GraphNodes::nodeOf (trackList (main).getChild (index)[ModelIds::pluginNode]))
        return node->getProcessor();
    return nullptr;
}

// The application with its engine on the test's audio device, a plugin's own threads and
// window code given time to act between the steps, as between a user's clicks.
struct App
{
    App()
    {
        // Mesa's software renderer, which the DPF plugins' editors load through GLX, is
        // unloaded whenever such an editor closes.
        TestSupport::keepMappedForLeakReports ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so");
        // amsynth keeps its files below this folder of the (temporary) home.
        TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
        main.showRefusal = [this] (const juce::String& text) { refusals.add (text); };
    }

    juce::AudioPluginFormat* format (const juce::String& name)
    {
        for (auto* f : main.getSoundList().getFormatManager().getFormats())
            if (f->getName() == name)
                return f;
        return nullptr;
    }

    // Scans a binary into the known-plugin list, as the plugin-list dialog's scanner does.
    juce::OwnedArray<juce::PluginDescription> scan (const juce::String& path, const juce::String& formatName)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        if (auto* f = format (formatName))
            main.getSoundList().getKnownPluginList().scanAndAddFile (path, true, found, *f);
        main.getSoundList().getKnownPluginList().dispatchPendingMessages();
        main.getSoundList().timerCallback();
        return found;
    }

    static void settle() { TestSupport::pump (50); }

    MainComponent main;
    juce::StringArray refusals;
};

constexpr int rounds = 3;
} // namespace

//==============================================================================
struct PluginReload : public ::testing::TestWithParam<Binary>
{
};

TEST_P (PluginReload, ComesThroughThreeRoundsOfProjectSwitches)
{
    const auto& binary = GetParam();
    ASSERT_TRUE (juce::File (binary.path).exists()) << binary.path;
    App app;
    const auto found = app.scan (binary.path, binary.format);
    ASSERT_FALSE (found.isEmpty()) << binary.path;
    const auto plugin = *found[0];

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round + 1));
        app.main.loadProject (projectWithTrack (plugin));
        ASSERT_TRUE (app.refusals.isEmpty()) << app.refusals.joinIntoString ("; ");
        ASSERT_NE (pluginOfTrack (app.main, 0), nullptr) << plugin.name;
        App::settle();

        app.main.loadProject (ModelDefaults::createRoot());
        ASSERT_EQ (trackList (app.main).getNumChildren(), 0);
        App::settle();
    }
}

INSTANTIATE_TEST_SUITE_P (Binaries, PluginReload, ::testing::ValuesIn (binaries()),
                          [] (const ::testing::TestParamInfo<Binary>& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (PluginReload);

//==============================================================================
// The other roads by which a track lets its plugin go and then takes it again. Each row lets
// amsynth's last instance go and loads it again, three times over; undo keeps the undone
// track's plugin in its history, so redo loads a second instance beside it.
namespace
{
const juce::String amsynthPath ("/usr/lib/vst/amsynth_vst.so");

struct Road
{
    std::string name;
    // Lets the plugin of the project's one amsynth track go.
    std::function<void (App&, const juce::PluginDescription& other)> letGo;
    // Brings a track of amsynth back.
    std::function<void (App&, const juce::PluginDescription& amsynth)> comeBack;
    // Whether the road lets the instance go: the undo history keeps an undone track's node.
    bool instanceGoes = true;
};

// A track added as a double-click on the plugin list adds it: one undoable step.
void addTrack (App& app, const juce::PluginDescription& plugin)
{
    auto& um = app.main.getUndoManager();
    um.beginNewTransaction();
    trackList (app.main).appendChild (ModelDefaults::createTrack (plugin.name, plugin.pluginFormatName), &um);
}

// As a preset cell of another plugin changes the armed track's sound.
void changeSound (App& app, const juce::PluginDescription& plugin)
{
    auto& um = app.main.getUndoManager();
    um.beginNewTransaction();
    auto track = trackList (app.main).getChild (0);
    track.setProperty (ModelIds::pluginName, plugin.name, &um);
    track.setProperty (ModelIds::pluginFormat, plugin.pluginFormatName, &um);
}

// As the track cell's "Delete"; what the undo history keeps of the track goes too.
void deleteTrack (App& app)
{
    auto& um = app.main.getUndoManager();
    um.beginNewTransaction();
    trackList (app.main).removeChild (0, &um);
    um.clearUndoHistory();
}

// The track list lets a deleted track go once the audio thread has moved on to the tracks of a
// later change: another track comes and goes.
void deleteTrackAndMoveOn (App& app, const juce::PluginDescription& other)
{
    deleteTrack (app);
    App::settle();
    addTrack (app, other);
    App::settle();
    deleteTrack (app);
}

juce::File savedProject() { return TestSupport::temporaryHome().getChildFile ("amsynth.tlnproject"); }

const Road roads[] = {
    { "New",
      [] (App& app, const auto&) { app.main.loadProject (ModelDefaults::createRoot()); },
      [] (App& app, const auto& amsynth) { addTrack (app, amsynth); } },
    { "Open",
      [] (App& app, const auto&)
      {
          ASSERT_TRUE (ProjectFiles::saveProject (app.main.getRoot(), savedProject()).wasOk());
          app.main.loadProject (ModelDefaults::createRoot());
      },
      [] (App& app, const auto&)
      {
          const auto read = ProjectFiles::readProject (savedProject());
          ASSERT_TRUE (read.wasOk()) << read.error;
          app.main.loadProject (read.tree, savedProject());
      } },
    { "DeleteTrack",
      [] (App& app, const auto& other) { deleteTrackAndMoveOn (app, other); },
      [] (App& app, const auto& amsynth) { addTrack (app, amsynth); } },
    { "ChangeSound",
      [] (App& app, const auto& other)
      {
          changeSound (app, other);
          app.main.getUndoManager().clearUndoHistory();
      },
      [] (App& app, const auto& amsynth) { changeSound (app, amsynth); } },
    { "UndoRedoOfTheTrack",
      [] (App& app, const auto&)
      {
          ASSERT_TRUE (app.main.getUndoManager().undo());
          ASSERT_EQ (trackList (app.main).getNumChildren(), 0);
      },
      [] (App& app, const auto&) { ASSERT_TRUE (app.main.getUndoManager().redo()); },
      false },
    { "ScanInBetween",
      [] (App& app, const auto& other) { deleteTrackAndMoveOn (app, other); },
      [] (App& app, const auto& amsynth)
      {
          ASSERT_FALSE (app.scan (amsynthPath, "VST").isEmpty());
          App::settle();
          addTrack (app, amsynth);
      } },
    { "NewWithTheEditorShown",
      [] (App& app, const auto&)
      {
          auto* cell = app.main.getRootEditor()->getLoopTab().getLoopMatrix().getTrackCell (0);
          ASSERT_NE (cell, nullptr);
          cell->menuItemChosen (TrackHex::showPluginEditorItem);
          App::settle();
          ASSERT_NE (cell->getPluginWindow(), nullptr);
          ASSERT_TRUE (cell->getPluginWindow()->isVisible());
          app.main.loadProject (ModelDefaults::createRoot());
      },
      [] (App& app, const auto& amsynth) { addTrack (app, amsynth); } },
};

void PrintTo (const Road& road, std::ostream* os) { *os << road.name; }

struct PluginReloadRoad : public ::testing::TestWithParam<Road>
{
};
} // namespace

TEST_P (PluginReloadRoad, LoadsAmsynthAgainAfterItsLastInstanceWent)
{
    const auto& road = GetParam();
    if (road.name == "NewWithTheEditorShown")
        TRELIN_REQUIRE_DISPLAY();
    ASSERT_TRUE (juce::File (amsynthPath).exists()) << amsynthPath << " (installed by scripts/setup.sh)";

    App app;
    const auto scanned = app.scan (amsynthPath, "VST");
    const auto other = app.scan (TestSupport::fixturePlugin ("PlainSynth").getFullPathName(), "VST3");
    ASSERT_FALSE (scanned.isEmpty());
    ASSERT_FALSE (other.isEmpty());
    const auto amsynth = *scanned[0];

    // A double-click on the plugin list adds the track.
    addTrack (app, amsynth);
    ASSERT_NE (pluginOfTrack (app.main, 0), nullptr);
    App::settle();

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round + 1));
        auto held = GraphNodes::nodeOf (trackList (app.main).getChild (0)[ModelIds::pluginNode]);
        ASSERT_NE (held, nullptr);

        road.letGo (app, *other[0]);
        if (HasFatalFailure())
            return;
        // The graphs hand a removed node to the audio thread's next sequence and drop the old
        // sequence on their own timers: the plugin goes when the last of them lets go of it.
        if (road.instanceGoes)
        {
            EXPECT_TRUE (TestSupport::pumpUntil ([&] { return held->getReferenceCount() == 1; }));
        }
        else
        {
            App::settle();
            EXPECT_GT (held->getReferenceCount(), 1);
        }
        held = nullptr;
        App::settle();

        road.comeBack (app, amsynth);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (app.refusals.isEmpty()) << app.refusals.joinIntoString ("; ");
        ASSERT_EQ (trackList (app.main).getNumChildren(), 1);
        auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (pluginOfTrack (app.main, 0));
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getPluginDescription().fileOrIdentifier, amsynthPath);
        App::settle();
    }
}

INSTANTIATE_TEST_SUITE_P (Roads, PluginReloadRoad, ::testing::ValuesIn (roads),
                          [] (const ::testing::TestParamInfo<Road>& info) { return info.param.name; });
