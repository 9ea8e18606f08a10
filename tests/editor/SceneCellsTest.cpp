// SPDX-License-Identifier: GPL-3.0-or-later
// The snaps page on a project tree without an engine: scene cells and their rings, the scene
// list and the snapshot matrices, the follow sliders and "Edit Snap", with input through a
// window's peer.
#include "EditorTestSupport.h"
#include "editor/ColourRules.h"
#include "editor/SceneTab.h"
#include "model/ChoreTimer.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using EditorTest::near;

namespace
{
// Builds one clip holding a single note 60 at velocity 100 on channel 1, on at 0 and off at 480 in
// the sequence's own time, passed with 3840.0 and 0.0 to createMidiMessageLoop and given a default
// time signature. Every test clip is this same clip, so clip cells differ only in where they sit.
juce::ValueTree makeSceneClip()
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0), ModelDefaults::createTimeSig(), 0);
}

// A project tree with its SceneTab and no engine. Tracks and scenes are added before the tab is
// built, so it starts from them; anything appended later goes through the tab's listeners. The
// members are declared in the order they depend on each other: the look and feel first so it
// outlives the tab, chores before the RingTicker that takes it, and the tab last so it is
// destroyed before the tree, undo manager and ticker it holds.
struct Snaps
{
    // Each entry of clipsPerTrack adds one track with that many clips, so { 2, 1 } gives track 0
    // two clips and track 1 one clip.
    Snaps (int scenes, std::vector<int> clipsPerTrack = {})
    {
        for (int clips : clipsPerTrack)
        {
            auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
            for (int i = 0; i < clips; ++i)
                track.getChildWithName (ModelIds::CLIP_LIST).appendChild (makeSceneClip(), nullptr);
            trackList().appendChild (track, nullptr);
        }
        for (int i = 0; i < scenes; ++i)
            sceneList().appendChild (ModelDefaults::createScene(), nullptr);
        tab = std::make_unique<SceneTab> (root, undoManager, rings);
        tab->setSize (1045, 680);
        // Menu 5 is the page where the scene matrix shows; the "Edit Snap" test switches it to 6,
        // where the snapshot matrices show.
        root.setProperty (ModelIds::menu, 5, nullptr);
    }

    juce::ValueTree sceneList() { return root.getChildWithName (ModelIds::SCENE_LIST); }
    juce::ValueTree trackList() { return root.getChildWithName (ModelIds::TRACK_LIST); }
    juce::ValueTree playhead() { return root.getChildWithName (ModelIds::PLAYHEAD); }
    juce::ValueTree scene (int i) { return sceneList().getChild (i); }
    // Entry i of a track's TRACK_SNAP_LIST; the tests read entry i as scene i's snapshot. An entry
    // past the list's end comes back as an invalid tree.
    juce::ValueTree trackSnap (int track, int entry)
    {
        return trackList().getChild (track).getChildWithName (ModelIds::TRACK_SNAP_LIST).getChild (entry);
    }
    juce::ValueTree clipSnap (int track, int clip, int entry)
    {
        return trackList().getChild (track).getChildWithName (ModelIds::CLIP_LIST).getChild (clip).getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (entry);
    }
    SceneHexMatrix& matrix() { return tab->getSceneMatrix(); }
    // A point of a child, at the tab's coordinates.
    juce::Point<float> at (juce::Component& c, juce::Point<int> local) { return tab->getLocalPoint (&c, local).toFloat(); }
    // Halves are integer divisions, so an odd width rounds down to the pixel left of the true
    // centre.
    juce::Point<float> centreOf (juce::Component& c) { return at (c, { c.getWidth() / 2, c.getHeight() / 2 }); }

    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::UndoManager undoManager;
    ChoreTimer chores;
    RingTicker rings { chores };
    std::unique_ptr<SceneTab> tab;
};

// Renders the cell and samples one pixel on a circle of radius 0.2 of the cell's height, at an
// angle measured clockwise from twelve o'clock (x adds sin, y subtracts cos). On a cell 80 high,
// 45 degrees lands 16 px out, about 11 px right of and 11 px above the centre. A pixel with green
// above 150 and red below 120 counts as lit ring.
bool ringAt (juce::Component& cell, float degrees)
{
    const auto image = EditorTest::render (cell);
    const float r = (float) cell.getHeight() * 0.2f, a = juce::degreesToRadians (degrees);
    const auto c = image.getPixelAt (juce::roundToInt ((float) (cell.getWidth() / 2) + r * std::sin (a)),
                                     juce::roundToInt ((float) (cell.getHeight() / 2) - r * std::cos (a)));
    return c.getGreen() > 150 && c.getRed() < 120;
}

// The text a stepper shows.
juce::String shownText (juce::Slider& s)
{
    // Reads the slider's first child as its value label; anything else yields a marker text, so a
    // failed expectation prints it instead of dereferencing null.
    auto* label = dynamic_cast<juce::Label*> (s.getChildComponent (0));
    return label != nullptr ? label->getText() : juce::String ("<no text>");
}

// A right-button click, which opens a scene cell's popup menu.
const auto popupClick = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (SceneHexMatrix, ScenesDownTheFirstColumnThenTheNewSceneCell)
{
    Snaps snaps (0);
    auto& m = snaps.matrix();
    EXPECT_TRUE (m.getNewSceneCell().isVisible());
    // With no scenes the new-scene cell takes the first row itself.
    EXPECT_EQ (m.getNewSceneCell().getBounds(), HexGeometry::cellBox (0, 0));
    for (int i = 0; i < 10; ++i)
        snaps.sceneList().appendChild (ModelDefaults::createScene(), nullptr);
    EXPECT_EQ (m.getSceneCell (9)->getBounds(), HexGeometry::cellBox (9, 0));
    EXPECT_EQ (m.getNewSceneCell().getBounds(), HexGeometry::cellBox (10, 0));
    // The eleventh scene fills the last row the column shows, so the new-scene cell has no row
    // left and hides.
    snaps.sceneList().appendChild (ModelDefaults::createScene(), nullptr);
    EXPECT_EQ (m.getSceneCell (10)->getBounds(), HexGeometry::cellBox (10, 0));
    EXPECT_FALSE (m.getNewSceneCell().isVisible());
    // A file may hold more scenes than rows: the extra ones are not shown.
    snaps.sceneList().appendChild (ModelDefaults::createScene(), nullptr);
    EXPECT_FALSE (m.getSceneCell (11)->isVisible());
}

TEST (SceneHex, ClicksLaunchUnlaunchOrStopAndDoubleClicksAddScenes)
{
    TRELIN_REQUIRE_DISPLAY();
    Snaps snaps (1);
    EditorTest::OnDesktop shown (*snaps.tab);
    auto scene = snaps.scene (0);
    auto* cell = snaps.matrix().getSceneCell (0);

    // One click on the scene cell from each combination of the launch and play flags, and the
    // flags it must leave.
    struct Case { bool launch, play, launchAfter, playAfter; };
    const Case cases[] = {
        { false, false, true, false },
        { true, false, false, false },
        { true, true, false, true },   // playing and launched: unlaunch
        { false, true, false, false }, // playing, not launched: stop
    };
    for (const auto& c : cases)
    {
        // Both flags are set without the undo manager, so any undo step afterwards could only come
        // from the clicks.
        scene.setProperty (ModelIds::launch, c.launch, nullptr);
        scene.setProperty (ModelIds::play, c.play, nullptr);
        shown.input().click (snaps.centreOf (*cell));
        EXPECT_EQ ((bool) scene[ModelIds::launch], c.launchAfter) << c.launch << c.play;
        EXPECT_EQ ((bool) scene[ModelIds::play], c.playAfter) << c.launch << c.play;
    }
    // Launching, unlaunching and stopping from a cell are never undo steps.
    EXPECT_FALSE (snaps.undoManager.canUndo());

    // The new-scene cell: a single click nothing, each double click one scene and one step.
    auto& add = snaps.matrix().getNewSceneCell();
    // A single click on the new-scene cell adds nothing; only a double click does.
    shown.input().click (snaps.centreOf (add));
    EXPECT_EQ (snaps.sceneList().getNumChildren(), 1);
    shown.input().doubleClick (snaps.centreOf (add));
    // The new-scene cell has moved down a row after the first added scene, so its centre is taken
    // again.
    shown.input().doubleClick (snaps.centreOf (snaps.matrix().getNewSceneCell()));
    EXPECT_EQ (snaps.sceneList().getNumChildren(), 3);
    // One undo takes back only the second scene: each double click is its own step.
    snaps.undoManager.undo();
    EXPECT_EQ (snaps.sceneList().getNumChildren(), 2);
    EXPECT_EQ (snaps.tab->getNumScenes(), 2);
}

TEST (SceneHex, RingRunsTowardsTheFollowActionOnly)
{
    Snaps snaps (1);
    auto scene = snaps.scene (0);
    auto* cell = snaps.matrix().getSceneCell (0);
    // The playhead sits at 960 while the scene plays, which is what starts the ring ticker.
    snaps.playhead().setProperty (ModelIds::ticks, 960.0, nullptr);
    scene.setProperty (ModelIds::play, true, nullptr);
    EXPECT_TRUE (snaps.rings.isRunning());
    // No follow action pending (followTicks 0): the disc, no ring.
    EXPECT_FALSE (ringAt (*cell, 45.0f));

    // With the follow tick at 3840 the ring is lit at 45 degrees but not yet at 135.
    scene.setProperty (ModelIds::followTicks, 3840.0, nullptr);
    EXPECT_TRUE (ringAt (*cell, 45.0f));
    EXPECT_FALSE (ringAt (*cell, 135.0f));

    // The follow tick is a double: a playhead between whole ticks just before it still turns
    // the ring (as a whole number the follow tick would seem passed).
    snaps.playhead().setProperty (ModelIds::ticks, 3840.2, nullptr);
    scene.setProperty (ModelIds::followTicks, 3840.6, nullptr);
    // The span from 3840.2 to 3840.6 is nearly spent, so the ring reaches almost all the way
    // round, to 350 degrees.
    EXPECT_TRUE (ringAt (*cell, 350.0f));

    // A follow tick before the scene's start: a span below 0, no ring.
    scene.setProperty (ModelIds::startTicks, 5000.0, nullptr);
    EXPECT_FALSE (ringAt (*cell, 45.0f));
    // One pass of the chores runs with the span below zero.
    snaps.chores.tick();

    scene.setProperty (ModelIds::play, false, nullptr);
    // The ticker stops once no scene plays.
    EXPECT_FALSE (snaps.rings.isRunning());
}

TEST (SceneHex, DeleteClearsTheFlagsThenRemovesTheSceneEvenWithItsMenuOpen)
{
    TRELIN_REQUIRE_DISPLAY();
    Snaps snaps (2);
    EditorTest::OnDesktop shown (*snaps.tab);
    auto scene = snaps.scene (0);
    // All three flags set without undo, so the deleted scene was playing, launched and requested
    // by the controller.
    for (const auto* flag : { &ModelIds::play, &ModelIds::launch, &ModelIds::launchFromRemote })
        scene.setProperty (*flag, true, nullptr);

    snaps.matrix().getSceneCell (0)->menuItemChosen (SceneHex::deleteItem);
    EXPECT_EQ (snaps.sceneList().getNumChildren(), 1);
    EXPECT_FALSE (snaps.rings.isRunning());
    snaps.undoManager.undo();
    // One undo brings back the same node but not its flags: a restored scene neither plays nor
    // waits to launch.
    ASSERT_EQ (snaps.sceneList().getChild (0), scene);
    for (const auto* flag : { &ModelIds::play, &ModelIds::launch, &ModelIds::launchFromRemote })
        EXPECT_FALSE ((bool) scene[*flag]);

    // The controller's long press deletes the scene while its cell's menu is open.
    auto* cell = snaps.matrix().getSceneCell (0);
    shown.input().click (snaps.centreOf (*cell), popupClick);
    ASSERT_TRUE (cell->isMenuOpen());
    // The scene is removed straight from the tree, as the controller's long press would, while its
    // menu is open; the menu must close with it, leaving no modal component.
    snaps.sceneList().removeChild (scene, nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // After the pending messages run, nothing acting on the removed scene's menu has changed the
    // list.
    TestSupport::pump (100);
    EXPECT_EQ (snaps.sceneList().getNumChildren(), 1);
}

TEST (SceneLoopHexMatrix, FollowsItsScenesEntryAndIgnoresClicksWithoutOne)
{
    TRELIN_REQUIRE_DISPLAY();
    Snaps snaps (4, { 2, 1 });
    // Scene 3's snapshot: track 1 armed and track 0's second clip launched, while entry 2 of that
    // clip is set to not launched for the check after the deletion.
    snaps.trackSnap (1, 3).setProperty (ModelIds::arm, true, nullptr);
    snaps.clipSnap (0, 1, 3).setProperty (ModelIds::launch, true, nullptr);
    snaps.clipSnap (0, 1, 2).setProperty (ModelIds::launch, false, nullptr);

    auto& loop = snaps.tab->getSceneLoopMatrix (3);
    EXPECT_TRUE (loop.getTrackCell (1)->getToggleState());
    EXPECT_FALSE (loop.getTrackCell (0)->getToggleState());
    EXPECT_TRUE (loop.getClipCell (0, 1)->getToggleState());
    EXPECT_TRUE (loop.getClipCell (0, 1)->showsPlayIcon());
    EXPECT_EQ (loop.getClipCell (1, 0)->getBounds(), HexGeometry::cellBox (1, 1));

    // Deleting scene 1 moves scene 3 to index 2: its matrix rebuilds onto entry 2 (the engine
    // moves the entries along; here entry 2 stays as it was).
    snaps.sceneList().removeChild (1, nullptr);
    auto& moved = snaps.tab->getSceneLoopMatrix (2);
    EXPECT_EQ (moved.getClipCell (0, 1)->getNode(), snaps.clipSnap (0, 1, 2));
    EXPECT_FALSE (moved.getClipCell (0, 1)->getToggleState());

    // A new clip adds its cell to every snapshot matrix.
    snaps.trackList().getChild (1).getChildWithName (ModelIds::CLIP_LIST).appendChild (makeSceneClip(), nullptr);
    EXPECT_NE (snaps.tab->getSceneLoopMatrix (0).getClipCell (1, 1), nullptr);

    // A twelfth scene has no snapshot entry: its cells show nothing and ignore clicks.
    while (snaps.sceneList().getNumChildren() < 12)
        snaps.sceneList().appendChild (ModelDefaults::createScene(), nullptr);
    auto& beyond = snaps.tab->getSceneLoopMatrix (11);
    EXPECT_FALSE (beyond.getClipCell (0, 0)->getNode().isValid());
    // The controller's request on scene 11 and menu 6 make scene 11's snapshot matrix the one
    // shown, so the clicks below reach its cells.
    snaps.scene (11).setProperty (ModelIds::launchFromRemote, true, nullptr);
    snaps.root.setProperty (ModelIds::menu, 6, nullptr);
    ASSERT_TRUE (beyond.isVisible());
    EditorTest::OnDesktop shown (*snaps.tab);
    shown.input().click (snaps.centreOf (*beyond.getClipCell (0, 0)));
    shown.input().click (snaps.centreOf (*beyond.getTrackCell (0)));
    // Neither the clip cell nor the track cell wrote anything, so no undo step exists and the cell
    // stays off.
    EXPECT_FALSE (snaps.undoManager.canUndo());
    EXPECT_FALSE (beyond.getClipCell (0, 0)->getToggleState());
}

TEST (SceneLoopHexMatrix, SnapshotClicksJoinTheOpenStepTrackClicksAreTheirOwn)
{
    TRELIN_REQUIRE_DISPLAY();
    Snaps snaps (1, { 2 });
    snaps.scene (0).setProperty (ModelIds::launchFromRemote, true, nullptr);
    snaps.root.setProperty (ModelIds::menu, 6, nullptr);
    EditorTest::OnDesktop shown (*snaps.tab);
    auto& loop = snaps.tab->getSceneLoopMatrix (0);
    ASSERT_TRUE (loop.isVisible());

    // The step is opened before the clicks; both clip clicks then land in it, so a single undo
    // takes back both launches.
    snaps.undoManager.beginNewTransaction();
    shown.input().click (snaps.centreOf (*loop.getClipCell (0, 0)));
    shown.input().click (snaps.centreOf (*loop.getClipCell (0, 1)));
    EXPECT_TRUE ((bool) snaps.clipSnap (0, 0, 0)[ModelIds::launch]);
    EXPECT_TRUE ((bool) snaps.clipSnap (0, 1, 0)[ModelIds::launch]);
    snaps.undoManager.undo();
    EXPECT_FALSE ((bool) snaps.clipSnap (0, 0, 0)[ModelIds::launch]);
    EXPECT_FALSE ((bool) snaps.clipSnap (0, 1, 0)[ModelIds::launch]);

    // The track cell's arm click writes entry 0 of the track's snapshot list.
    shown.input().click (snaps.centreOf (*loop.getTrackCell (0)));
    EXPECT_TRUE ((bool) snaps.trackSnap (0, 0)[ModelIds::arm]);
    EXPECT_TRUE (loop.getTrackCell (0)->getToggleState());
    // The caption's first line follows the track's presetName as soon as it changes.
    snaps.trackList().getChild (0).setProperty (ModelIds::presetName, "Pad", nullptr);
    EXPECT_EQ (loop.getTrackCell (0)->getCaption().getFirstLine().getText(), "Pad");
}

TEST (FollowSliders, TextsStepsAndTheTargetsLimits)
{
    // Cases for nextTarget: the target before, the value asked for (by a step or typed), whether
    // it was typed, and the scene count. Targets are scene indices from 0, shown one higher, so
    // the typed "3" is index 2.
    struct Case { double before, asked; bool typed; int scenes; double expected; };
    const Case cases[] = {
        { 0.0, 1.0, false, 3, 1.0 },
        { 2.0, 3.0, false, 3, 2.0 },  // never past the last scene
        { 0.0, 7.0, true, 3, 2.0 },
        { -1.0, 1.0, false, 3, 0.0 }, // from no target, up: the first scene
        { -1.0, 2.0, true, 3, 2.0 },  // typed "3"
        { 0.0, 1.0, false, 1, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SceneTargetSlider::nextTarget (c.before, c.asked, c.typed, c.scenes), c.expected)
            << c.before << " " << c.asked << " " << c.typed;

    Snaps snaps (3);
    auto scene = snaps.scene (0);
    auto& repeat = snaps.tab->getRepeatSlider (0).getSlider();
    auto& target = snaps.tab->getTargetSlider (0).getSlider();
    // A fresh scene's repeat shows "inf" and its target shows "1", which is index 0.
    EXPECT_EQ (repeat.getTextFromValue (repeat.getValue()), "inf");
    EXPECT_EQ (target.getTextFromValue (target.getValue()), "1");
    // Text reads back one lower than it shows: "3" is index 2.
    EXPECT_EQ (target.getValueFromText ("3"), 2.0);

    // No target (the engine sets -1 when the first scene is deleted) shows as "-".
    scene.setProperty (ModelIds::followTarget, -1, nullptr);
    EXPECT_EQ (shownText (target), "-");
    scene.setProperty (ModelIds::followTarget, 1, nullptr);
    EXPECT_EQ (shownText (target), "2");

    // Colours follow the controller's request.
    scene.setProperty (ModelIds::launchFromRemote, true, nullptr);
    // Scene 0, requested by the controller, colours its repeat label green; scene 1, not
    // requested, keeps orange.
    EXPECT_EQ (snaps.tab->getRepeatSlider (0).getLabel().findColour (juce::Label::textColourId), colourPalette::green);
    EXPECT_EQ (snaps.tab->getRepeatSlider (1).getLabel().findColour (juce::Label::textColourId), colourPalette::orange);
}

TEST (FollowSliders, StepsThroughTheWindowAreEachAnUndoStep)
{
    TRELIN_REQUIRE_DISPLAY();
    Snaps snaps (3);
    EditorTest::OnDesktop shown (*snaps.tab);
    auto scene = snaps.scene (0);
    auto& repeat = snaps.tab->getRepeatSlider (0).getSlider();
    auto& target = snaps.tab->getTargetSlider (0).getSlider();
    // Anywhere above the value: the stepper is wider than high, where the framework puts its
    // arrows side by side.
    const auto up = [] (juce::Component& s) { return juce::Point<int> (s.getWidth() / 4, 9); };

    shown.input().click (snaps.at (repeat, up (repeat)));
    shown.input().click (snaps.at (repeat, up (repeat)));
    // Two up clicks give 2, stored as an int rather than a double.
    EXPECT_EQ ((int) scene[ModelIds::followRepeat], 2);
    EXPECT_TRUE (scene[ModelIds::followRepeat].isInt());
    // One undo takes back only the second click: each arrow click is its own step.
    snaps.undoManager.undo();
    EXPECT_EQ ((int) scene[ModelIds::followRepeat], 1);

    // Three scenes: "3" is the last target; a step up from it stays there.
    scene.setProperty (ModelIds::followTarget, 2, nullptr);
    // A step up from index 2 with three scenes is held there, and the stepper still shows "3".
    shown.input().click (snaps.at (target, up (target)));
    EXPECT_EQ ((int) scene[ModelIds::followTarget], 2);
    EXPECT_EQ (shownText (target), "3");

    // From no target a step up chooses the first scene.
    scene.setProperty (ModelIds::followTarget, -1, nullptr);
    // A step up from -1 chooses index 0, not index 1.
    shown.input().click (snaps.at (target, up (target)));
    EXPECT_EQ ((int) scene[ModelIds::followTarget], 0);
    EXPECT_EQ (shownText (target), "1");
}

TEST (SceneTab, EditSnapSwitchesToTheRequestedScenesSnapshot)
{
    TRELIN_REQUIRE_DISPLAY();
    Snaps snaps (2);
    EditorTest::OnDesktop shown (*snaps.tab);
    auto& button = snaps.tab->getEditSnap().getButton();
    // Scene 1's follow sliders sit side by side in a row 60 px down, each 90 by 80, the target
    // right of the repeat.
    EXPECT_EQ (snaps.tab->getRepeatSlider (1).getBounds(), juce::Rectangle<int> (90, 60, 90, 80));
    EXPECT_EQ (snaps.tab->getTargetSlider (1).getBounds(), juce::Rectangle<int> (180, 60, 90, 80));
    EXPECT_EQ (button.getBounds().getCentre(), juce::Point<int> (55, 520));

    // Nothing requested: a dark, captionless button that ignores clicks.
    shown.input().click (snaps.centreOf (button));
    EXPECT_EQ ((int) snaps.root[ModelIds::menu], 5);
    EXPECT_EQ (snaps.tab->getEditSnap().getLabel().getText(), "");

    snaps.scene (1).setProperty (ModelIds::launchFromRemote, true, nullptr);
    EXPECT_EQ (snaps.tab->getEditSnap().getLabel().getText(), "Edit Snap");
    // The click switches to page 6, hides the scene matrix and the follow sliders, and shows the
    // snapshot matrix of the requested scene only.
    shown.input().click (snaps.centreOf (button));
    EXPECT_EQ ((int) snaps.root[ModelIds::menu], 6);
    EXPECT_FALSE (snaps.matrix().isVisible());
    EXPECT_TRUE (snaps.tab->getSceneLoopMatrix (1).isVisible());
    EXPECT_FALSE (snaps.tab->getSceneLoopMatrix (0).isVisible());
    EXPECT_FALSE (snaps.tab->getRepeatSlider (0).isVisible());
    // A second click goes back to page 5 and the scene matrix.
    shown.input().click (snaps.centreOf (button));
    EXPECT_EQ ((int) snaps.root[ModelIds::menu], 5);
    EXPECT_TRUE (snaps.matrix().isVisible());

    // While the controller shows a page of its own, the button ignores clicks and the sliders
    // are disabled, their wires darkened.
    snaps.root.setProperty (ModelIds::menuFromRemote, 5, nullptr);
    shown.input().click (snaps.centreOf (button));
    EXPECT_EQ ((int) snaps.root[ModelIds::menu], 5);
    EXPECT_FALSE (snaps.tab->getRepeatSlider (0).isEnabled());
    const auto image = EditorTest::render (*snaps.tab);
    // The pixel at (260, 40) lies on a wire and must be within 3 of orange as
    // ColourRules::disabled darkens it.
    EXPECT_TRUE (near (image.getPixelAt (260, 40), ColourRules::disabled (colourPalette::orange), 3));
    // Switching pages is never an undo step.
    EXPECT_FALSE (snaps.undoManager.canUndo());
}
