// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the metronome's two click sounds as WAV files: 16-bit mono PCM at 48 kHz, with a
// "PAD " chunk before the data chunk. Usage: ClickGenerator <barClick.wav> <beatClick.wav>
//
// A click is a short sine burst with a fast attack and an exponential decay. The bar click
// peaks at full scale and sits higher; the beat click peaks 3 dB lower.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t sampleRate = 48000;
constexpr std::uint32_t padChunkBytes = 4044;

void put32 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (v >> (8 * i)));
}

void put16 (std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back ((std::uint8_t) v);
    out.push_back ((std::uint8_t) (v >> 8));
}

void putId (std::vector<std::uint8_t>& out, const char* id)
{
    out.insert (out.end(), id, id + 4);
}

std::vector<std::int16_t> makeClick (int numSamples, double frequency, double peak)
{
    const double pi = 3.14159265358979323846;
    const double attackSamples = 0.001 * sampleRate;
    const double decaySeconds = 0.035;
    const double fadeOutSamples = 0.010 * sampleRate;

    std::vector<double> shape ((size_t) numSamples);
    double maxAbs = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        const double t = (double) n / sampleRate;
        double envelope = std::exp (-t / decaySeconds);
        if (n < attackSamples)
            envelope *= (double) n / attackSamples;
        if (n > numSamples - fadeOutSamples)
            envelope *= (double) (numSamples - n) / fadeOutSamples;
        // A second partial an octave and a fifth up gives the click its edge.
        const double s = std::sin (2.0 * pi * frequency * t) + 0.3 * std::sin (2.0 * pi * 3.0 * frequency * t);
        shape[(size_t) n] = envelope * s;
        maxAbs = std::fmax (maxAbs, std::fabs (shape[(size_t) n]));
    }

    std::vector<std::int16_t> samples ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
        samples[(size_t) n] = (std::int16_t) std::lround (shape[(size_t) n] / maxAbs * peak);
    return samples;
}

std::vector<std::uint8_t> makeWave (const std::vector<std::int16_t>& samples)
{
    const auto dataBytes = (std::uint32_t) (samples.size() * 2);
    std::vector<std::uint8_t> out;

    putId (out, "RIFF");
    put32 (out, 4 + (8 + 16) + (8 + padChunkBytes) + (8 + dataBytes));
    putId (out, "WAVE");

    putId (out, "fmt ");
    put32 (out, 16);
    put16 (out, 1); // PCM
    put16 (out, 1); // mono
    put32 (out, sampleRate);
    put32 (out, sampleRate * 2);
    put16 (out, 2);
    put16 (out, 16);

    putId (out, "PAD ");
    put32 (out, padChunkBytes);
    out.insert (out.end(), padChunkBytes, 0);

    putId (out, "data");
    put32 (out, dataBytes);
    for (auto s : samples)
        put16 (out, (std::uint16_t) s);

    return out;
}

bool write (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    return file.good();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s barClick.wav beatClick.wav\n", argv[0]);
        return 2;
    }

    const double fullScale = 32767.0;
    const auto bar = makeWave (makeClick (11961, 1760.0, fullScale));
    const auto beat = makeWave (makeClick (11931, 1320.0, fullScale * std::pow (10.0, -3.0 / 20.0)));

    return write (argv[1], bar) && write (argv[2], beat) ? 0 : 1;
}
