// SPDX-License-Identifier: GPL-3.0-or-later
// Hours of blocks through the playhead and the metronome in the root chain's order, checked
// against exact integer arithmetic of the samples played: window edges, every MIDI clock in
// its block at its sample, every click in the block whose window holds its grid point, and
// the launch tick of every grid asked for after every block.
#include "EngineTestSupport.h"

#include "engine/Metronome.h"
#include "engine/Playhead.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Wide = __int128;
using Click = Metronome::Click;

// A position of `samples` samples is samples x bpm x 64 / (denominator x rate) ticks exactly
// (960 ticks a quarter note, bpm beats of 4 / denominator quarters a minute).
struct Exact
{
    std::int64_t bpm, denominator, rate;

    Wide numerator (std::int64_t samples) const { return (Wide) samples * bpm * 64; }
    Wide divisor() const { return (Wide) denominator * rate; }

    // The first multiple of `grid` ticks at or after the position.
    Wide gridAtOrAfter (std::int64_t samples, std::int64_t grid) const
    {
        const auto step = (Wide) grid * divisor();
        return (numerator (samples) + step - 1) / step * grid;
    }

    // Whether a whole tick lies before the position.
    bool isBefore (Wide tick, std::int64_t samples) const { return tick * divisor() < numerator (samples); }

    // A double stands for the position when it has the same whole part and is whole exactly
    // when the position is.
    ::testing::AssertionResult same (double ticks, std::int64_t samples) const
    {
        const auto n = numerator (samples);
        const auto whole = n / divisor();
        const bool isWhole = n % divisor() == 0;
        if (std::floor (ticks) == (double) whole && (ticks == (double) whole) == isWhole)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "ticks " << std::to_string (ticks) << " for sample " << samples << ", exactly "
                                             << (double) whole << (isWhole ? "" : " and a fraction");
    }
};

struct Case
{
    const char* label;
    double rate;
    int bpm, numerator, denominator;
    std::vector<int> sizes; // block sizes, taken in turn
    double hours;
    // Whether window ends fall on bar lines: a launch asked for there takes effect there.
    bool endsOnBars;
};

struct Chain
{
    explicit Chain (const Case& c)
    {
        playheadTree.setProperty (ModelIds::bpm, c.bpm, nullptr);
        auto sig = playheadTree.getChildWithName (ModelIds::TIME_SIG);
        sig.setProperty (ModelIds::numerator, c.numerator, nullptr);
        sig.setProperty (ModelIds::denominator, c.denominator, nullptr);
        metronomeTree.setProperty (ModelIds::play, true, nullptr);
        playhead.prepareToPlay (c.rate, 4096);
        playheadTree.setProperty (ModelIds::play, true, nullptr);
    }

    juce::ValueTree playheadTree { ModelDefaults::createPlayhead() };
    juce::ValueTree metronomeTree { ModelDefaults::createMetronome() };
    juce::AudioDeviceManager deviceManager; // no device: the sound player never runs by itself
    Playhead playhead { playheadTree, nullptr, nullptr };
    Metronome metronome { metronomeTree, playhead, deviceManager };
};
} // namespace

TEST (Positions, ClocksClicksAndLaunchTicksStayExactOverHoursOfBlocks)
{
    const Case cases[] = {
        { "48 kHz, 120 bpm, 4/4, blocks of 20 ticks", 48000.0, 120, 4, 4, { 500 }, 2.0, true },
        { "44.1 kHz, 120 bpm, 4/4, blocks of 19.2 ticks", 44100.0, 120, 4, 4, { 441 }, 1.0, true },
        { "44.1 kHz, 97 bpm, 7/8", 44100.0, 97, 7, 8, { 512 }, 1.0, false },
        { "96 kHz, 133 bpm, 5/16, changing block sizes", 96000.0, 133, 5, 16, { 64, 441, 512, 33, 1024, 1 }, 0.5, false },
        { "48 kHz, 300 bpm, 4/1, large blocks", 48000.0, 300, 4, 1, { 4096 }, 3.0, false },
        { "22.05 kHz, 1 bpm, 3/2", 22050.0, 1, 3, 2, { 127 }, 0.25, false },
        { "192 kHz, 71 bpm, 6/8", 192000.0, 71, 6, 8, { 2000 }, 1.0, false },
        { "32 kHz, 60 bpm, 4/4, two sizes", 32000.0, 60, 4, 4, { 735, 1000 }, 1.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Chain chain (c);
        auto& playhead = chain.playhead;
        const auto& timeSig = playhead.getTimeSig();
        const Exact exact { c.bpm, c.denominator, (std::int64_t) c.rate };

        std::int64_t grids[12] = {};
        for (int g = 1; g <= 11; ++g)
            grids[g] = (std::int64_t) MusicalTime::gridLengthTicks (g, timeSig);
        const auto bar = grids[4], beat = grids[5];

        const auto totalSamples = (std::int64_t) (c.hours * 3600.0 * c.rate);
        juce::AudioBuffer<float> audio (0, 4096);
        juce::MidiBuffer midi;

        std::int64_t clockFrom = 0; // the clock count's samples since the start
        std::int64_t rendered = 0;  // the samples of the windows rendered so far
        std::int64_t clocks = 0, expectedClocks = 0, launchesOnBars = 0;
        std::int64_t failures = 0;
        size_t nextSize = 0;

        for (std::int64_t block = 0; clockFrom < totalSamples && failures < 5; ++block)
        {
            const auto n = c.sizes[nextSize];
            nextSize = (nextSize + 1) % c.sizes.size();
            audio.setSize (0, n, false, false, true);
            midi.clear();

            // The window this block renders: its own length, from where the last one ended;
            // the block that starts the transport renders nothing.
            playhead.beginBlock (n);
            const auto windowFrom = rendered, windowTo = block == 0 ? rendered : rendered + n;
            if (! exact.same (playhead.getWindowStart(), windowFrom) || ! exact.same (playhead.getWindowEnd(), windowTo))
            {
                ++failures;
                ADD_FAILURE() << "block " << block << ": window [" << exact.same (playhead.getWindowStart(), windowFrom).message()
                              << ", " << exact.same (playhead.getWindowEnd(), windowTo).message() << ")";
            }

            chain.metronome.processBlock (audio, midi);
            const auto click = chain.metronome.getClickSource().takePending();
            auto expectedClick = Click::none;
            if (windowTo > windowFrom)
            {
                if (exact.isBefore (exact.gridAtOrAfter (windowFrom, bar), windowTo))
                    expectedClick = Click::bar;
                else if (exact.isBefore (exact.gridAtOrAfter (windowFrom, beat), windowTo))
                    expectedClick = Click::beat;
            }
            if (click != expectedClick)
            {
                ++failures;
                ADD_FAILURE() << "block " << block << ": click " << (int) click << ", expected " << (int) expectedClick;
            }

            playhead.processBlock (audio, midi);

            // Every multiple of 40 ticks in (count before, count after], at the sample it falls
            // on, counted from the block's start.
            std::vector<std::int64_t> expected;
            const auto clockStep = (Wide) 40 * exact.divisor();
            for (Wide m = (exact.numerator (clockFrom) / clockStep + 1) * clockStep; m <= exact.numerator (clockFrom + n); m += clockStep)
            {
                const auto into = m - exact.numerator (clockFrom);
                const auto perSample = (Wide) c.bpm * 64;
                expected.push_back ((std::int64_t) ((2 * into + perSample) / (2 * perSample)));
            }
            std::vector<std::int64_t> sent;
            for (const auto metadata : midi)
                if (metadata.getMessage().isMidiClock())
                    sent.push_back (metadata.samplePosition);
            clocks += (std::int64_t) sent.size();
            expectedClocks += (std::int64_t) expected.size();
            if (sent != expected)
            {
                ++failures;
                ADD_FAILURE() << "block " << block << " of " << n << " samples: " << sent.size() << " clocks, expected "
                              << expected.size() << (sent.size() == expected.size() ? " (other samples)" : "");
            }

            clockFrom += n;
            rendered = windowTo;

            // Launches asked for now: the first grid point at or after the window end, which
            // lies where the next window starts plus this block's length.
            const auto end = rendered + n;
            if (! exact.same (playhead.getWindowEnd(), end))
            {
                ++failures;
                ADD_FAILURE() << "block " << block << ": window end " << exact.same (playhead.getWindowEnd(), end).message();
            }
            for (int g = 1; g <= 11; ++g)
            {
                const auto tick = MusicalTime::quantiseUp (g, playhead.getWindowEnd(), timeSig, 100);
                const auto want = exact.gridAtOrAfter (end, grids[g]);
                if (tick != (double) want)
                {
                    ++failures;
                    ADD_FAILURE() << "block " << block << ", grid " << g << ": launch at " << std::to_string (tick) << ", exactly "
                                  << (double) want;
                    break;
                }
            }
            if (exact.numerator (end) % ((Wide) bar * exact.divisor()) == 0)
                ++launchesOnBars;
        }

        EXPECT_EQ (failures, 0);
        EXPECT_EQ (clocks, expectedClocks);
        // None lost, none doubled, no drift: the count is the whole run's.
        EXPECT_EQ (expectedClocks, (std::int64_t) (exact.numerator (clockFrom) / ((Wide) 40 * exact.divisor())));
        if (c.endsOnBars)
            EXPECT_GT (launchesOnBars, 0);
    }
}

// Launches and stops of a clip, by hand and through a scene, asked for on grid points and
// between them over a long run: each takes effect on the first grid point at or after the
// window end of the moment (a scene starts there), a clip launched on a bar line, by hand or by
// its scene, strikes the note on its first tick there, and a stopped clip strikes nothing at
// its stop.
TEST (Positions, LaunchesOnAndBetweenGridPointsStrikeTheFirstNoteOnTheirGridPoint)
{
    using namespace EngineTest;
    struct Size
    {
        double rate;
        int samples;
    };
    const Size sizes[] = { { 48000.0, 500 }, { 44100.0, 441 }, { 44100.0, 512 }, { 96000.0, 127 } };
    const int grids[] = { 1, 4, 8, 11 };

    for (const auto& size : sizes)
        for (const auto grid : grids)
            for (const bool byScene : { false, true })
            {
                SCOPED_TRACE (testing::Message() << size.rate << " Hz, " << size.samples << " samples, grid " << grid
                                                 << (byScene ? ", scene" : ", clip"));
                juce::MidiMessageSequence notes;
                notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
                notes.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
                auto root = makeRoot ({ probeTrack() });
                auto clips = root.getChildWithName (ModelIds::TRACK_LIST).getChild (0).getChildWithName (ModelIds::CLIP_LIST);
                clips.appendChild (ModelDefaults::createClip (ModelDefaults::createMidiMessageLoop (notes, 3840.0, 0.0),
                                                              ModelDefaults::createTimeSig(), 0),
                                   nullptr);
                auto clip = clips.getChild (0);
                clip.getChildWithName (ModelIds::CLIP_SNAP_LIST).getChild (0).setProperty (ModelIds::launch, true, nullptr);
                auto scenes = root.getChildWithName (ModelIds::SCENE_LIST);
                scenes.appendChild (ModelDefaults::createScene(), nullptr);
                // A new scene captures what plays when it is built, which would clear the entry
                // above: it keeps the entry instead.
                scenes.getChild (0).setProperty (ModelIds::snap, false, nullptr);
                auto launched = byScene ? scenes.getChild (0) : clip;
                launched.setProperty (ModelIds::launchQuantization, grid, nullptr);

                Project project (root);
                project.prepare (size.rate, size.samples);
                auto* probe = probeOf (project.trackTree (0));
                ASSERT_NE (probe, nullptr);
                const Exact exact { 120, 4, (std::int64_t) size.rate };
                const auto gridLength = (std::int64_t) MusicalTime::gridLengthTicks (grid, project.playhead.getTimeSig());

                juce::AudioBuffer<float> audio (2, size.samples);
                juce::MidiBuffer midi;
                std::vector<std::int64_t> blockStarts; // each block's first sample, as rendered
                std::int64_t rendered = 0;
                auto block = [&] (bool renders) {
                    audio.clear();
                    midi.clear();
                    project.playhead.beginBlock (size.samples);
                    project.sceneList.processBlock (audio, midi);
                    project.trackList.processBlock (audio, midi);
                    project.playhead.processBlock (audio, midi);
                    blockStarts.push_back (rendered);
                    if (renders)
                        rendered += size.samples;
                };

                root.getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::play, true, nullptr);
                block (false);

                // Requests alternate between launch and stop, each once its last one has taken
                // effect, from a window end on a grid point when the sizes allow it.
                std::vector<std::pair<std::int64_t, bool>> expected; // grid tick, launch
                std::int64_t onGrid = 0;
                bool shouldLaunch = true;
                const bool landsOnGrids = size.samples == 500 || size.samples == 441;
                // Long enough for several requests on the coarsest grid, eight bars of 2 seconds.
                const auto runEnd = (std::int64_t) (size.rate * (grid == 1 ? 90.0 : 30.0));
                while (rendered < runEnd)
                {
                    const auto end = rendered + size.samples; // the window end the launcher reads
                    const bool pending = ! expected.empty() && exact.isBefore (expected.back().first, rendered) == false;
                    const bool endOnGrid = exact.numerator (end) % ((Wide) gridLength * exact.divisor()) == 0;
                    // Where window ends meet the grid, every other request waits for one that does.
                    const bool between = blockStarts.size() % 97 == 0 && (! landsOnGrids || expected.size() % 2 == 1);
                    if (! pending && (endOnGrid || between))
                    {
                        // The scene's last launch started it on its grid point.
                        if (byScene && ! expected.empty() && expected.back().second)
                            EXPECT_EQ (project.sceneList.getScene (0)->getStartTicks(), (double) expected.back().first);
                        onGrid += endOnGrid ? 1 : 0;
                        expected.push_back ({ (std::int64_t) exact.gridAtOrAfter (end, gridLength), shouldLaunch });
                        launched.setProperty (ModelIds::launch, shouldLaunch, nullptr);
                        shouldLaunch = ! shouldLaunch;
                    }
                    block (true);
                }
                ASSERT_EQ (probe->blocks.size(), blockStarts.size());
                ASSERT_GE (expected.size(), 3u);

                // Note-ons of key 60 by their sample since the start.
                std::vector<std::int64_t> strikes;
                for (size_t b = 0; b < probe->blocks.size(); ++b)
                    for (const auto& received : probe->blocks[b])
                        if (received.message.isNoteOn() && received.message.getNoteNumber() == 60)
                            strikes.push_back (blockStarts[b] + received.samplePosition);

                for (const auto& [tick, isLaunch] : expected)
                {
                    if (exact.isBefore (tick, rendered) == false)
                        continue; // not reached in the run
                    // The nearest sample of the grid point.
                    const auto at = (std::int64_t) (((Wide) 2 * tick * exact.divisor() + exact.numerator (1)) / (2 * exact.numerator (1)));
                    // A clip joins the loop grid already running: its first tick falls on bar lines.
                    const auto struck = (int) std::count (strikes.begin(), strikes.end(), at);
                    EXPECT_EQ (struck, isLaunch && tick % 3840 == 0 ? 1 : 0) << (isLaunch ? "launch" : "stop") << " at tick " << tick << ", sample " << at;
                }
                if (landsOnGrids)
                    EXPECT_GT (onGrid, 0);
                if (testing::Test::HasFailure())
                    return;
            }
}
