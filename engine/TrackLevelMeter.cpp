// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackLevelMeter.h"

#include "model/ModelIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_INTEL && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define TRELIN_METER_AVX 1
#endif

#include <cmath>

TrackLevelMeter::TrackLevelMeter (juce::ValueTree trackTree, ChoreTimer& chores)
    : tree (std::move (trackTree)), publication (chores, [this] { publish(); })
{
    publication.start (publishTicks);
}

namespace
{
constexpr float decayPerSample = 0.99992f;
constexpr float floorLevel = 0.001f;
constexpr int chunkSamples = 32;

float decaySampleBySample (const float* samples, int numSamples, float level) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = std::abs (samples[i]);

        if (magnitude > level)
            level = magnitude;
        else if (level > floorLevel)
            level *= decayPerSample;
        else
            level = 0.0f;
    }

    return level;
}

// Chunk weights: the decay a sample at each place of a chunk undergoes until the chunk's end,
// built from the same float steps as the per-sample decay.
struct ChunkWeights
{
    alignas (32) float weights[chunkSamples];
    float wholeChunk;
};

const ChunkWeights chunkWeights = [] {
    ChunkWeights c {};
    float weight = 1.0f;
    for (int i = chunkSamples; --i >= 0;)
    {
        c.weights[i] = weight;
        weight *= decayPerSample;
    }
    c.wholeChunk = weight;
    return c;
}();

#if TRELIN_METER_AVX
// Every track's every sample passes here on every block: with AVX the magnitudes are taken
// eight at a time, with four maxima in flight.
__attribute__ ((target ("avx"))) float largestOfAvx (__m256 a, __m256 b, __m256 c, __m256 d) noexcept
{
    const auto both = _mm256_max_ps (_mm256_max_ps (a, b), _mm256_max_ps (c, d));
    auto four = _mm_max_ps (_mm256_castps256_ps128 (both), _mm256_extractf128_ps (both, 1));
    four = _mm_max_ps (four, _mm_movehl_ps (four, four));
    four = _mm_max_ss (four, _mm_shuffle_ps (four, four, 1));
    return _mm_cvtss_f32 (four);
}

__attribute__ ((target ("avx"))) float peakOfAvx (const float* samples, int numSamples) noexcept
{
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    auto a = _mm256_setzero_ps(), b = a, c = a, d = a;

    int i = 0;
    for (; i + 32 <= numSamples; i += 32)
    {
        a = _mm256_max_ps (a, _mm256_and_ps (_mm256_loadu_ps (samples + i), magnitudeBits));
        b = _mm256_max_ps (b, _mm256_and_ps (_mm256_loadu_ps (samples + i + 8), magnitudeBits));
        c = _mm256_max_ps (c, _mm256_and_ps (_mm256_loadu_ps (samples + i + 16), magnitudeBits));
        d = _mm256_max_ps (d, _mm256_and_ps (_mm256_loadu_ps (samples + i + 24), magnitudeBits));
    }

    auto peak = largestOfAvx (a, b, c, d);
    for (; i < numSamples; ++i)
        peak = juce::jmax (peak, std::abs (samples[i]));

    return peak;
}

__attribute__ ((target ("avx"))) float decayedPeakOfChunkAvx (const float* samples) noexcept
{
    static_assert (chunkSamples == 32);
    const auto magnitudeBits = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const auto* w = chunkWeights.weights;
    return largestOfAvx (_mm256_mul_ps (_mm256_and_ps (_mm256_loadu_ps (samples), magnitudeBits), _mm256_load_ps (w)),
                         _mm256_mul_ps (_mm256_and_ps (_mm256_loadu_ps (samples + 8), magnitudeBits), _mm256_load_ps (w + 8)),
                         _mm256_mul_ps (_mm256_and_ps (_mm256_loadu_ps (samples + 16), magnitudeBits), _mm256_load_ps (w + 16)),
                         _mm256_mul_ps (_mm256_and_ps (_mm256_loadu_ps (samples + 24), magnitudeBits), _mm256_load_ps (w + 24)));
}

const bool cpuHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();
#endif

float peakOf (const float* samples, int numSamples) noexcept
{
#if TRELIN_METER_AVX
    if (cpuHasAvx)
        return peakOfAvx (samples, numSamples);
#endif
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return juce::jmax (-range.getStart(), range.getEnd());
}

// The largest magnitude of a chunk, each decayed from its place to the chunk's end.
float decayedPeakOfChunk (const float* samples) noexcept
{
#if TRELIN_METER_AVX
    if (cpuHasAvx)
        return decayedPeakOfChunkAvx (samples);
#endif
    float peak = 0.0f;
    for (int i = 0; i < chunkSamples; ++i)
        peak = juce::jmax (peak, std::abs (samples[i]) * chunkWeights.weights[i]);
    return peak;
}
} // namespace

float TrackLevelMeter::decay (const float* samples, int numSamples, float level) noexcept
{
    // Most tracks are silent most of the time: a resting meter over a silent block stays at
    // rest, and the vectorised scan is far cheaper than the per-sample decay.
    if (level == 0.0f && numSamples > 0 && peakOf (samples, numSamples) == 0.0f)
        return 0.0f;

    // While the level stays above the floor through a chunk, the per-sample rule ends at the
    // larger of the decayed level and each sample decayed from its place, within one step of
    // decay (a sample that falls just short of the level decays it instead of replacing it):
    // one vectorised pass per chunk. Chunks that may reach the floor go sample by sample.
    int start = 0;
    for (; start + chunkSamples <= numSamples; start += chunkSamples)
    {
        const auto decayed = level * chunkWeights.wholeChunk;

        if (decayed > floorLevel)
            level = juce::jmax (decayed, decayedPeakOfChunk (samples + start));
        else
            level = decaySampleBySample (samples + start, chunkSamples, level);
    }

    return decaySampleBySample (samples + start, numSamples - start, level);
}

void TrackLevelMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    static constexpr float silence[1] = { 0.0f };

    // A missing channel decays the level as silence would, sample by sample.
    const auto levelOf = [&] (int channel, float level) {
        if (channel < numChannels)
            return decay (channels[channel], numSamples, level);

        if (level == 0.0f)
            return 0.0f;

        for (int i = 0; i < numSamples; ++i)
            level = decay (silence, 1, level);
        return level;
    };

    setLevelL (levelOf (0, levelL.load()));
    setLevelR (levelOf (1, levelR.load()));
}

void TrackLevelMeter::setLevelL (float level) noexcept
{
    levelL.store (level);
    levelLDirty.store (true);
}

void TrackLevelMeter::setLevelR (float level) noexcept
{
    levelR.store (level);
    levelRDirty.store (true);
}

void TrackLevelMeter::publish()
{
    // Copies: a listener of the first write may destroy this meter.
    auto target = tree;
    const auto write = [&target] (const juce::Identifier& id, double level) {
        const auto shown = (double) target[id];
        if (level == 0.0 ? shown != 0.0 : std::abs (level - shown) >= treeStep)
            target.setProperty (id, level, nullptr);
    };
    const bool writeL = levelLDirty.exchange (false), writeR = levelRDirty.exchange (false);
    const double left = levelL.load(), right = levelR.load();

    if (writeL)
        write (ModelIds::levelL, left);
    if (writeR)
        write (ModelIds::levelR, right);
}
