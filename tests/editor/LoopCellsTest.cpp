// SPDX-License-Identifier: GPL-3.0-or-later
// The loop page's cells and grid on a project tree without an engine: clip and track cells,
// their rings, clicks through a window's peer, their menus' choices and a cell deleted while
// its menu is open.
#include "EditorTestSupport.h"
#include "editor/LoopHexMatrix.h"
#include "model/ChoreTimer.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using EditorTest::near;

namespace
{
constexpr double barTicks = 3840.0;

juce::ValueTree makeClip (double endTicks = barTicks)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    return ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, endTicks, 0.0), ModelDefaults::createTimeSig(), 0);
}

// A project tree with tracks and clips, and the loop grid on it.
struct LoopGrid
{
    explicit LoopGrid (std::vector<int> clipsPerTrack = { 2 })
    {
        for (int clips : clipsPerTrack)
        {
            auto track = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
            for (int i = 0; i < clips; ++i)
                track.getChildWithName (ModelIds::CLIP_LIST).appendChild (makeClip(), nullptr);
            trackList().appendChild (track, nullptr);
        }
        matrix = std::make_unique<LoopHexMatrix> (trackList(), undoManager, rings);
        matrix->setSize ((int) hexWidth, 680);
    }

    juce::ValueTree trackList() { return root.getChildWithName (ModelIds::TRACK_LIST); }
    juce::ValueTree playhead() { return root.getChildWithName (ModelIds::PLAYHEAD); }
    juce::ValueTree track (int t) { return trackList().getChild (t); }
    juce::ValueTree clipList (int t) { return track (t).getChildWithName (ModelIds::CLIP_LIST); }
    juce::ValueTree clip (int t, int c) { return clipList (t).getChild (c); }

    // The centre of a cell, at the matrix's coordinates.
    juce::Point<float> centreOf (juce::Component& cell) { return cell.getBounds().getCentre().toFloat(); }

    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::UndoManager undoManager;
    ChoreTimer chores;
    RingTicker rings { chores };
    std::unique_ptr<LoopHexMatrix> matrix;
};

juce::Point<int> onRing (juce::Component& cell, float degrees)
{
    const float r = (float) cell.getHeight() * 0.2f;
    const float a = juce::degreesToRadians (degrees);
    return { juce::roundToInt ((float) (cell.getWidth() / 2) + r * std::sin (a)),
             juce::roundToInt ((float) (cell.getHeight() / 2) - r * std::cos (a)) };
}

bool isRingGreen (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 120; }

bool menuIsOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }
} // namespace

TEST (ProgressRing, FractionsAndSpansWithoutLength)
{
    struct Case { double ticks, start, span; std::optional<double> clip; };
    const Case clipCases[] = {
        { 960.0, 0.0, 3840.0, 0.25 },
        { 4800.0, 0.0, 3840.0, 0.25 },        // the second pass of the loop
        { 0.0, 960.0, 3840.0, -0.25 },        // before the sync point: counter-clockwise
        { 960.0, 0.0, 0.0, std::nullopt },    // a loop without length draws no ring
        { 960.0, 0.0, -3840.0, std::nullopt },
    };
    for (const auto& c : clipCases)
    {
        const auto p = ProgressRing::clipFraction (c.ticks, c.start, c.span);
        ASSERT_EQ (p.has_value(), c.clip.has_value()) << c.ticks << " " << c.span;
        if (p)
            EXPECT_DOUBLE_EQ (*p, *c.clip);
    }

    struct SceneCase { double ticks, start, follow; std::optional<double> fraction; };
    const SceneCase sceneCases[] = {
        { 960.0, 0.0, 3840.0, 0.25 },
        { 3840.0, 0.0, 3840.0, std::nullopt }, // the follow action is due: no ring
        { 100.0, 0.0, 0.0, std::nullopt },     // no follow action pending (the default 0)
        { 100.0, 200.0, 150.0, std::nullopt }, // follow before the start: a span below 0
        { 100.0, 150.0, 150.0, std::nullopt }, // a span of 0
        { 100.0, 0.0, 3840.5, 100.0 / 3840.5 }, // a follow tick between whole ticks
    };
    for (const auto& c : sceneCases)
    {
        const auto p = ProgressRing::sceneFraction (c.ticks, c.start, c.follow);
        ASSERT_EQ (p.has_value(), c.fraction.has_value()) << c.ticks << " " << c.start << " " << c.follow;
        if (p)
            EXPECT_DOUBLE_EQ (*p, *c.fraction);
    }
}

TEST (LoopHexMatrix, RowsOfTracksAndTheirClips)
{
    using P = LoopHexMatrix::Position;
    struct Case { std::vector<int> clips; std::vector<std::vector<std::pair<int, int>>> expected; };
    const Case cases[] = {
        { { 0 }, { { { 0, 0 } } } },
        { { 2, 1 }, { { { 0, 0 }, { 0, 1 }, { 0, 2 } }, { { 1, 0 }, { 1, 1 } } } },
        // Five clips fill row 0; the next track starts on row 1.
        { { 5, 0 }, { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 5 } }, { { 1, 0 } } } },
        // On an odd row four clips fill it.
        { { 0, 4, 0 }, { { { 0, 0 } }, { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 } }, { { 2, 0 } } } },
        // A sixth clip wraps onto row 1; the next track takes a fresh row rather than its place.
        { { 6, 0 }, { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 5 }, { 1, 0 } }, { { 2, 0 } } } },
    };
    for (const auto& c : cases)
    {
        const auto got = LoopHexMatrix::layOut (c.clips);
        ASSERT_EQ (got.size(), c.expected.size());
        for (size_t t = 0; t < got.size(); ++t)
        {
            ASSERT_EQ (got[t].size(), c.expected[t].size());
            for (size_t i = 0; i < got[t].size(); ++i)
            {
                EXPECT_EQ (got[t][i].row, c.expected[t][i].first) << "track " << t << " cell " << i;
                EXPECT_EQ (got[t][i].col, c.expected[t][i].second) << "track " << t << " cell " << i;
            }
        }
    }
    // Twelve tracks: the twelfth has no row left.
    const auto full = LoopHexMatrix::layOut (std::vector<int> (12, 0));
    EXPECT_EQ (full[10][0].row, 10);
    EXPECT_EQ (full[11][0].row, -1);
}

TEST (LoopHexMatrix, FollowsTracksAndClipsByIndex)
{
    LoopGrid grid ({ 2, 1 });
    auto& m = *grid.matrix;
    ASSERT_EQ (m.getNumTrackCells(), 2);
    EXPECT_EQ (m.getTrackCell (1)->getBounds(), HexGeometry::cellBox (1, 0));
    EXPECT_EQ (m.getClipCell (0, 1)->getBounds(), HexGeometry::cellBox (0, 2));

    // A clip added at index 0 takes column 1 and pushes the others right.
    auto added = makeClip();
    grid.clipList (0).addChild (added, 0, nullptr);
    EXPECT_EQ (m.getClipCell (0, 0)->getNode(), added);
    EXPECT_EQ (m.getClipCell (0, 2)->getBounds(), HexGeometry::cellBox (0, 3));

    // Removing the first track moves the second up a row, with its clip.
    auto second = grid.track (1);
    grid.trackList().removeChild (0, nullptr);
    ASSERT_EQ (m.getNumTrackCells(), 1);
    EXPECT_EQ (m.getTrackCell (0)->getNode(), second);
    EXPECT_EQ (m.getTrackCell (0)->getBounds(), HexGeometry::cellBox (0, 0));
    EXPECT_EQ (m.getClipCell (0, 0)->getBounds(), HexGeometry::cellBox (0, 1));
    EXPECT_EQ (m.getClipCell (0, 1), nullptr);
    int cells = 0;
    for (auto* child : m.getChildren())
        cells += child->isVisible() ? 1 : 0;
    EXPECT_EQ (cells, 2);
}

TEST (ClipHex, ColoursFollowLaunchAndTheControllersRequest)
{
    LoopGrid grid;
    auto clip = grid.clip (0, 0);
    clip.setProperty (ModelIds::launch, true, nullptr);
    // A new cell's hexagon starts from launch ...
    grid.clipList (0).removeChild (clip, nullptr);
    grid.clipList (0).addChild (clip, 0, nullptr);
    auto* cell = grid.matrix->getClipCell (0, 0);
    EXPECT_TRUE (cell->getToggleState());
    // ... and then follows the controller's request only.
    clip.setProperty (ModelIds::launchFromRemote, false, nullptr);
    clip.setProperty (ModelIds::launchFromRemote, true, nullptr);
    clip.setProperty (ModelIds::launchFromRemote, false, nullptr);
    EXPECT_FALSE (cell->getToggleState());
    clip.setProperty (ModelIds::launch, false, nullptr);
    EXPECT_FALSE (cell->getToggleState());

    EXPECT_FALSE (cell->showsPlayIcon());
    clip.setProperty (ModelIds::play, true, nullptr);
    EXPECT_TRUE (cell->showsPlayIcon());

    // The disc: orange while not launched, green while launched.
    const auto centre = juce::Point<int> (cell->getWidth() / 2, cell->getHeight() / 2 + 6);
    EXPECT_TRUE (near (EditorTest::render (*cell).getPixelAt (centre.x, centre.y), colourPalette::orange, 6));
    clip.setProperty (ModelIds::launch, true, nullptr);
    EXPECT_TRUE (near (EditorTest::render (*cell).getPixelAt (centre.x, centre.y), colourPalette::green, 6));
}

// The cell's look (all but the ring) comes from an image: every change of what it shows, and of
// the scale it is painted at, must reach the screen; a paint that changes nothing reuses it.
TEST (ClipHex, ItsLookImageFollowsLaunchTheRequestAndTheScale)
{
    LoopGrid grid;
    auto clip = grid.clip (0, 0);
    auto* cell = grid.matrix->getClipCell (0, 0);
    const int w = cell->getWidth(), h = cell->getHeight();
    const juce::Point<int> disc (w / 2, h / 2 + 6), hexagon (w / 2, h / 2 + 26);
    const auto renderAt = [&] (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        cell->paintEntireComponent (g, true);
        return image;
    };
    const auto pixel = [] (const juce::Image& image, juce::Point<int> p, float scale)
    { return image.getPixelAt (juce::roundToInt ((float) p.x * scale), juce::roundToInt ((float) p.y * scale)); };

    auto image = renderAt (1.0f);
    EXPECT_TRUE (near (pixel (image, disc, 1.0f), colourPalette::orange, 6));
    EXPECT_TRUE (near (pixel (image, hexagon, 1.0f), colourPalette::orange, 6));
    const int paints = cell->getLookPaintCount();
    renderAt (1.0f);
    EXPECT_EQ (cell->getLookPaintCount(), paints) << "an unchanged cell is drawn from its image";

    clip.setProperty (ModelIds::launchFromRemote, true, nullptr);
    image = renderAt (1.0f);
    EXPECT_TRUE (near (pixel (image, hexagon, 1.0f), colourPalette::green, 6));
    EXPECT_TRUE (near (pixel (image, disc, 1.0f), colourPalette::orange, 6));

    clip.setProperty (ModelIds::launch, true, nullptr);
    image = renderAt (1.0f);
    EXPECT_TRUE (near (pixel (image, disc, 1.0f), colourPalette::green, 6));

    clip.setProperty (ModelIds::launchFromRemote, false, nullptr);
    clip.setProperty (ModelIds::launch, false, nullptr);
    const int beforeScale = cell->getLookPaintCount();
    for (float scale : { 1.253f, 2.0f, 1.0f })
    {
        image = renderAt (scale);
        EXPECT_TRUE (near (pixel (image, disc, scale), colourPalette::orange, 6)) << scale;
        EXPECT_TRUE (near (pixel (image, hexagon, scale), colourPalette::orange, 6)) << scale;
        // The hexagon's edge lies where the cell's shape is at this scale, not where an image
        // made for another scale would put it.
        EXPECT_EQ (pixel (image, { 1, 1 }, scale).getAlpha(), 0) << scale;
    }
    EXPECT_EQ (cell->getLookPaintCount(), beforeScale + 3);
}

TEST (ClipHex, RingTurnsOnTheSharedTickOnlyWhileLaunched)
{
    LoopGrid grid ({ 2 });
    auto clip = grid.clip (0, 0);
    auto* cell = grid.matrix->getClipCell (0, 0);
    EXPECT_FALSE (grid.rings.isRunning());

    grid.playhead().setProperty (ModelIds::ticks, barTicks * 0.25, nullptr);
    clip.setProperty (ModelIds::launch, true, nullptr);
    EXPECT_TRUE (grid.rings.isRunning());
    EXPECT_TRUE (grid.chores.isTicking());

    // A quarter of the loop has run: the ring covers 12 to 3 o'clock.
    auto image = EditorTest::render (*cell);
    const auto quarter = onRing (*cell, 45.0f), half = onRing (*cell, 135.0f);
    EXPECT_TRUE (isRingGreen (image.getPixelAt (quarter.x, quarter.y))) << image.getPixelAt (quarter.x, quarter.y).toDisplayString (true);
    EXPECT_FALSE (isRingGreen (image.getPixelAt (half.x, half.y)));

    // A loop without length (a file may hold one) draws the disc without a ring.
    clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP).setProperty (ModelIds::endTicks, 0.0, nullptr);
    image = EditorTest::render (*cell);
    EXPECT_FALSE (isRingGreen (image.getPixelAt (quarter.x, quarter.y)));
    clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP).setProperty (ModelIds::endTicks, -5.0, nullptr);
    image = EditorTest::render (*cell);
    EXPECT_FALSE (isRingGreen (image.getPixelAt (quarter.x, quarter.y)));

    grid.chores.tick(); // no crash, no ring of a length of 0 or less
    clip.setProperty (ModelIds::launch, false, nullptr);
    EXPECT_FALSE (grid.rings.isRunning());
    EXPECT_FALSE (grid.chores.isTicking());

    // A launched cell that goes leaves the tick.
    clip.setProperty (ModelIds::launch, true, nullptr);
    grid.clipList (0).removeChild (clip, nullptr);
    EXPECT_FALSE (grid.rings.isRunning());
}

// A turn repaints only where the ring grew or shrank since it was last drawn or asked for. A
// screen that gets only those areas painted again shows, after every turn, what a whole paint
// shows: also when the playhead moved between a turn and its paint, wrapped round the loop or
// jumped back.
TEST (ClipHex, TurnsRepaintOnlyWhatChangedAndTheScreenShowsWhatAWholePaintShows)
{
    LoopGrid grid;
    auto clip = grid.clip (0, 0);
    auto* cell = grid.matrix->getClipCell (0, 0);
    auto* recorder = new EditorTest::RepaintRecorder();
    grid.matrix->setCachedComponentImage (recorder);
    grid.matrix->setVisible (true);
    const auto setFraction = [&] (double bars) { grid.playhead().setProperty (ModelIds::ticks, barTicks * bars, nullptr); };
    setFraction (0.1);
    clip.setProperty (ModelIds::launch, true, nullptr);
    auto screen = EditorTest::render (*grid.matrix);
    const auto paintScreen = [&]
    {
        for (const auto& area : recorder->areas)
            screen.clear (area);
        juce::Graphics g (screen);
        g.reduceClipRegion (recorder->areas);
        grid.matrix->paintEntireComponent (g, true);
        recorder->areas.clear();
    };
    const auto turn = [&]
    {
        recorder->areas.clear();
        grid.rings.tick();
    };

    // Where the playhead is at a turn, where at the paint that follows it, and where at the
    // next turn.
    struct Step
    {
        double atTurn, atPaint, atNextTurn;
    };
    const std::vector<Step> steps { { 0.12, 0.12, 0.14 }, { 0.2, 0.26, 0.3 }, { 0.5, 0.56, 0.3 },
                                    { 0.95, 1.03, 1.05 }, { 1.5, 1.5, 1.2 }, { 0.7, 0.68, 0.69 } };
    for (const auto& step : steps)
    {
        setFraction (step.atTurn);
        turn();
        EXPECT_TRUE ((ProgressRing::area (cell->getWidth(), cell->getHeight()) + cell->getPosition()).contains (recorder->areas.getBounds()));
        setFraction (step.atPaint);
        paintScreen();
        setFraction (step.atNextTurn);
        turn();
        paintScreen();
        const auto whole = EditorTest::render (*grid.matrix);
        int worst = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = screen.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            }
        EXPECT_LE (worst, 2) << step.atTurn << ", " << step.atPaint << ", " << step.atNextTurn;
    }

    // A small step repaints a small part of the ring's area.
    setFraction (1.31);
    turn();
    const auto small = recorder->areas.getBounds();
    EXPECT_LT (small.getWidth() * small.getHeight(), ProgressRing::area (cell->getWidth(), cell->getHeight()).getWidth() * 20);
    // A ring that stays repaints nothing.
    paintScreen();
    turn();
    EXPECT_TRUE (recorder->areas.isEmpty());
}

TEST (ClipHex, MenuChoicesSetQuantizationOrDeleteEachAsOneStep)
{
    LoopGrid grid;
    auto clip = grid.clip (0, 0);
    auto quantizer = clip.getChildWithName (ModelIds::QUANTIZER);
    quantizer.setProperty (ModelIds::quantization, 5, nullptr);

    for (const auto& item : ClipHex::quantizationItems)
    {
        grid.matrix->getClipCell (0, 0)->menuItemChosen (item.id);
        EXPECT_EQ ((int) quantizer[ModelIds::quantization], item.quantization) << item.text;
    }
    // Each choice is its own step.
    grid.undoManager.undo();
    EXPECT_EQ ((int) quantizer[ModelIds::quantization], 10);

    // A dismissed menu changes nothing but still closes the step before it.
    grid.matrix->getClipCell (0, 0)->menuItemChosen (14);
    grid.matrix->getClipCell (0, 0)->menuItemChosen (0);
    EXPECT_EQ ((int) quantizer[ModelIds::quantization], 9);
    quantizer.setProperty (ModelIds::quantization, 3, &grid.undoManager);
    grid.undoManager.undo();
    EXPECT_EQ ((int) quantizer[ModelIds::quantization], 9);

    // Delete removes the CLIP of a playing clip as it is, and deletes the cell that chose it.
    clip.setProperty (ModelIds::launch, true, nullptr);
    clip.setProperty (ModelIds::play, true, nullptr);
    grid.matrix->getClipCell (0, 0)->menuItemChosen (ClipHex::deleteItem);
    EXPECT_EQ (grid.clipList (0).getNumChildren(), 1);
    EXPECT_NE (grid.matrix->getClipCell (0, 0)->getNode(), clip);
    EXPECT_FALSE (grid.rings.isRunning());
    grid.undoManager.undo();
    EXPECT_EQ (grid.clipList (0).getChild (0), clip);
    EXPECT_TRUE ((bool) clip[ModelIds::play]);
    EXPECT_EQ (grid.matrix->getClipCell (0, 0)->getNode(), clip);
}

TEST (ClipHex, ClicksThroughTheWindow)
{
    TRELIN_REQUIRE_DISPLAY();
    LoopGrid grid;
    EditorTest::OnDesktop shown (*grid.matrix);
    auto clip = grid.clip (0, 0);
    auto* cell = grid.matrix->getClipCell (0, 0);

    // A left click launches without undo; a second stops.
    shown.input().click (grid.centreOf (*cell));
    EXPECT_TRUE ((bool) clip[ModelIds::launch]);
    EXPECT_FALSE (grid.undoManager.canUndo());
    shown.input().click (grid.centreOf (*cell));
    EXPECT_FALSE ((bool) clip[ModelIds::launch]);

    // A click in the box's corner, outside the hexagon, reaches no cell.
    shown.input().click (cell->getBounds().getTopLeft().toFloat() + juce::Point<float> (2.0f, 2.0f));
    EXPECT_FALSE ((bool) clip[ModelIds::launch]);

    // Both button flags: a launch, no menu.
    shown.input().click (grid.centreOf (*cell), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE ((bool) clip[ModelIds::launch]);
    EXPECT_FALSE (cell->isMenuOpen());
}

TEST (ClipHex, DeletedWhileItsMenuIsOpen)
{
    TRELIN_REQUIRE_DISPLAY();
    LoopGrid grid;
    EditorTest::OnDesktop shown (*grid.matrix);
    auto clip = grid.clip (0, 0);
    auto* cell = grid.matrix->getClipCell (0, 0);

    shown.input().click (grid.centreOf (*cell), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (cell->isMenuOpen());
    ASSERT_TRUE (menuIsOpen());

    // The controller's long press deletes the clip while the menu is open: the menu closes and
    // its late result reaches no cell.
    grid.undoManager.beginNewTransaction();
    grid.clipList (0).removeChild (clip, &grid.undoManager);
    EXPECT_FALSE (menuIsOpen());
    TestSupport::pump (100);
    EXPECT_EQ (grid.clipList (0).getNumChildren(), 1);
    EXPECT_EQ (grid.undoManager.getNumActionsInCurrentTransaction(), 1);
}

TEST (TrackHex, CaptionArmAndDelete)
{
    LoopGrid grid ({ 2 });
    auto track = grid.track (0);
    auto* cell = grid.matrix->getTrackCell (0);

    EXPECT_EQ (cell->getCaption().getFirstLine().getText(), "Trelin"); // the plugin name, wrapped
    track.setProperty (ModelIds::presetName, "Bass", nullptr);
    EXPECT_EQ (cell->getCaption().getFirstLine().getText(), "Bass");
    EXPECT_TRUE (cell->getToggleState()); // new tracks come armed
    track.setProperty (ModelIds::arm, false, nullptr);
    EXPECT_FALSE (cell->getToggleState());

    // Delete: the clips are stopped without undo, then the track goes as one step.
    for (int c = 0; c < 2; ++c)
        for (const auto* flag : { &ModelIds::launch, &ModelIds::launchFromRemote, &ModelIds::play })
            grid.clip (0, c).setProperty (*flag, true, nullptr);
    cell->menuItemChosen (TrackHex::deleteItem);
    EXPECT_EQ (grid.trackList().getNumChildren(), 0);
    EXPECT_EQ (grid.matrix->getNumTrackCells(), 0);
    EXPECT_FALSE (grid.rings.isRunning());
    grid.undoManager.undo();
    ASSERT_EQ (grid.trackList().getNumChildren(), 1);
    for (int c = 0; c < 2; ++c)
        for (const auto* flag : { &ModelIds::launch, &ModelIds::launchFromRemote, &ModelIds::play })
            EXPECT_FALSE ((bool) grid.clip (0, c)[*flag]);
    EXPECT_EQ (grid.matrix->getNumTrackCells(), 1);

    // Without a plugin the editor and preset items do nothing.
    auto* restored = grid.matrix->getTrackCell (0);
    EXPECT_EQ (restored->getPluginWindow(), nullptr);
    restored->menuItemChosen (TrackHex::showPluginEditorItem);
    EXPECT_FALSE (restored->writePluginPreset (TestSupport::temporaryHome().getChildFile ("x.tlnpreset")).wasOk());
    EXPECT_FALSE (TestSupport::temporaryHome().getChildFile ("x.tlnpreset").exists());
}

TEST (TrackHex, ArmsThroughTheWindowAsOneStepAndSurvivesItsMenu)
{
    TRELIN_REQUIRE_DISPLAY();
    LoopGrid grid ({ 0, 0 });
    EditorTest::OnDesktop shown (*grid.matrix);
    auto track = grid.track (1);
    track.setProperty (ModelIds::arm, false, nullptr);

    shown.input().click (grid.centreOf (*grid.matrix->getTrackCell (1)));
    EXPECT_TRUE ((bool) track[ModelIds::arm]);
    grid.undoManager.undo();
    EXPECT_FALSE ((bool) track[ModelIds::arm]);

    // Undo takes the track away while its cell's menu is open.
    grid.undoManager.beginNewTransaction();
    grid.trackList().appendChild (ModelDefaults::createTrack ("Trelin Test Synth", "VST3"), &grid.undoManager);
    auto* cell = grid.matrix->getTrackCell (2);
    shown.input().click (grid.centreOf (*cell), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (cell->isMenuOpen());
    grid.undoManager.undo();
    EXPECT_EQ (grid.matrix->getNumTrackCells(), 2);
    EXPECT_FALSE (menuIsOpen());
    TestSupport::pump (100);
    EXPECT_EQ (grid.trackList().getNumChildren(), 2);
}
