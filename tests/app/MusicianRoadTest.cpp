// SPDX-License-Identifier: GPL-3.0-or-later
// A musician's whole road through the real main window on the test display, with real X input
// (xdotool), the emulated controller, and the engine on the JACK dummy device playing the
// fixture synth: a track added from the plugin list, notes played and heard, a two-bar take
// recorded into a clip, its cell turning on the loops page, launched and stopped with clicks, a
// scene made and its snapshot edited, its follow action handing over to a second scene, the
// clip deleted from its menu and brought back by Undo, the plugin's editor opened, the project
// saved through the file chooser, the application started again and the project opened: the
// clip holds the same notes and sounds them. Screenshots of the pages go to
// <build>/editor-screenshots.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "engine/Playhead.h"
#include "engine/Recorder.h"
#include "engine/RootProcessor.h"
#include "engine/Track.h"
#include "engine/TrackList.h"
#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"
#include "model/Pages.h"
#include "model/SoundList.h"
#include "support/ControllerEmulator.h"
#include "support/JackCapture.h"
#include "support/TestSupport.h"
#include "surface/Remote.h"
#include "WindowTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

TEST (MusicianRoad, RecordLaunchScenesSaveAndOpenAgain)
{
    using namespace WindowTools;
    using TestSupport::pumpUntil;
    TRELIN_REQUIRE_X_INPUT();

    const auto folder = TestSupport::temporaryHome().getChildFile ("musician-road");
    ASSERT_TRUE (folder.createDirectory());
    const auto saved = folder.getChildFile ("Song.tlnproject");
    const auto shots = screenshotFolder();
    constexpr double bar = 4.0 * MusicalTime::ticksPerQuarterNote;
    // What the audio runs through (the playhead's advance, a launch or stop at its quantised
    // point, the capture's cycles) is waited for well past what the music takes: on a loaded
    // machine the JACK clients may process far less than real time.
    constexpr int audioWaitMs = 20000;

    ControllerEmulator controller; // its ports installed before the engine looks for them
    JackCapture capture;
    ASSERT_TRUE (capture.isOpen());

    // The device manager hears of the controller's ports as of its own.
    const auto hearDevices = [&] (MainComponent& m) { controller.forwardChangesTo (m.getDeviceManager()); };
    auto window = start (hearDevices);
    auto* main = &mainOf (*window);
    TRELIN_REQUIRE_AUDIO_DEVICE (main->getDeviceManager());

    // What the steps share, on the window and the project of the moment.
    const auto root = [&] { return main->getRoot(); };
    const auto editor = [&] { return main->getRootEditor(); };
    const auto click = [&] (juce::Component& c, int button = 1, int clicks = 1) { clickAt (xCentreOf (*window, c), button, clicks); };
    const auto showPage = [&] (int tab, Page page)
    {
        click (editor()->getTabBar().getButton (tab));
        return pumpUntil ([&] { return juce::VariantConverter<Page>::fromVar (root()[ModelIds::menu]) == page; }, 3000);
    };
    const auto attached = [&]
    {
        auto* remote = main->getRemote();
        return remote != nullptr && remote->getInput().isAttached() && remote->getOutput().isConnected();
    };
    const auto clipsOfTrack = [&] { return root().getChildWithName (ModelIds::TRACK_LIST).getChild (0).getChildWithName (ModelIds::CLIP_LIST); };
    const auto playhead = [&] { return root().getChildWithName (ModelIds::PLAYHEAD); };
    // A loop's MIDI as text, one event a line: status, data, tick.
    const auto notesOf = [] (const juce::ValueTree& clip)
    {
        juce::StringArray lines;
        for (const auto& m : clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP))
            lines.add (juce::String::toHexString ((int) m[ModelIds::byte1]) + " " + m[ModelIds::byte2].toString() + " "
                       + m[ModelIds::byte3].toString() + " @" + juce::String ((double) m[ModelIds::timestamp], 3));
        return lines;
    };
    // The notes heard while the device plays the clip's two-bar loop once, from a quarter of a
    // bar before the loop starts again (no note sounds there): a clip launched mid-loop skips
    // the notes begun before it started. The capture starts in the JACK cycle that plays that
    // point (the application's client runs before the capture in each cycle). A pass that
    // spans a late cycle (an xrun, frequent without realtime scheduling) may drop or cut a note
    // into what sounds like another: what such a pass heard counts once another pass heard it
    // alike, up to six passes.
    const auto listenToLoop = [&] (const juce::ValueTree& clip)
    {
        auto& enginePlayhead = main->getRootProcessor()->getPlayhead();
        const double loopLength = clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[ModelIds::endTicks];
        const double sync = clip[ModelIds::syncTicks];
        const double seconds = loopLength / MusicalTime::ticksPerQuarterNote * 60.0 / (double) playhead()[ModelIds::bpm];
        const int wanted = (int) (seconds * capture.sampleRate());
        std::vector<std::vector<int>> heardWithLateCycles;
        for (int pass = 0; pass < 6; ++pass)
        {
            const double now = enginePlayhead.getWindowEnd();
            double from = sync + std::ceil ((now - sync) / loopLength) * loopLength - bar / 4.0;
            if (from <= now)
                from += loopLength;
            const auto xrunsBefore = capture.xruns();
            capture.startRecordingWhen (wanted, [&enginePlayhead, from] { return enginePlayhead.getWindowEnd() > from; });
            pumpUntil ([&] { return capture.recordedSamples() >= wanted; }, (int) (seconds * 2000.0) + audioWaitMs);
            const auto heard = JackCapture::notesHeard (capture.stopRecording(), capture.sampleRate());
            const auto lateCycles = capture.xruns() - xrunsBefore;
            if (lateCycles == 0 || std::find (heardWithLateCycles.begin(), heardWithLateCycles.end(), heard) != heardWithLateCycles.end())
                return heard;
            std::cout << "pass " << pass + 1 << " with " << lateCycles << " late JACK cycles heard " << ::testing::PrintToString (heard) << std::endl;
            heardWithLateCycles.push_back (heard);
        }
        return heardWithLateCycles.back();
    };
    const auto silentAfterRelease = [&]
    {
        // Past the synth's release, then a quarter of a second of silence.
        const auto from = capture.cycles();
        pumpUntil ([&] { return capture.cycles() > from + 100; }, audioWaitMs);
        capture.resetPeaks();
        const auto quiet = capture.cycles();
        pumpUntil ([&] { return capture.cycles() > quiet + 50; }, audioWaitMs);
        return capture.peak (0) < 0.001f;
    };
    // The cell's pixels in a screenshot: none of the background's colour at its centre.
    const auto showsCell = [&] (const juce::Image& shot, juce::Component& cell)
    {
        const auto centre = window->getLocalPoint (&cell, cell.getLocalBounds().getCentre());
        return shot.isValid() && shot.getPixelAt (centre.x, centre.y).withAlpha ((juce::uint8) 255) != colourPalette::background;
    };
    const auto cellPixels = [&] (const juce::Image& shot, juce::Component& cell)
    {
        const auto area = window->getLocalArea (&cell, cell.getLocalBounds());
        return shot.getClippedImage (area).createCopy();
    };
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    ASSERT_TRUE (pumpUntil ([&] { return capture.connectToThisProcess(); }, 5000));
    ASSERT_TRUE (pumpUntil (attached, 10000)) << "the controller is not attached";

    // 1. A track from the sounds page's plugin list: the fixture synth, double-clicked.
    ASSERT_TRUE (addFixtureSynth (main->getSoundList()));
    ASSERT_TRUE (showPage (1, Page::sound));
    TestSupport::pump (600); // past the double-click time of the tab's click
    auto& list = editor()->getSoundTab().getPluginList();
    const auto fixtureButton = [&]() -> PluginButton*
    {
        for (int i = 0; auto* b = list.getPluginButton (1, i); ++i)
            if (b->getButtonText() == "Trelin Test Synth")
                return b;
        return nullptr;
    };
    ASSERT_TRUE (pumpUntil ([&] { return ! list.isLayoutPending() && fixtureButton() != nullptr; }));
    click (*list.getFormatButton (1));
    ASSERT_TRUE (pumpUntil ([&] { return ! list.isLayoutPending() && fixtureButton()->isShowing(); }, 3000));
    TestSupport::pump (600); // past the double-click time of the format's click
    click (*fixtureButton(), 1, 2);
    ASSERT_TRUE (pumpUntil ([&] { return root().getChildWithName (ModelIds::TRACK_LIST).getNumChildren() == 1; }, 3000));
    auto track = root().getChildWithName (ModelIds::TRACK_LIST).getChild (0);
    EXPECT_EQ (track[ModelIds::pluginName].toString(), "Trelin Test Synth");
    EXPECT_TRUE ((bool) track[ModelIds::arm]) << "a new track is the armed one";
    auto* engine = main->getRootProcessor();
    ASSERT_TRUE (pumpUntil ([&] { return engine->getTrackList().getNumTracks() == 1; }));

    // A livelier tempo, dragged up on the toolbar's knob: the loops below take less time.
    const auto tempo = xCentreOf (*window, editor()->getToolbar().getTempoSlider().getKnob());
    juce::StringArray drag { "xdotool", "mousemove", juce::String (tempo.x), juce::String (tempo.y), "mousedown", "1" };
    for (int dy = 10; dy <= 50; dy += 10)
        drag.addArray (juce::StringArray { "mousemove", juce::String (tempo.x), juce::String (tempo.y - dy) });
    drag.addArray (juce::StringArray { "mouseup", "1" });
    run (drag);
    ASSERT_TRUE (pumpUntil ([&] { return (double) playhead()[ModelIds::bpm] >= 150.0; }, 3000)) << "bpm " << playhead()[ModelIds::bpm].toString();

    // 2. Notes played on the controller are heard: the note played, nothing else.
    capture.resetPeaks();
    controller.noteOn (64, 110);
    EXPECT_TRUE (pumpUntil ([&] { return capture.peak (0) > 0.01f && capture.peak (1) > 0.01f; })) << capture.peak (0);
    {
        const int wanted = (int) (0.3 * capture.sampleRate());
        capture.startRecording (wanted);
        pumpUntil ([&] { return capture.recordedSamples() >= wanted; }, audioWaitMs);
        EXPECT_EQ (JackCapture::notesHeard (capture.stopRecording(), capture.sampleRate()), std::vector<int> ({ 64 }));
    }
    controller.noteOff (64);
    EXPECT_TRUE (silentAfterRelease());

    // 3. A two-bar take: record on with the toolbar's button, the take starts at the first note
    // played; a note in each bar, record off again in the second bar. Stopped by hand, the
    // take's loop is the whole bars that hold it.
    auto& recordButton = editor()->getToolbar().getRecordButton();
    ASSERT_TRUE (pumpUntil ([&] { return recordButton.isEnabled(); }, 3000)) << "nothing to record on";
    click (recordButton);
    auto& recorder = engine->getTrackList().getTrack (0)->getRecorder();
    auto& enginePlayhead = engine->getPlayhead();
    ASSERT_TRUE (pumpUntil ([&] { return (bool) playhead()[ModelIds::record] && recorder.isBusy() && (bool) playhead()[ModelIds::play]; }, 3000));
    // Past the transport's first block, whose window finds no note.
    ASSERT_TRUE (pumpUntil ([&] { return enginePlayhead.getWindowEnd() > 0.0; }, 3000));
    controller.noteOn (60, 100);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.getStartTick() != Recorder::unset; }, 3000)) << "the take did not start";
    const double takeStart = recorder.getStartTick();
    const auto at = [&] (double bars) { return pumpUntil ([&] { return enginePlayhead.getWindowEnd() >= takeStart + bars * bar; }, audioWaitMs); };
    ASSERT_TRUE (at (0.5));
    controller.noteOff (60);
    ASSERT_TRUE (at (1.05));
    controller.noteOn (67, 100);
    ASSERT_TRUE (at (1.35));
    controller.noteOff (67);
    // Off here, a slow click still has over a bar before two and a half bars, up to which two
    // bars hold the take.
    ASSERT_TRUE (at (1.4));
    click (recordButton);
    ASSERT_TRUE (pumpUntil ([&] { return clipsOfTrack().getNumChildren() == 1; }, audioWaitMs)) << "no clip from the take";
    auto clip = clipsOfTrack().getChild (0);
    EXPECT_FALSE ((bool) playhead()[ModelIds::record]);
    EXPECT_DOUBLE_EQ ((double) clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[ModelIds::endTicks], 2.0 * bar);
    const auto recorded = notesOf (clip);
    EXPECT_EQ (recorded.size(), 4) << recorded.joinIntoString (", ");
    juce::StringArray notesRecorded;
    for (const auto& m : clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP))
        if (((int) m[ModelIds::byte1] & 0xf0) == 0x90)
            notesRecorded.add (m[ModelIds::byte2].toString());
    EXPECT_EQ (notesRecorded.joinIntoString (" "), "60 67");

    // 4. The loops page: the clip's cell, its ring turning while the take plays on.
    ASSERT_TRUE (showPage (2, Page::loop));
    auto& loops = editor()->getLoopTab().getLoopMatrix();
    auto* clipCell = loops.getClipCell (0, 0);
    ASSERT_NE (clipCell, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return clipCell->isShowing() && (bool) clip[ModelIds::play] && (bool) clip[ModelIds::launch]; }, audioWaitMs))
        << "the take's clip does not play on";
    EXPECT_TRUE (editor()->getRingTicker().isRunning());
    TestSupport::pump (300);
    const auto loopShot = screenshot (*window, shots.getChildFile ("road-loop-page.png"));
    ASSERT_TRUE (loopShot.isValid());
    EXPECT_TRUE (showsCell (loopShot, *clipCell));
    const double shotAt = enginePlayhead.getWindowEnd();
    ASSERT_TRUE (pumpUntil ([&] { return enginePlayhead.getWindowEnd() > shotAt + bar / 2.0; }, audioWaitMs));
    TestSupport::pump (100);
    const auto laterShot = screenshot (*window, shots.getChildFile ("road-loop-page-later.png"));
    ASSERT_TRUE (laterShot.isValid());
    EXPECT_FALSE (samePixels (cellPixels (loopShot, *clipCell), cellPixels (laterShot, *clipCell))) << "the ring did not turn";

    // 5. A click on the cell stops the clip, and it falls silent; another launches it, and
    // the notes of the take are heard.
    click (*clipCell);
    ASSERT_TRUE (pumpUntil ([&] { return ! (bool) clip[ModelIds::play]; }, audioWaitMs));
    EXPECT_TRUE (silentAfterRelease());
    click (*clipCell);
    ASSERT_TRUE (pumpUntil ([&] { return (bool) clip[ModelIds::play]; }, audioWaitMs)) << "launch " << clip[ModelIds::launch].toString();
    const auto heardBefore = listenToLoop (clip);
    EXPECT_EQ (heardBefore, std::vector<int> ({ 60, 67 }));
    click (*clipCell);
    ASSERT_TRUE (pumpUntil ([&] { return ! (bool) clip[ModelIds::play]; }, audioWaitMs));

    // 6. The snaps page: a double click on the new-scene cell makes a scene, a click launches
    // it. "Edit Snap" opens the snapshot of the scene playing, where a click on the clip's cell
    // makes the scene launch the clip; "Edit Snap" again returns to the scenes.
    ASSERT_TRUE (showPage (3, Page::scene));
    auto& sceneTab = editor()->getSceneTab();
    auto& scenes = sceneTab.getSceneMatrix();
    auto sceneList = root().getChildWithName (ModelIds::SCENE_LIST);
    click (scenes.getNewSceneCell(), 1, 2);
    ASSERT_TRUE (pumpUntil ([&] { return sceneList.getNumChildren() == 1; }, 3000));
    auto scene = sceneList.getChild (0);
    click (*scenes.getSceneCell (0));
    ASSERT_TRUE (pumpUntil ([&] { return (bool) scene[ModelIds::play] && (bool) scene[ModelIds::launchFromRemote]; }, audioWaitMs))
        << "launch " << scene[ModelIds::launch].toString();
    click (sceneTab.getEditSnap().getButton());
    ASSERT_TRUE (pumpUntil ([&] { return juce::VariantConverter<Page>::fromVar (root()[ModelIds::menu]) == Page::sceneLoop; }, 3000));
    auto* snapClip = sceneTab.getSceneLoopMatrix (0).getClipCell (0, 0);
    ASSERT_NE (snapClip, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return snapClip->isShowing(); }, 3000));
    click (*snapClip);
    auto clipSnap = clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0);
    EXPECT_TRUE (pumpUntil ([&] { return (bool) clipSnap[ModelIds::launch]; }, 3000));
    TestSupport::pump (100);
    EXPECT_TRUE (showsCell (screenshot (*window, shots.getChildFile ("road-scene-loop-page.png")), *snapClip));
    click (sceneTab.getEditSnap().getButton());
    ASSERT_TRUE (pumpUntil ([&] { return juce::VariantConverter<Page>::fromVar (root()[ModelIds::menu]) == Page::scene; }, 3000));

    // 7. A second scene as the follow target: scene 1 plays its clip once ("Repeat" 1), then
    // hands over to scene 2 ("Target" 2), whose snapshot stops the clip. A click above each
    // stepper's value steps it up.
    click (scenes.getNewSceneCell(), 1, 2);
    ASSERT_TRUE (pumpUntil ([&] { return sceneList.getNumChildren() == 2; }, 3000));
    const auto clickUpArrow = [&] (juce::Slider& stepper) { clickAt (xPointOf (*window, stepper, { stepper.getWidth() / 2, 9 })); };
    clickUpArrow (sceneTab.getRepeatSlider (0).getSlider());
    clickUpArrow (sceneTab.getTargetSlider (0).getSlider());
    ASSERT_TRUE (pumpUntil ([&] { return (int) scene[ModelIds::followRepeat] == 1 && (int) scene[ModelIds::followTarget] == 1; }, 3000))
        << scene[ModelIds::followRepeat].toString() << " " << scene[ModelIds::followTarget].toString();
    // Playing and launched: a click unlaunches, the next stops, the next launches anew.
    click (*scenes.getSceneCell (0));
    click (*scenes.getSceneCell (0));
    ASSERT_TRUE (pumpUntil ([&] { return ! (bool) scene[ModelIds::play]; }, audioWaitMs));
    click (*scenes.getSceneCell (0));
    ASSERT_TRUE (pumpUntil ([&] { return (bool) scene[ModelIds::play] && (double) scene[ModelIds::followTicks] > 0.0; }, audioWaitMs))
        << "follow " << scene[ModelIds::followTicks].toString();
    EXPECT_TRUE (pumpUntil ([&] { return (bool) clip[ModelIds::play]; }, audioWaitMs)) << "the snapshot did not launch the clip";
    auto next = sceneList.getChild (1);
    EXPECT_TRUE (pumpUntil ([&] { return (bool) next[ModelIds::play] && ! (bool) scene[ModelIds::play]; }, audioWaitMs))
        << "scene 1 play " << scene[ModelIds::play].toString() << ", scene 2 play " << next[ModelIds::play].toString();
    // Made while the first scene played the clip, the second one holds it launched.
    EXPECT_TRUE ((bool) clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (1)[ModelIds::launch]);
    EXPECT_TRUE ((bool) clip[ModelIds::play]);
    TestSupport::pump (300);
    const auto sceneShot = screenshot (*window, shots.getChildFile ("road-scene-page.png"));
    ASSERT_TRUE (sceneShot.isValid());
    EXPECT_TRUE (showsCell (sceneShot, *scenes.getSceneCell (0)));
    EXPECT_TRUE (showsCell (sceneShot, *scenes.getSceneCell (1)));

    // 8. Deleted from its cell's menu (the item after the quantisation submenu), the clip is
    // back, with its notes and its cell, after a click on the toolbar's Undo.
    ASSERT_TRUE (showPage (2, Page::loop));
    ASSERT_TRUE (chooseFromMenu (*window, *loops.getClipCell (0, 0), { "Down", "Down", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return clipsOfTrack().getNumChildren() == 0; }, 3000));
    EXPECT_EQ (loops.getClipCell (0, 0), nullptr);
    click (editor()->getToolbar().getUndoButton());
    ASSERT_TRUE (pumpUntil ([&] { return clipsOfTrack().getNumChildren() == 1 && loops.getClipCell (0, 0) != nullptr; }, 3000));
    clip = clipsOfTrack().getChild (0);
    EXPECT_EQ (notesOf (clip), recorded);

    // 9. The plugin's editor, from the track cell's menu (its first item).
    auto* trackCell = loops.getTrackCell (0);
    ASSERT_NE (trackCell, nullptr);
    ASSERT_TRUE (chooseFromMenu (*window, *trackCell, { "Down", "Return" }));
    EXPECT_TRUE (pumpUntil ([&] { return trackCell->getPluginWindow() != nullptr && trackCell->getPluginWindow()->isVisible(); }, 3000));
    if (auto* pluginWindow = trackCell->getPluginWindow())
    {
        EXPECT_NE (pluginWindow->getEditor(), nullptr);
        pluginWindow->closeButtonPressed();
        EXPECT_TRUE (pumpUntil ([&] { return ! pluginWindow->isShowing(); }, 3000));
    }

    // 10. Save As through the real chooser, the name typed without its extension.
    ASSERT_TRUE (focusEditor (*window)) << "the keys would go nowhere";
    WindowTools::keys (*window, { "ctrl+shift+s" });
    answerChooser ("Save Project As", folder.getChildFile ("Song"), [&] { return saved.existsAsFile(); });
    ASSERT_TRUE (saved.existsAsFile()) << "nothing saved";

    // 11. Quit (the application deletes its window at exit), start again, Open through the
    // real chooser: the same clip with the same notes, and launched, it sounds them.
    window.reset();
    controller.ports().setChangeNotifier (nullptr);
    window = start (hearDevices);
    main = &mainOf (*window);
    ASSERT_TRUE (pumpUntil ([&] { return capture.connectToThisProcess(); }, 5000));
    ASSERT_TRUE (pumpUntil (attached, 10000)) << "the controller is not attached again";
    juce::Component::SafePointer<RootEditor> first (editor());
    ASSERT_TRUE (focusEditor (*window)) << "the keys would go nowhere";
    WindowTools::keys (*window, { "ctrl+o" });
    answerChooser ("Open Project", saved, [&] { return first == nullptr; });
    ASSERT_EQ (first.getComponent(), nullptr) << "Open did not switch";

    ASSERT_EQ (clipsOfTrack().getNumChildren(), 1);
    clip = clipsOfTrack().getChild (0);
    EXPECT_EQ (notesOf (clip), recorded);
    EXPECT_DOUBLE_EQ ((double) clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)[ModelIds::endTicks], 2.0 * bar);
    EXPECT_EQ (root().getChildWithName (ModelIds::SCENE_LIST).getNumChildren(), 2);
    ASSERT_TRUE (showPage (2, Page::loop));
    click (editor()->getToolbar().getPlayButton());
    ASSERT_TRUE (pumpUntil ([&] { return (bool) playhead()[ModelIds::play]; }, 3000));
    auto* reopenedCell = editor()->getLoopTab().getLoopMatrix().getClipCell (0, 0);
    ASSERT_NE (reopenedCell, nullptr);
    click (*reopenedCell);
    ASSERT_TRUE (pumpUntil ([&] { return (bool) clip[ModelIds::play]; }, audioWaitMs)) << "launch " << clip[ModelIds::launch].toString();
    EXPECT_EQ (listenToLoop (clip), heardBefore);
    click (*reopenedCell);
    EXPECT_TRUE (pumpUntil ([&] { return ! (bool) clip[ModelIds::play]; }, audioWaitMs));
}
