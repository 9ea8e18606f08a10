// SPDX-License-Identifier: GPL-3.0-or-later
// The loops and snaps pages in the real main window on the test display, driven with real X
// input (xdotool), with the engine on the JACK dummy device playing the fixture synth: a clip
// launched and stopped from its cell (its ring turning, its notes sounding), deleted from its
// menu and brought back by undo, the plugin's editor opened from the track cell's menu, a
// scene added and launched, its snapshot edited. Screenshots of the pages go to
// <build>/editor-screenshots.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "engine/RootProcessor.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "model/SoundList.h"
#include "support/JackCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::String runTool (const juce::StringArray& command)
{
    juce::ChildProcess p;
    if (! p.start (command))
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (10000);
    return out;
}

juce::File shotsFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory()
        .getChildFile ("editor-screenshots");
}

juce::StringArray at (juce::Point<int> p) { return { "mousemove", juce::String (p.x), juce::String (p.y) }; }
} // namespace

TEST (LoopWindow, ClipsScenesAndThePluginEditorWithRealInput)
{
    TRELIN_REQUIRE_DISPLAY();
    if (runTool ({ "xdotool", "version" }).isEmpty())
        GTEST_SKIP() << "needs xdotool";

    orbinApplication::MainWindow window ("Trelin");
    auto& main = dynamic_cast<MainComponent&> (*window.getContentComponent());
    TRELIN_REQUIRE_AUDIO_DEVICE (main.getDeviceManager());
    JackCapture capture;
    ASSERT_TRUE (capture.isOpen());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return capture.connectToThisProcess(); }, 3000));

    // The fixture synth known, a track of it holding one bar of a held chord.
    {
        auto& soundList = main.getSoundList();
        for (auto* format : soundList.getFormatManager().getFormats())
        {
            if (format->getName() != "VST3")
                continue;
            juce::OwnedArray<juce::PluginDescription> found;
            soundList.getKnownPluginList().scanAndAddFile (TestSupport::fixturePlugin ("PlainSynth").getFullPathName(), true, found, *format);
        }
        soundList.getKnownPluginList().dispatchPendingMessages();
        soundList.timerCallback();
    }
    auto root = main.getRoot();
    auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
    juce::MidiMessageSequence notes;
    for (int note : { 60, 64, 67 })
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, note), 3600.0);
    }
    auto clip = ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0);
    track.getChildWithName (ModelIds::CLIP_LIST).appendChild (clip, nullptr);
    trackList.appendChild (track, nullptr);
    ASSERT_NE (dynamic_cast<juce::AudioProcessorGraph::Node*> (track[ModelIds::pluginNode].getObject()), nullptr);

    root.setProperty (ModelIds::menu, static_cast<int> (Page::loop), nullptr);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return window.isShowing(); }));
    // The framework's splash screen covers the window, and takes its clicks, for its first seconds.
    TestSupport::pump (5000);
    const auto id = juce::String ((juce::int64) (juce::pointer_sized_int) window.getWindowHandle());
    runTool ({ "xdotool", "windowfocus", "--sync", id });

    auto* editor = main.getRootEditor();
    auto& loops = editor->getLoopTab();
    auto* clipCell = loops.getLoopMatrix().getClipCell (0, 0);
    auto* trackCell = loops.getLoopMatrix().getTrackCell (0);
    ASSERT_NE (clipCell, nullptr);
    const auto centreOf = [] (juce::Component& c) { return c.localPointToGlobal (c.getLocalBounds().getCentre()); };
    auto playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    playhead.setProperty (ModelIds::play, true, nullptr);

    // A click launches the clip: it plays, it sounds, its ring turns.
    auto command = at (centreOf (*clipCell));
    command.insert (0, "xdotool");
    command.addArray (juce::StringArray { "click", "1" });
    runTool (command);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (bool) clip[ModelIds::play]; }, 5000)) << "launch " << clip[ModelIds::launch].toString();
    capture.resetPeaks();
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return capture.peak (0) > 0.01f && capture.peak (1) > 0.01f; }, 5000));
    EXPECT_TRUE (editor->getRingTicker().isRunning());
    TestSupport::pump (1200);
    const auto folder = shotsFolder();
    folder.createDirectory();
    const auto loopShot = folder.getChildFile ("loop-page.png");
    loopShot.deleteFile();
    runTool ({ "import", "-window", id, loopShot.getFullPathName() });
    EXPECT_TRUE (loopShot.existsAsFile());

    // A second click stops it.
    runTool (command);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! (bool) clip[ModelIds::play]; }, 5000));

    // Delete from the clip's menu (the second item, after the quantisation submenu).
    auto& undo = main.getUndoManager();
    auto menuOn = at (centreOf (*clipCell));
    menuOn.insert (0, "xdotool");
    menuOn.addArray (juce::StringArray { "click", "3" });
    runTool (menuOn);
    TestSupport::pump (300);
    runTool ({ "xdotool", "key", "Down", "Down", "Return" });
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return track.getChildWithName (ModelIds::CLIP_LIST).getNumChildren() == 0; }, 3000));
    EXPECT_EQ (loops.getLoopMatrix().getClipCell (0, 0), nullptr);
    // The toolbar's Undo (its command and Ctrl+Z come with the toolbar's commands) brings it
    // back, with its cell.
    undo.undo();
    EXPECT_EQ (track.getChildWithName (ModelIds::CLIP_LIST).getNumChildren(), 1);
    clipCell = loops.getLoopMatrix().getClipCell (0, 0);
    EXPECT_NE (clipCell, nullptr);

    // The plugin's editor from the track cell's menu (its first item).
    auto trackMenu = at (centreOf (*trackCell));
    trackMenu.insert (0, "xdotool");
    trackMenu.addArray (juce::StringArray { "click", "3" });
    runTool (trackMenu);
    TestSupport::pump (300);
    runTool ({ "xdotool", "key", "Down", "Return" });
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return trackCell->getPluginWindow() != nullptr && trackCell->getPluginWindow()->isVisible(); }, 3000));
    if (auto* pluginWindow = trackCell->getPluginWindow())
    {
        EXPECT_NE (pluginWindow->getEditor(), nullptr);
        pluginWindow->closeButtonPressed();
    }

    // The snaps page: a double click adds a scene, a click launches it.
    root.setProperty (ModelIds::menu, static_cast<int> (Page::scene), nullptr);
    TestSupport::pump (300);
    runTool ({ "xdotool", "windowfocus", "--sync", id });
    auto& scenes = editor->getSceneTab().getSceneMatrix();
    auto add = at (centreOf (scenes.getNewSceneCell()));
    add.insert (0, "xdotool");
    add.addArray (juce::StringArray { "click", "--repeat", "2", "--delay", "80", "1" });
    runTool (add);
    auto sceneList = root.getChildWithName (ModelIds::SCENE_LIST);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return sceneList.getNumChildren() == 1; }, 3000));
    auto scene = sceneList.getChild (0);
    auto launch = at (centreOf (*scenes.getSceneCell (0)));
    launch.insert (0, "xdotool");
    launch.addArray (juce::StringArray { "click", "1" });
    runTool (launch);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (bool) scene[ModelIds::play]; }, 5000)) << "launch " << scene[ModelIds::launch].toString();
    TestSupport::pump (500);
    const auto sceneShot = folder.getChildFile ("scene-page.png");
    sceneShot.deleteFile();
    runTool ({ "import", "-window", id, sceneShot.getFullPathName() });
    EXPECT_TRUE (sceneShot.existsAsFile());

    // The scene playing is the requested one: "Edit Snap" opens its snapshot, where a click
    // makes the scene launch the clip; a second click on "Edit Snap" returns to the list.
    auto& sceneTab = editor->getSceneTab();
    const auto click = [&] (juce::Component& c)
    {
        auto args = at (centreOf (c));
        args.insert (0, "xdotool");
        args.addArray (juce::StringArray { "click", "1" });
        runTool (args);
    };
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (bool) scene[ModelIds::launchFromRemote]; }, 3000));
    click (sceneTab.getEditSnap().getButton());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (int) root[ModelIds::menu] == static_cast<int> (Page::sceneLoop); }, 3000));
    TestSupport::pump (300);
    auto* snapClip = sceneTab.getSceneLoopMatrix (0).getClipCell (0, 0);
    ASSERT_NE (snapClip, nullptr);
    EXPECT_TRUE (snapClip->isShowing());
    click (*snapClip);
    auto clipSnap = track.getChildWithName (ModelIds::CLIP_LIST).getChild (0).getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (bool) clipSnap[ModelIds::launch]; }, 3000));
    const auto snapShot = folder.getChildFile ("scene-loop-page.png");
    snapShot.deleteFile();
    runTool ({ "import", "-window", id, snapShot.getFullPathName() });
    click (sceneTab.getEditSnap().getButton());
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (int) root[ModelIds::menu] == static_cast<int> (Page::scene); }, 3000));

    // A second scene as the follow target: scene 1 plays its clip once ("Repeat" 1), then hands
    // over to scene 2 ("Target" 2). Launched again with the snapshot, its ring turns towards
    // the follow action, which starts the other scene and stops it.
    auto addAgain = at (centreOf (scenes.getNewSceneCell()));
    addAgain.insert (0, "xdotool");
    addAgain.addArray (juce::StringArray { "click", "--repeat", "2", "--delay", "80", "1" });
    runTool (addAgain);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return sceneList.getNumChildren() == 2; }, 3000));
    // A click above each stepper's value steps it up.
    const auto clickUpArrow = [&] (juce::Slider& stepper)
    {
        auto args = at (stepper.localPointToGlobal (juce::Point<int> (stepper.getWidth() / 2, 9)));
        args.insert (0, "xdotool");
        args.addArray (juce::StringArray { "click", "1" });
        runTool (args);
    };
    clickUpArrow (sceneTab.getRepeatSlider (0).getSlider());
    clickUpArrow (sceneTab.getTargetSlider (0).getSlider());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (int) scene[ModelIds::followRepeat] == 1 && (int) scene[ModelIds::followTarget] == 1; }, 3000))
        << scene[ModelIds::followRepeat].toString() << " " << scene[ModelIds::followTarget].toString();
    // Playing and launched: a click unlaunches, the next stops, the next launches anew.
    click (*scenes.getSceneCell (0));
    click (*scenes.getSceneCell (0));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! (bool) scene[ModelIds::play]; }, 3000));
    click (*scenes.getSceneCell (0));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (bool) scene[ModelIds::play] && (double) scene[ModelIds::followTicks] > 0.0; }, 5000))
        << "follow " << scene[ModelIds::followTicks].toString();
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (bool) clip[ModelIds::play]; }, 3000)); // the snapshot launched the clip
    auto next = sceneList.getChild (1);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (bool) next[ModelIds::play] && ! (bool) scene[ModelIds::play]; }, 8000))
        << "scene 1 play " << scene[ModelIds::play].toString() << ", scene 2 play " << next[ModelIds::play].toString();

    playhead.setProperty (ModelIds::play, false, nullptr);
    root.setProperty (ModelIds::menu, 0, nullptr);
}
