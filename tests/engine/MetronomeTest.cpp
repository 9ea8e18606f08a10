// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Metronome.h"
#include "engine/Playhead.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Click = Metronome::Click;
constexpr Click bar = Click::bar, beat = Click::beat;

struct MetronomeRig
{
    MetronomeRig (int numerator, int denominator)
    {
        auto sig = playheadTree.getChildWithName (ModelIds::TIME_SIG);
        sig.setProperty (ModelIds::numerator, numerator, nullptr);
        sig.setProperty (ModelIds::denominator, denominator, nullptr);
        playhead.prepareToPlay (48000.0, 512);
    }

    // One block of the root chain's order: metronome first, playhead last. Returns the click
    // that the sound player's next callback starts.
    Click block (int numSamples)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        juce::MidiBuffer midi;
        metronome.processBlock (audio, midi);
        playhead.processBlock (audio, midi);
        return metronome.getClickSource().takePending();
    }

    std::vector<Click> blocks (int count, int numSamples)
    {
        std::vector<Click> clicks;
        for (int i = 0; i < count; ++i)
            clicks.push_back (block (numSamples));
        return clicks;
    }

    juce::ValueTree playheadTree { ModelDefaults::createPlayhead() };
    juce::ValueTree metronomeTree { ModelDefaults::createMetronome() };
    juce::AudioDeviceManager deviceManager; // no device: the sound player never runs by itself
    Playhead playhead { playheadTree, nullptr, nullptr };
    Metronome metronome { metronomeTree, playhead, deviceManager };
};

std::string clickText (const std::vector<Click>& clicks)
{
    std::string s;
    for (auto c : clicks)
        s += c == bar ? 'B' : c == beat ? 'b' : '.';
    return s;
}

struct Chunk
{
    std::string id;
    std::uint32_t size;
};

std::vector<Chunk> chunksOf (const void* data, int size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    std::vector<Chunk> chunks;
    for (int pos = 12; pos + 8 <= size;)
    {
        std::uint32_t chunkSize;
        std::memcpy (&chunkSize, bytes + pos + 4, 4);
        chunks.push_back ({ std::string (reinterpret_cast<const char*> (bytes + pos), 4), chunkSize });
        pos += 8 + (int) chunkSize;
    }
    return chunks;
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, 0, buffer.getNumSamples());
}
} // namespace

TEST (Metronome, ClickSequencesFollowTheTimeSignature)
{
    struct Case
    {
        const char* label;
        int numerator, denominator, blockSamples;
        std::string expected; // per block: B bar click, b beat click, . none
    };
    const Case cases[] = {
        // 240 ticks a block. The first block after the start sees the window [0, 0); the
        // second renders [0, 240) and plays the bar click.
        { "4/4", 4, 4, 6000, ".B...b...b...b...B" },
        // 3/8 in blocks of 240 ticks: a beat is an eighth (480 ticks), one bar click and two
        // beat clicks per bar.
        { "3/8", 3, 8, 12000, ".B.b.b.B" },
        // 7/8 in blocks of one beat.
        { "7/8", 7, 8, 24000, ".BbbbbbbB" },
        // Blocks of a half note hold a bar line and another beat: the bar click only.
        { "4/4 in blocks of a half note", 4, 4, 48000, ".BbB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        MetronomeRig f (c.numerator, c.denominator);
        f.metronomeTree.setProperty (ModelIds::play, true, nullptr);
        f.playheadTree.setProperty (ModelIds::play, true, nullptr);
        EXPECT_EQ (clickText (f.blocks ((int) c.expected.size(), c.blockSamples)), c.expected);
    }
}

TEST (Metronome, SilentWhileOffOrStopped)
{
    MetronomeRig f (4, 4);
    // Metronome on, transport stopped: the window stays [0, 0).
    f.metronomeTree.setProperty (ModelIds::play, true, nullptr);
    EXPECT_EQ (clickText (f.blocks (6, 6000)), "......");

    // Transport running, metronome off: nothing; switched on between beats, it starts with
    // the next beat.
    f.metronomeTree.setProperty (ModelIds::play, false, nullptr);
    f.playheadTree.setProperty (ModelIds::play, true, nullptr);
    EXPECT_EQ (clickText (f.blocks (3, 6000)), "...");
    f.metronomeTree.setProperty (ModelIds::play, true, nullptr);
    // The window it first sees is [480, 720); the next beat is at 960.
    EXPECT_EQ (clickText (f.blocks (7, 6000)), "..b...b");
}

TEST (Metronome, ClicksAreGeneratedToTheirFormat)
{
    struct Case { const char* label; const char* data; int size, fileSize; std::uint32_t dataSize; };
    const Case cases[] = {
        { "bar", BinaryData::barClick_wav, BinaryData::barClick_wavSize, 28018, 23922 },
        { "beat", BinaryData::beatClick_wav, BinaryData::beatClick_wavSize, 27958, 23862 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.size, c.fileSize);
        EXPECT_EQ (std::string (c.data, 4), "RIFF");
        EXPECT_EQ (std::string (c.data + 8, 4), "WAVE");
        const auto chunks = chunksOf (c.data, c.size);
        ASSERT_EQ (chunks.size(), 3u);
        EXPECT_EQ (chunks[0].id, "fmt ");
        EXPECT_EQ (chunks[1].id, "PAD ");
        EXPECT_EQ (chunks[1].size, 4044u);
        EXPECT_EQ (chunks[2].id, "data");
        EXPECT_EQ (chunks[2].size, c.dataSize);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (c.data, (size_t) c.size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) c.dataSize / 2);
        EXPECT_FALSE (reader->usesFloatingPointData);
    }

    Metronome::ClickSource source;
    const float barPeak = peakOf (source.getClickBuffer (bar));
    const float beatPeak = peakOf (source.getClickBuffer (beat));
    EXPECT_EQ (source.getClickBuffer (bar).getNumSamples(), 11961);
    EXPECT_EQ (source.getClickBuffer (beat).getNumSamples(), 11931);
    EXPECT_NEAR (barPeak, 1.0f, 1.0e-3f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (beatPeak / barPeak), -3.0f, 0.1f);
}

TEST (Metronome, AStartedClickSoundsFromTheNextCallbackAndClicksOverlap)
{
    Metronome::ClickSource source;
    source.prepareToPlay (512, 48000.0);
    juce::AudioBuffer<float> out (2, 512);

    const auto render = [&]
    {
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
        return peakOf (out);
    };

    EXPECT_EQ (render(), 0.0f);

    source.start (beat);
    const float firstBlock = render();
    EXPECT_GT (firstBlock, 0.05f);
    EXPECT_EQ (out.getMagnitude (0, 0, 512), out.getMagnitude (1, 0, 512)); // mono on both channels

    // The bar click joins the beat click still sounding.
    source.start (bar);
    render();
    juce::AudioBuffer<float> expected (1, 512);
    expected.copyFrom (0, 0, source.getClickBuffer (bar), 0, 0, 512);
    expected.addFrom (0, 0, source.getClickBuffer (beat), 0, 512, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (out.getSample (0, i), expected.getSample (0, i)) << i;

    // Both run out after about 249 ms.
    for (int i = 0; i < 24; ++i)
        render();
    EXPECT_EQ (render(), 0.0f);
}
