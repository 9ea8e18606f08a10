// SPDX-License-Identifier: GPL-3.0-or-later
// Project files damaged where the window's controls and the engine read their numbers, opened
// through the Open command in a window: each is refused with a message that names the file, or
// adopted with every such number in the range its control shows, and the window settles.
#include "EditorTestSupport.h"
#include "app/MainComponent.h"
#include "editor/ProjectFiles.h"
#include "editor/RootEditor.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Every chooser is answered at once with the file the test names.
class DamagedFileChooser : public FileDialogs
{
public:
    explicit DamagedFileChooser (const juce::File& f) : file (f) {}
    void choose (const juce::String&, const juce::String&, bool, Chosen chosen) override { chosen (file); }
    // Opening a project changes nothing that could be saved, so nothing is asked.
    void askToSave (const juce::String& question, Answered answered) override
    {
        ADD_FAILURE() << "asked: " << question;
        answered (SaveAnswer::dontSave);
    }
    void askToReplace (const juce::File& f, Replace answered) override
    {
        ADD_FAILURE() << "asked to replace " << f.getFullPathName();
        answered (false);
    }

private:
    const juce::File& file;
};

// The application's main component in a window, its plugin list knowing the project's plugin
// (which no binary provides: the track's controls are there without a plugin to play).
struct DamagedProjectApp : private juce::Value::Listener
{
    DamagedProjectApp()
    {
        main.makeFileDialogs = [this] { return std::make_unique<DamagedFileChooser> (chosen); };
        main.showRefusal = [this] (const juce::String& text) { messages.add (text); };
        juce::PluginDescription synth;
        synth.name = "Synth";
        synth.pluginFormatName = "VST3";
        synth.fileOrIdentifier = "/nowhere/Synth.vst3";
        main.getSoundList().getKnownPluginList().addType (synth);
        main.setBounds (0, 0, 1135, 830);
        window = std::make_unique<EditorTest::OnDesktop> (main);
    }

    ~DamagedProjectApp() override { window.reset(); }

    // Open, as the main menu's item does it, of the file; true when the project switched.
    bool open (const juce::File& file)
    {
        chosen = file;
        messages.clear();
        juce::Component::SafePointer<RootEditor> before (main.getRootEditor());
        main.getRootEditor()->getToolbar().openProject();
        TestSupport::pumpUntil ([&] { return before == nullptr || ! messages.isEmpty(); }, 2000);
        return before == nullptr;
    }

    // Whether no slider of the window still changes by itself once a second has passed since
    // the switch: a slider given a value it cannot hold sets it again for ever, each time from
    // the message loop.
    bool settlesWithinASecond()
    {
        watched.clear();
        watchSliders (*main.getRootEditor());
        const auto start = juce::Time::getMillisecondCounter();
        while (juce::Time::getMillisecondCounter() - start < 1000)
        {
            changes = 0;
            TestSupport::pump (100);
            if (changes == 0)
                return true;
        }
        return false;
    }

    void watchSliders (juce::Component& c)
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        {
            watched.push_back (std::make_unique<juce::Value> (slider->getValueObject()));
            watched.back()->addListener (this);
        }
        for (auto* child : c.getChildren())
            watchSliders (*child);
    }

    void valueChanged (juce::Value&) override { ++changes; }

    MainComponent main;
    std::unique_ptr<EditorTest::OnDesktop> window;
    juce::File chosen;
    juce::StringArray messages;
    std::vector<std::unique_ptr<juce::Value>> watched;
    int changes = 0;
};

// A project as Save writes it: a track of the known plugin with a clip, a scene.
juce::ValueTree projectOnFile()
{
    auto root = ModelDefaults::createRoot();
    root.removeChild (root.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    auto track = ModelDefaults::createTrack ("Synth", "VST3");
    track.removeProperty (ModelIds::pluginNode, nullptr);
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (8, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (8, 60), 480.0);
    track.getChildWithName (ModelIds::CLIP_LIST)
        .appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0), ModelDefaults::createTimeSig(), 10), nullptr);
    root.getChildWithName (ModelIds::TRACK_LIST).appendChild (track, nullptr);
    root.getChildWithName (ModelIds::SCENE_LIST).appendChild (ModelDefaults::createScene(), nullptr);
    return root;
}

struct Bound
{
    const char* name;
    std::initializer_list<juce::Identifier> path;
    juce::Identifier property;
    double lowest, highest;
    bool wholeNumber;
};

std::vector<juce::Identifier> pathOf (const Bound& b) { return { b.path.begin(), b.path.end() }; }

juce::ValueTree nodeOf (juce::ValueTree root, const Bound& b)
{
    auto node = root;
    for (const auto& type : pathOf (b))
        node = type == ModelIds::MACRO ? node.getChild (0) : node.getChildWithName (type);
    return node;
}
} // namespace

TEST (DamagedProject, EveryBoundNumberIsAdoptedInRangeOrRefusedAndTheWindowSettles)
{
    TRELIN_REQUIRE_DISPLAY();
    using namespace ModelIds;
    // Each property a control of the window shows or a menu sets, with the range it shows.
    const Bound bound[] = {
        { "ROOT menu", {}, menu, 0, 6, true },
        { "ROOT menuFromRemote", {}, menuFromRemote, 0, 6, true },
        { "PLAYHEAD bpm", { PLAYHEAD }, bpm, 1, 300, true },
        { "TIME_SIG numerator", { PLAYHEAD, TIME_SIG }, numerator, 1, 99, true },
        { "TIME_SIG denominator", { PLAYHEAD, TIME_SIG }, denominator, 1, 16, true },
        { "TRACK_LIST gain", { TRACK_LIST }, gain, -60, 6, false },
        { "TRACK_LIST quantization", { TRACK_LIST }, quantization, 0, 11, true },
        { "TRACK gain", { TRACK_LIST, TRACK }, gain, -60, 6, false },
        { "TRACK pan", { TRACK_LIST, TRACK }, pan, -1, 1, false },
        { "TRACK levelL", { TRACK_LIST, TRACK }, levelL, 0, 1, false },
        { "TRACK levelR", { TRACK_LIST, TRACK }, levelR, 0, 1, false },
        { "MACRO value", { TRACK_LIST, TRACK, MACRO_LIST, MACRO }, value, 0, 100, true },
        { "CLIP launchQuantization", { TRACK_LIST, TRACK, CLIP_LIST, CLIP }, launchQuantization, 0, 11, true },
        { "QUANTIZER quantization", { TRACK_LIST, TRACK, CLIP_LIST, CLIP, QUANTIZER }, quantization, 0, 11, true },
        { "SCENE launchQuantization", { SCENE_LIST, SCENE }, launchQuantization, 0, 11, true },
        { "SCENE followRepeat", { SCENE_LIST, SCENE }, followRepeat, 0, 64, true },
        { "SCENE followTarget", { SCENE_LIST, SCENE }, followTarget, -1, 10, true },
        { "KEYBOARD root", { KEYBOARD }, root, 0, 11, true },
        { "KEYBOARD scale", { KEYBOARD }, scale, 0, 34, true },
        { "KEYBOARD octave", { KEYBOARD }, octave, 0, 6, true },
        { "KEYBOARD transpose", { KEYBOARD }, transpose, -11, 11, true },
        { "KEYBOARD luminosity", { KEYBOARD }, luminosity, 5, 100, true },
        { "KEYBOARD arpMode", { KEYBOARD }, arpMode, 0, 5, true },
        { "KEYBOARD mode", { KEYBOARD }, mode, 0, 1, true },
    };
    const std::pair<const char*, juce::var> damage[] = {
        { "NaN", std::numeric_limits<double>::quiet_NaN() },
        { "+inf", std::numeric_limits<double>::infinity() },
        { "-inf", -std::numeric_limits<double>::infinity() },
        { "huge", 1.0e300 },
        { "text", "1e999" },
    };

    // One file for each kind of damage, every property damaged in it, as a damaged file has
    // them: a project switch per file keeps the test short under the sanitizers.
    DamagedProjectApp app;
    const auto file = TestSupport::temporaryHome().getChildFile ("damaged numbers.tlnproject");
    for (const auto& [what, value] : damage)
    {
        SCOPED_TRACE (what);
        auto project = projectOnFile();
        for (const auto& b : bound)
            nodeOf (project, b).setProperty (b.property, value, nullptr);
        ASSERT_TRUE (ProjectFiles::writeTree (project, file).wasOk());

        if (app.open (file))
        {
            EXPECT_TRUE (app.messages.isEmpty());
            for (const auto& b : bound)
            {
                SCOPED_TRACE (b.name);
                const auto adopted = nodeOf (app.main.getRoot(), b)[b.property];
                EXPECT_TRUE (b.wholeNumber ? adopted.isInt() : adopted.isDouble()) << adopted.toString();
                const auto number = (double) adopted;
                EXPECT_TRUE (std::isfinite (number) && number >= b.lowest && number <= b.highest) << number;
            }
        }
        else
        {
            ASSERT_EQ (app.messages.size(), 1);
            EXPECT_TRUE (app.messages[0].startsWith ("\"damaged numbers.tlnproject\" could not be opened.\n")) << app.messages[0];
        }
        EXPECT_TRUE (app.settlesWithinASecond());
    }
}

TEST (DamagedProject, AnIncompleteProjectIsRefusedWithTheFilesName)
{
    TRELIN_REQUIRE_DISPLAY();
    DamagedProjectApp app;
    const auto folder = TestSupport::temporaryHome().getChildFile ("incomplete");
    ASSERT_TRUE (folder.createDirectory());

    // One changed bit in a node's name: the first PAD becomes a PAL.
    const auto pal = folder.getChildFile ("Pal.tlnproject");
    {
        juce::MemoryOutputStream out;
        projectOnFile().writeToStream (out);
        auto bytes = out.getMemoryBlock();
        auto* data = static_cast<char*> (bytes.getData());
        for (size_t i = 0; i + 4 < bytes.getSize(); ++i)
            if (std::memcmp (data + i, "PAD\0", 4) == 0)
            {
                data[i + 2] = (char) (data[i + 2] ^ 0x08);
                break;
            }
        ASSERT_TRUE (pal.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    // A ROOT without its KEYBOARD.
    const auto noKeyboard = folder.getChildFile ("No keyboard.tlnproject");
    {
        auto project = projectOnFile();
        project.removeChild (project.getChildWithName (ModelIds::KEYBOARD), nullptr);
        ASSERT_TRUE (ProjectFiles::writeTree (project, noKeyboard).wasOk());
    }

    for (const auto& file : { pal, noKeyboard })
    {
        SCOPED_TRACE (file.getFileName());
        const auto before = app.main.getRoot();
        EXPECT_FALSE (app.open (file));
        ASSERT_EQ (app.messages.size(), 1);
        EXPECT_EQ (app.messages[0], "\"" + file.getFileName() + "\" could not be opened.\nThe file does not hold a complete project.");
        EXPECT_EQ (app.main.getRoot(), before);
    }
}

TEST (DamagedProject, AProjectWithUnknownPluginsIsRefusedWithTheFilesName)
{
    TRELIN_REQUIRE_DISPLAY();
    DamagedProjectApp app;
    const auto file = TestSupport::temporaryHome().getChildFile ("Elsewhere.tlnproject");
    auto project = projectOnFile();
    auto tracks = project.getChildWithName (ModelIds::TRACK_LIST);
    // A plugin no scan found, and the known one in another format.
    for (const auto& [name, format] : { std::pair { "Missing", "VST3" }, std::pair { "Synth", "VST" } })
    {
        auto track = ModelDefaults::createTrack (name, format);
        track.removeProperty (ModelIds::pluginNode, nullptr);
        tracks.appendChild (track, nullptr);
    }
    ASSERT_TRUE (ProjectFiles::writeTree (project, file).wasOk());

    const auto before = app.main.getRoot();
    EXPECT_FALSE (app.open (file));
    ASSERT_EQ (app.messages.size(), 1);
    EXPECT_EQ (app.messages[0], "\"Elsewhere.tlnproject\" could not be opened.\nSome plugins could not be located\nMissing.VST3\nSynth.VST");
    EXPECT_EQ (app.main.getRoot(), before);
}
