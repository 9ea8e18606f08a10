// SPDX-License-Identifier: GPL-3.0-or-later
// Tracks processed block by block through the track list: live-input gate, exclusive arming,
// the control messages sent into the plugin, gain, pan, plugin swaps and the note layout.
#include "EngineTestSupport.h"

#include "model/AudioPropertyWrapper.h"

#include <cmath>

using namespace EngineTest;

namespace
{
// The bytes of a message, for comparing messages in failure output.
std::vector<int> bytesOf (const juce::MidiMessage& m)
{
    // Each byte is widened to an int, so a mismatch in failure output shows numeric values rather
    // than characters.
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

// Only the message bytes are kept and sample positions are dropped, so comparing these vectors
// checks the content and order of what a probe received.
std::vector<std::vector<int>> bytesOf (const std::vector<ProbePlugin::Received>& received)
{
    std::vector<std::vector<int>> result;
    for (const auto& r : received)
        result.push_back (bytesOf (r.message));
    return result;
}

// Each triple is {channel, controller, value}, passed straight to controllerEvent, so an expected
// list can be written as plain numbers.
std::vector<std::vector<int>> controllerMessages (std::initializer_list<std::array<int, 3>> messages)
{
    std::vector<std::vector<int>> result;
    for (const auto& m : messages)
        result.push_back (bytesOf (juce::MidiMessage::controllerEvent (m[0], m[1], m[2])));
    return result;
}

// The expected first-block messages are RPN 0 (pitch-bend sensitivity) set to 1 in 7-bit form on
// channels 2 to 16, each channel's messages in generator order. Channel 1 is left out.
std::vector<std::vector<int>> rpnMessages()
{
    std::vector<std::vector<int>> result;
    for (int channel = 2; channel <= 16; ++channel)
        for (const auto metadata : juce::MidiRPNGenerator::generate (channel, 0, 1, false, false))
            result.push_back (bytesOf (metadata.getMessage()));
    return result;
}

// The expected panic output is, for each channel 1 to 16 in turn, controller 120 then controller
// 123, both with value 0. That makes 16 × 2 = 32 messages, channel by channel.
std::vector<std::vector<int>> panicMessages()
{
    std::vector<std::vector<int>> result;
    for (int channel = 1; channel <= 16; ++channel)
        for (int controller : { 120, 123 })
            result.push_back (bytesOf (juce::MidiMessage::controllerEvent (channel, controller, 0)));
    return result;
}

// Renders until the smoothers have settled and returns the last block.
juce::AudioBuffer<float> settle (Project& project)
{
    // Ten blocks are thrown away before the eleventh is returned. With 512-sample blocks that is
    // 5632 samples, longer than the 1440-sample gain ramp and the 2400-sample pan ramp measured
    // below.
    for (int i = 0; i < 10; ++i)
        project.render();
    return project.render();
}

// A project whose loaded plugins have had their first block (with its RPN messages) already.
struct PreparedProject : Project
{
    // The constructor prepares the project and then renders one empty block. That block carries
    // each loaded plugin's RPN messages, so later lastBlock() checks see only what the test itself
    // sends.
    explicit PreparedProject (juce::ValueTree rootTree, bool withFixtures = false)
        : Project (rootTree, withFixtures)
    {
        prepare();
        render();
    }
};
} // namespace

TEST (Track, OnlyTheArmedTrackHearsTheLiveInput)
{
    // A new track comes armed and disarms the others: the second one is armed.
    PreparedProject project (makeRoot ({ probeTrack ("Probe A"), probeTrack ("Probe B") }));
    // The arm flags reach the tree only when the wrapper flushes, so the tree is checked after an
    // explicit flush.
    AudioPropertyWrapperFlusher::flushNow();
    ASSERT_FALSE (project.trackTree (0)[ModelIds::arm]);
    ASSERT_TRUE (project.trackTree (1)[ModelIds::arm]);

    const auto noteOn = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    // The note is placed at sample 7 of the block, so the check on samplePosition shows the offset
    // is kept on the way into the plugin.
    project.render (single (noteOn, 7));

    EXPECT_TRUE (probeOf (project.trackTree (0))->lastBlock().empty());
    const auto& heard = probeOf (project.trackTree (1))->lastBlock();
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (bytesOf (heard[0].message), bytesOf (noteOn));
    EXPECT_EQ (heard[0].samplePosition, 7);
    // lastMidiOut collects what the project sends out. Live input played into the armed track must
    // not appear there.
    EXPECT_TRUE (project.lastMidiOut.isEmpty()) << "incoming notes must not be passed on";
}

TEST (Track, PluginAsksThePlayheadForItsPosition)
{
    PreparedProject project (makeRoot ({ probeTrack() }));
    // The probe records the playhead it was handed during processing. It must be the project's own
    // playhead object, not a copy or null.
    EXPECT_EQ (probeOf (project.trackTree (0))->playHeadSeen, &project.playhead);
}

TEST (Track, ProjectWithSeveralArmedTracksKeepsTheLastArmed)
{
    Project project (makeRoot ({ probeTrack(), probeTrack(), probeTrack() }));
    AudioPropertyWrapperFlusher::flushNow();

    EXPECT_FALSE (project.trackTree (0)[ModelIds::arm]);
    EXPECT_FALSE (project.trackTree (1)[ModelIds::arm]);
    EXPECT_TRUE (project.trackTree (2)[ModelIds::arm]);
    // Of three tracks loaded armed together, only the last keeps arm, and the track list's armed
    // pointer agrees with the tree.
    EXPECT_EQ (project.trackList.getArmedTrack(), &project.track (2));
}

TEST (Track, ArmingAnotherTrackReleasesTheNotesHeldOnTheFormerOne)
{
    PreparedProject project (makeRoot ({ probeTrack ("Probe A") }));
    auto* first = probeOf (project.trackTree (0));

    // After these three blocks only note 64 on channel 3 is still held, because 60 was released.
    // That makes the expected note-off below a single message.
    project.render (single (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100)));
    project.render (single (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100)));
    project.render (single (juce::MidiMessage::noteOff (3, 60)));

    // Appending a track arms it, and that disarms the first track.
    project.trackListTree().appendChild (probeTrack ("Probe B"), nullptr);
    EXPECT_FALSE (project.track (0).isArmed()) << "the mirror changes at once";

    // This note goes to the newly armed track. The former track's block must hold only the owed
    // note-off, which has velocity 0 on channel 3.
    project.render (single (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100)));
    // The former track gets the note-off of its one held note, and not the new note.
    EXPECT_EQ (bytesOf (first->lastBlock()), std::vector<std::vector<int>> { bytesOf (juce::MidiMessage::noteOff (3, 64, (juce::uint8) 0)) });

    project.render();
    // Once sent, the note-off is removed from the track's record, so the next empty block gives
    // the former track nothing.
    EXPECT_TRUE (first->lastBlock().empty()) << "a flush sends each note-off once";

    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_FALSE (project.trackTree (0)[ModelIds::arm]);
    EXPECT_TRUE (project.trackTree (1)[ModelIds::arm]);
}

TEST (Track, DisarmingTheArmedTrackReleasesItsHeldNotesInTheNextBlock)
{
    PreparedProject project (makeRoot ({ probeTrack() }));
    auto* probe = probeOf (project.trackTree (0));

    juce::MidiBuffer chord;
    chord.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Key 60 is struck twice yet counts as one held note. Key 67 on channel 2 is started and then
    // ended by a velocity-0 note-on, so exactly one note-off is owed.
    chord.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 1); // the same note twice
    chord.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 100), 2);
    chord.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 0), 3); // velocity 0: a note-off
    project.render (chord);

    // Disarming takes effect in the next block. The note-on 72 sent in that block is not passed
    // through and not recorded, so only the note-off for 60 arrives.
    project.trackTree (0).setProperty (ModelIds::arm, false, nullptr);
    project.render (single (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100)));

    // The key struck twice is owed one note-off, which ends it.
    const auto noteOff = bytesOf (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0));
    EXPECT_EQ (bytesOf (probe->lastBlock()), (std::vector<std::vector<int>> { noteOff }));
}

// Two sources play one key: both strike it and one note-off ends it. The track owes the key
// nothing afterwards, however often that happens, so its record of held notes never grows.
TEST (Track, AKeyStruckAgainWhileItSoundsIsRecordedOnce)
{
    PreparedProject project (makeRoot ({ probeTrack() }));
    auto* probe = probeOf (project.trackTree (0));

    // Three hundred rounds of a double strike followed by one note-off. If each strike added a
    // record, notes would be left owed and the block after disarming would not be empty.
    for (int i = 0; i < 300; ++i)
    {
        juce::MidiBuffer both;
        both.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        both.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 7);
        project.render (both);
        project.render (single (juce::MidiMessage::noteOff (1, 60)));
    }

    project.trackTree (0).setProperty (ModelIds::arm, false, nullptr);
    project.render();
    EXPECT_TRUE (probe->lastBlock().empty()) << "a released key was still owed a note-off";
}

TEST (Track, LoadedPluginGetsThePitchBendRangeOnChannelsTwoToSixteenInItsFirstBlock)
{
    // A plain Project is used here, not PreparedProject, so the first render below is the plugin's
    // first block and carries the RPN messages.
    Project project (makeRoot ({ probeTrack() }));
    project.prepare();
    auto* probe = probeOf (project.trackTree (0));
    ASSERT_NE (probe, nullptr);

    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    project.render (single (note));

    // The live note comes first; the controller messages follow at the same position.
    auto expected = rpnMessages();
    // 15 channels × 3 controller messages (101, 100, 6) for a 7-bit RPN = 45.
    ASSERT_EQ (expected.size(), 45u);
    // The live note is expected ahead of all controller messages, even though everything sits at
    // sample 0.
    expected.insert (expected.begin(), bytesOf (note));
    EXPECT_EQ (bytesOf (probe->lastBlock()), expected);
    for (const auto& received : probe->lastBlock())
    {
        EXPECT_EQ (received.samplePosition, 0);
        // The pitch-bend range is never sent on channel 1.
        if (received.message.isController())
            EXPECT_NE (received.message.getChannel(), 1);
    }

    project.render();
    EXPECT_TRUE (probe->lastBlock().empty()) << "the messages are sent once per load";
}

TEST (Track, PanicSendsAllSoundOffAndAllNotesOffOnEveryChannelAndClearsTheFlag)
{
    struct Case
    {
        const char* label;
        bool fromTrackList; // TRACK_LIST panic reaches every track
    };

    for (const auto& c : { Case { "track", false }, Case { "track list", true } })
    {
        SCOPED_TRACE (c.label);
        PreparedProject project (makeRoot ({ probeTrack(), probeTrack() }));

        // The flag is set either on the track list, which should reach both tracks, or on track 0
        // alone, which should reach only that track.
        auto flagNode = c.fromTrackList ? project.trackListTree() : project.trackTree (0);
        flagNode.setProperty (ModelIds::panic, true, nullptr);
        // The flag is cleared in the tree during setProperty itself, before any block is rendered,
        // so it can be set again to trigger another panic.
        EXPECT_FALSE (flagNode[ModelIds::panic]) << "written back at once";

        // The panic messages go out in the next block, all 32 in the order built by
        // panicMessages().
        project.render();
        EXPECT_EQ (bytesOf (probeOf (project.trackTree (0))->lastBlock()), panicMessages());
        const auto& other = probeOf (project.trackTree (1))->lastBlock();
        if (c.fromTrackList)
            EXPECT_EQ (bytesOf (other), panicMessages());
        else
            EXPECT_TRUE (other.empty());

        // A panic is sent once; the following block is empty again.
        project.render();
        EXPECT_TRUE (probeOf (project.trackTree (0))->lastBlock().empty());
    }
}

TEST (Track, GainFollowsTheDecibelLawWithSilenceAtMinusSixty)
{
    struct Case
    {
        double decibels;
        float factor;
    };

    // Each factor is 10^(dB/20). For example, -6 dB gives 10^-0.3 ≈ 0.501 and +6 dB gives ≈ 1.995.
    // At -60 dB and below the output is exactly zero rather than 10^-3.
    const Case cases[] = {
        { 0.0, 1.0f },
        { -6.0, std::pow (10.0f, -0.3f) },
        { -59.9, std::pow (10.0f, -2.995f) },
        { -60.0, 0.0f },
        { -200.0, 0.0f },
        { 6.0, std::pow (10.0f, 0.3f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decibels);
        // Set while the block runs ramps there; set before the device starts, it applies at once.
        for (bool beforePrepare : { true, false })
        {
            Project project (makeRoot ({ probeTrack() }));
            if (beforePrepare)
                project.trackTree (0).setProperty (ModelIds::gain, c.decibels, nullptr);
            project.prepare();
            if (! beforePrepare)
                project.trackTree (0).setProperty (ModelIds::gain, c.decibels, nullptr);

            const auto first = project.render();
            const auto expected = probeLevel * c.factor;
            // Only when the gain was set before prepare is the first sample already at the target,
            // because there was no earlier level to ramp from.
            if (beforePrepare)
                EXPECT_NEAR (first.getSample (0, 0), expected, expected * 1.0e-5f);

            const auto settled = settle (project);
            for (int channel : { 0, 1 })
                EXPECT_NEAR (settled.getSample (channel, blockSize - 1), expected, expected * 1.0e-5f);
            // Silence must be exact zeros, not just a tiny level.
            if (c.factor == 0.0f)
                EXPECT_EQ (settled.getMagnitude (0, blockSize), 0.0f);
        }
    }
}

TEST (Track, GainChangeRampsOverThirtyMilliseconds)
{
    Project project (makeRoot ({ probeTrack() }));
    project.prepare();
    project.render();

    project.trackTree (0).setProperty (ModelIds::gain, -100.0, nullptr);
    // The buffer starts with zero samples and grows one block at a time. Passing true to setSize
    // keeps what was already copied.
    juce::AudioBuffer<float> output (2, 0);
    for (int i = 0; i < 4; ++i) // 2048 samples: the ramp is floor(48000 * 0.03) = 1440 long
    {
        const auto block = project.render();
        output.setSize (2, output.getNumSamples() + blockSize, true);
        output.copyFrom (0, output.getNumSamples() - blockSize, block, 0, 0, blockSize);
    }

    // The ramp starts from unity, so the very first sample is still at full level.
    EXPECT_NEAR (output.getSample (0, 0), probeLevel, 0.001f);
    // A linear ramp from 1 to 0 over 1440 samples is halfway at about sample 719, since 1 −
    // 720/1440 = 0.5. This shows the ramp is linear in gain, not in decibels.
    EXPECT_NEAR (output.getSample (0, 719), probeLevel * 0.5f, 0.001f);
    EXPECT_GT (output.getSample (0, 1438), 0.0f);
    // Sample 1440 is the first one past the ramp and already holds the -100 dB target, which
    // counts as silence.
    EXPECT_EQ (output.getSample (0, 1440), 0.0f);
}

TEST (Track, PanUsesTheBalancedRuleClampedToTheRange)
{
    struct Case
    {
        double pan;
        float left;
        float right;
    };

    // Under the balanced rule, left = min(1, 1 − pan) and right = min(1, 1 + pan). For example,
    // 0.5 gives left 0.5 and right 1. Values beyond ±1 act as ±1.
    const Case cases[] = {
        { 0.0, 1.0f, 1.0f },
        { -1.0, 1.0f, 0.0f },
        { 1.0, 0.0f, 1.0f },
        { 0.5, 0.5f, 1.0f },
        { -0.5, 1.0f, 0.5f },
        { 3.0, 0.0f, 1.0f },
        { -3.0, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pan);
        Project project (makeRoot ({ probeTrack() }));
        project.prepare();
        // The pan is set after prepare, so it ramps; settle waits until the ramp is over.
        project.trackTree (0).setProperty (ModelIds::pan, c.pan, nullptr);

        const auto settled = settle (project);
        EXPECT_NEAR (settled.getSample (0, blockSize - 1), probeLevel * c.left, 1.0e-6f);
        EXPECT_NEAR (settled.getSample (1, blockSize - 1), probeLevel * c.right, 1.0e-6f);
    }
}

TEST (Track, ReturnsToUnityGainAndTheCentreAlongTheWholeRamp)
{
    // At unity and centre a track leaves its output alone; on the way back there it must still
    // ramp all the way.
    const struct
    {
        juce::Identifier property;
        double away;
        int rampSamples;
    } cases[] = { { ModelIds::gain, -20.0, 1440 }, { ModelIds::pan, 1.0, 2400 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property.toString());
        Project project (makeRoot ({ probeTrack() }));
        project.prepare();
        project.trackTree (0).setProperty (c.property, c.away, nullptr);
        settle (project);

        project.trackTree (0).setProperty (c.property, 0.0, nullptr);
        std::vector<float> left;
        // The test collects the whole ramp plus two more blocks of the steady level.
        while ((int) left.size() < c.rampSamples + 2 * blockSize)
        {
            const auto block = project.render();
            for (int i = 0; i < block.getNumSamples(); ++i)
                left.push_back (block.getSample (0, i));
        }

        // At the start of the return the level is still far from the target. -20 dB gives 0.1 of
        // the level, and pan 1.0 silences the left channel.
        EXPECT_LT (left[0], probeLevel * 0.5f);
        // The left channel must rise monotonically for the length of the ramp.
        for (size_t i = 1; i < (size_t) c.rampSamples; ++i)
            ASSERT_GE (left[i], left[i - 1]) << "sample " << i;
        // Halfway through, the level is still clearly below unity. This proves the track ramps
        // instead of switching straight to bypass when unity or centre is requested.
        EXPECT_LT (left[(size_t) c.rampSamples / 2], probeLevel * 0.99f);
        // After the ramp the output must equal the probe level exactly, bit for bit.
        for (size_t i = (size_t) c.rampSamples; i < left.size(); ++i)
            ASSERT_EQ (left[i], probeLevel) << "sample " << i;
    }
}

TEST (Track, LevelMeterPublishesTheTrackOutput)
{
    Project project (makeRoot ({ probeTrack() }));
    // The pan is set before prepare, so it applies at once: the left channel at full level, the
    // right one silent.
    project.trackTree (0).setProperty (ModelIds::pan, -1.0, nullptr);
    project.prepare();
    settle (project);

    // A constant level alternates between the peak and one step of decay below it.
    auto& meter = project.track (0).getLevelMeter();
    EXPECT_NEAR (meter.getLevelL(), probeLevel, probeLevel * 0.0001f);
    EXPECT_EQ (meter.getLevelR(), 0.0f);

    // publish copies the meter's current levels into the track tree's levelL and levelR
    // properties.
    meter.publish();
    EXPECT_EQ ((double) project.trackTree (0)[ModelIds::levelL], (double) meter.getLevelL());
    EXPECT_EQ ((double) project.trackTree (0)[ModelIds::levelR], 0.0);
}

TEST (Track, ChangingThePluginNameSwapsThePlugin)
{
    PreparedProject project (makeRoot ({ probeTrack ("Probe A") }));
    const auto oldNode = pluginNodeOf (project.trackTree (0));
    ASSERT_NE (oldNode, nullptr);

    project.trackTree (0).setProperty (ModelIds::pluginName, "Probe B", nullptr);

    auto* probe = probeOf (project.trackTree (0));
    ASSERT_NE (probe, nullptr);
    EXPECT_NE (pluginNodeOf (project.trackTree (0)), oldNode);
    EXPECT_EQ (probe->getName(), "Probe B");

    project.render();
    // A swapped-in plugin counts as a new load and gets its own pitch-bend messages in its first
    // block.
    EXPECT_EQ (bytesOf (probe->lastBlock()), rpnMessages()) << "the new plugin is told its pitch-bend range";
    EXPECT_FLOAT_EQ (settle (project).getSample (0, 0), probeLevel) << "the new plugin is connected";
}

TEST (Track, FailedPluginSwapLeavesNoPluginBehind)
{
    PreparedProject project (makeRoot ({ probeTrack ("Probe A") }));
    // The live probe count is recorded so the release of the old instance can be seen later.
    const auto instancesBefore = ProbePlugin::liveInstances.load();

    project.trackTree (0).setProperty (ModelIds::pluginName, "Not Installed", nullptr);

    EXPECT_EQ (pluginNodeOf (project.trackTree (0)), nullptr)
        << "the old plugin must not be stored under the new name";
    // Even with no plugin, pluginNode still holds an object-typed value.
    EXPECT_TRUE (project.trackTree (0)[ModelIds::pluginNode].isObject()) << "the property keeps its type";
    // Without a plugin the track falls back to exclusiveClips mode.
    EXPECT_EQ (project.track (0).getMode(), TrackMode::exclusiveClips);

    // The framework's graph lets go of the removed node once a block has run without it,
    // within its own clean-up period.
    EXPECT_EQ (settle (project).getMagnitude (0, blockSize), 0.0f);
    // The second argument gives the framework's clean-up time to run before the count is checked.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ProbePlugin::liveInstances.load() < instancesBefore; }, 2000));

    // A later swap to a known plugin works again.
    project.trackTree (0).setProperty (ModelIds::pluginName, "Probe B", nullptr);
    EXPECT_NE (probeOf (project.trackTree (0)), nullptr);
}

TEST (Track, UnknownPluginIsNotLoadedButTheTrackStillWorks)
{
    // A name that matches no installed plugin leaves the track without a node. The track still
    // renders, and produces silence.
    PreparedProject project (makeRoot ({ ModelDefaults::createTrack ("Not Installed", "VST3") }));
    EXPECT_EQ (pluginNodeOf (project.trackTree (0)), nullptr);
    EXPECT_EQ (settle (project).getMagnitude (0, blockSize), 0.0f);
}

TEST (Track, StoredStateIsAppliedAtConstructionAndOnChange)
{
    // The six bytes have no zero byte of their own. The terminated flag checked below shows that
    // the state the track handed over was terminated anyway.
    juce::MemoryBlock stored ("stored", 6);
    auto trackTree = ModelDefaults::createTrackWithPreset ("Preset", "Category", "Bank", "Probe A", "Probe", stored);
    Project project (makeRoot ({ trackTree }));

    auto* probe = probeOf (project.trackTree (0));
    ASSERT_NE (probe, nullptr);
    ASSERT_EQ (probe->states.size(), 1u);
    EXPECT_EQ (probe->states[0], stored);
    EXPECT_TRUE (probe->statesTerminated[0]);

    // Another plugin takes a new state in the running instance, an empty one included.
    const juce::MemoryBlock changed ("changed", 7);
    // Both changes reach the same instance, so the probe records three states in total. The empty
    // state is handed over terminated as well.
    project.trackTree (0).setProperty (ModelIds::pluginState, juce::var (changed), nullptr);
    project.trackTree (0).setProperty (ModelIds::pluginState, juce::var (juce::MemoryBlock()), nullptr);
    EXPECT_EQ (probeOf (project.trackTree (0)), probe);
    ASSERT_EQ (probe->states.size(), 3u);
    EXPECT_EQ (probe->states[1], changed);
    EXPECT_EQ (probe->states[2].getSize(), 0u);
    EXPECT_TRUE (probe->statesTerminated[2]);
}

TEST (Track, DrumPluginTakesANewStateAsAFreshInstance)
{
    Project project (makeRoot ({ probeTrack ("Speedrum Lite") }));
    const auto oldNode = pluginNodeOf (project.trackTree (0));

    const juce::MemoryBlock kit ("kit", 3);
    // For the drum plugin a new state replaces the node with a fresh instance. That instance
    // receives the kit as its only state.
    project.trackTree (0).setProperty (ModelIds::pluginState, juce::var (kit), nullptr);

    auto* probe = probeOf (project.trackTree (0));
    ASSERT_NE (probe, nullptr);
    EXPECT_NE (pluginNodeOf (project.trackTree (0)), oldNode);
    ASSERT_EQ (probe->states.size(), 1u);
    EXPECT_EQ (probe->states[0], kit);
}

TEST (Track, DrumPluginSwitchesTheKeyboardOnlyWhileItsTrackIsArmed)
{
    // Keyboard mode 1 is the drum layout and 0 is the note layout. In the drum layout, note child
    // 12 holds 36.
    const auto keyboardMode = [] (Project& p) { return (int) p.root.getChildWithName (ModelIds::KEYBOARD)[ModelIds::mode]; };
    const auto firstPadNote = [] (Project& p) {
        return (int) p.root.getChildWithName (ModelIds::KEYBOARD).getChildWithName (ModelIds::NOTE_LIST).getChild (12)[ModelIds::noteNumber];
    };

    // The drum track is armed: the keyboard shows the drum block.
    Project project (makeRoot ({ probeTrack ("Probe A"), probeTrack ("Speedrum Lite") }));
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ (keyboardMode (project), 1);
    EXPECT_EQ (firstPadNote (project), 36);
    // The drum track's tree mode is 1, mirrored as independentClips. The other track stays
    // exclusiveClips.
    EXPECT_EQ (project.trackTree (1)[ModelIds::mode], juce::var (1));
    EXPECT_EQ (project.track (1).getMode(), TrackMode::independentClips);
    EXPECT_EQ (project.track (0).getMode(), TrackMode::exclusiveClips);

    // A track that is not armed changing its plugin has no say in the layout.
    project.trackTree (0).setProperty (ModelIds::pluginName, "Probe B", nullptr);
    EXPECT_EQ (keyboardMode (project), 1);

    // Arming the other track gives the layout back; the drum track keeps its mode.
    project.trackTree (0).setProperty (ModelIds::arm, true, nullptr);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ (keyboardMode (project), 0);
    EXPECT_EQ (project.track (1).getMode(), TrackMode::independentClips);

    // The drum track, not armed, reloads on a new state: still no say.
    project.trackTree (1).setProperty (ModelIds::pluginState, juce::var (juce::MemoryBlock ("kit", 3)), nullptr);
    EXPECT_EQ (keyboardMode (project), 0);

    // Armed again, then disarmed with no other track armed: back to the note layout.
    project.trackTree (1).setProperty (ModelIds::arm, true, nullptr);
    AudioPropertyWrapperFlusher::flushNow();
    EXPECT_EQ (keyboardMode (project), 1);
    // With no track armed after this, the layout returns to notes without waiting for a flush.
    project.trackTree (1).setProperty (ModelIds::arm, false, nullptr);
    EXPECT_EQ (keyboardMode (project), 0);
    EXPECT_NE (firstPadNote (project), 36);
    EXPECT_EQ (project.track (1).getMode(), TrackMode::independentClips);
}

TEST (Track, RealDrumPluginSetsTheDrumLayout)
{
    Project project (makeRoot ({ ModelDefaults::createTrack ("Speedrum Lite", "VST3") }), true);
    ASSERT_NE (pluginOf (project.trackTree (0)), nullptr);
    EXPECT_EQ (project.root.getChildWithName (ModelIds::KEYBOARD)[ModelIds::mode], juce::var (1));
    EXPECT_EQ (project.track (0).getMode(), TrackMode::independentClips);
}

// amsynth reads a state past the length it is given, up to a zero byte; the track's guard keeps
// that read inside the buffer (the sanitizer run shows a read beyond it).
TEST (Track, StoredStateOfARealVstPluginIsRestored)
{
    if (amsynthDescriptions().isEmpty())
        GTEST_SKIP() << "amsynth is not installed";

    juce::MemoryBlock state;
    juce::Array<float> expected;
    {
        Project source (makeRoot ({ ModelDefaults::createTrack ("amsynth_vst", "VST") }), true);
        auto* plugin = pluginOf (source.trackTree (0));
        ASSERT_NE (plugin, nullptr);
        for (int i = 0; i < plugin->getParameters().size(); ++i)
            plugin->getParameters()[i]->setValueNotifyingHost (0.15f + 0.7f * (float) (i % 8) / 7.0f);
        for (auto* parameter : plugin->getParameters())
            expected.add (parameter->getValue());
        plugin->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);
    }

    Project target (makeRoot ({ ModelDefaults::createTrackWithPreset ("Preset", "Category", "Bank", "amsynth_vst", "VST", state) }), true);
    auto* plugin = pluginOf (target.trackTree (0));
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getParameters().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (plugin->getParameters()[i]->getValue(), expected[i], 1.0e-3f) << plugin->getParameters()[i]->getName (100);
}
