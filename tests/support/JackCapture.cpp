// SPDX-License-Identifier: GPL-3.0-or-later
#include "JackCapture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>

namespace
{
// The JACK library cannot tell which process a client belongs to. Each client, though, binds
// a notification socket named after it (…/jack_<client>_<uid>_0), and this process's open
// sockets are listed under /proc: a client whose socket is open here is this process's own.
std::set<juce::String> socketPathsOfThisProcess()
{
    // Each descriptor link to a socket reads socket:[<inode>]; only the inode between the brackets
    // is kept.
    std::set<juce::String> inodes;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*", juce::File::findFilesAndDirectories))
    {
        const auto target = entry.getFile().getLinkedTarget().getFileName();
        if (target.startsWith ("socket:["))
            inodes.insert (target.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));
    }

    std::set<juce::String> paths;
    juce::StringArray lines;
    // Each line of /proc/net/unix lists a socket with its inode in the seventh field and, when it
    // is bound, its path in the eighth; the header line and unbound sockets fail either the field
    // count or the inode match.
    lines.addLines (juce::File ("/proc/net/unix").loadFileAsString());
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() >= 8 && inodes.count (fields[6]) != 0)
            paths.insert (juce::File (fields[7]).getFileName());
    }
    return paths;
}

bool isThisProcessesClient (const juce::String& clientName, const std::set<juce::String>& paths)
{
    // A client named x owned by this user binds the socket jack_x_<uid>_0.
    return paths.count ("jack_" + clientName + "_" + juce::String ((int) getuid()) + "_0") != 0;
}
} // namespace

JackCapture::JackCapture()
{
    // The server refuses a client kept from answering it for two seconds (a loaded machine).
    jack_status_t status;
    // Up to three attempts; with JackNoStartServer no server is launched when none runs, so the
    // client stays null and isOpen reports false.
    for (int attempt = 0; attempt < 3 && client == nullptr; ++attempt)
        client = jack_client_open ("trelin-capture", JackNoStartServer, &status);
    if (client == nullptr)
        return;

    // Ports in_1 and in_2, for left and right.
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

    jack_set_process_callback (client, &JackCapture::process, this);
    jack_set_xrun_callback (client, &JackCapture::xrun, this);
    // A client that cannot be activated is closed, so isOpen is false instead of reporting a
    // client whose callbacks never run.
    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

JackCapture::~JackCapture()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

bool JackCapture::connectToThisProcess()
{
    if (client == nullptr)
        return false;

    const char** ports = jack_get_ports (client, ":out_[0-9]+$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (ports == nullptr)
        return false;

    const auto paths = socketPathsOfThisProcess();
    juce::StringArray ours;
    for (int i = 0; ports[i] != nullptr; ++i)
    {
        const juce::String name (ports[i]);
        const auto clientName = name.upToFirstOccurrenceOf (":", false, false);
        // A client other than the capture itself whose notification socket is open in this
        // process.
        if (clientName != jack_get_client_name (client) && isThisProcessesClient (clientName, paths))
            ours.add (name);
    }
    jack_free (ports);

    // Natural order puts out_2 before out_10, so the two lowest-numbered outputs go to in_1 and
    // in_2.
    ours.sortNatural();
    int connected = 0;
    for (int i = 0; i < juce::jmin (ours.size(), (int) inputs.size()); ++i)
        connected += jack_connect (client, ours[i].toRawUTF8(), jack_port_name (inputs[(size_t) i])) == 0 ? 1 : 0;

    // True only when both inputs got a connection; finding fewer than two outputs counts as
    // failure.
    return connected == (int) inputs.size();
}

void JackCapture::resetPeaks() noexcept
{
    for (auto& p : peaks)
        p.store (0.0f);
}

void JackCapture::startRecording (int maxSamples)
{
    startRecordingWhen (maxSamples, nullptr);
}

void JackCapture::startRecordingWhen (int maxSamples, std::function<bool()> when)
{
    if (state.load() != idle)
        return;
    // A negative size becomes an empty buffer, so nothing is recorded; JACK's thread never grows
    // the buffer.
    samples.assign ((size_t) juce::jmax (0, maxSamples), 0.0f);
    numRecorded.store (0);
    startsHere = std::move (when);
    // State is stored last, after the buffer and startsHere, so JACK's thread, which reads state
    // first, finds them ready.
    state.store (startsHere != nullptr ? waiting : recording);
}

std::vector<float> JackCapture::stopRecording()
{
    // Either running state may be stopped; from idle or stopping the call returns nothing.
    int expected = recording;
    if (! state.compare_exchange_strong (expected, stopping))
    {
        expected = waiting;
        if (! state.compare_exchange_strong (expected, stopping))
            return {};
    }
    // No timer: JACK's thread acknowledges in its next cycle, a few milliseconds away.
    const auto until = juce::Time::getMillisecondCounter() + 1000;
    // JACK's thread moves stopping to idle at its next cycle; the samples are read only after
    // that, so the two threads never touch them together.
    while (state.load() != idle && juce::Time::getMillisecondCounter() < until)
        std::this_thread::yield();
    // Without an acknowledgement within a second, JACK's thread may still be writing, so no
    // samples are returned.
    if (state.load() != idle)
        return {};
    // Trimmed to what was recorded: a buffer of 48000 stopped after 1024 samples yields 1024.
    samples.resize ((size_t) numRecorded.load());
    return std::move (samples);
}

double JackCapture::sampleRate() const
{
    return client != nullptr ? (double) jack_get_sample_rate (client) : 0.0;
}

std::vector<int> JackCapture::notesHeard (const std::vector<float>& recorded, double rate, int minFrames)
{
    // Frame by frame (85 ms at 48 kHz), the note whose frequency has the most power
    // (Goertzel), in the frames that are not silent. Frames, not the whole recording: the
    // parts of a note cut by the recording's ends could cancel each other out.
    constexpr size_t frameLength = 4096;
    constexpr int lowest = 36, count = 61;
    std::array<int, count> frames {};
    std::vector<int> order; // the notes by their first strongest frame
    // A trailing part shorter than a frame is ignored, and a rate of zero or less yields no notes.
    for (size_t from = 0; rate > 0.0 && from + frameLength <= recorded.size(); from += frameLength)
    {
        double energy = 0.0;
        for (size_t k = from; k < from + frameLength; ++k)
            energy += (double) recorded[k] * recorded[k];
        // An RMS below 0.003 counts as silence, and the frame votes for no note.
        if (std::sqrt (energy / frameLength) < 0.003)
            continue;

        int strongest = -1;
        double strongestPower = 0.0;
        for (int i = 0; i < count; ++i)
        {
            // Equal-tempered pitch of MIDI note 36 + i: i = 33 is note 69 at 440 Hz, i = 0 is note
            // 36 at about 65.4 Hz.
            const auto frequency = 440.0 * std::pow (2.0, (lowest + i - 69) / 12.0);
            const auto coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * frequency / rate);
            double s1 = 0.0, s2 = 0.0;
            for (size_t k = from; k < from + frameLength; ++k)
            {
                // Goertzel's recurrence; the power below is that of this single frequency after
                // frameLength samples.
                const auto s0 = (double) recorded[k] + coefficient * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            const auto power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
            if (power > strongestPower)
            {
                strongestPower = power;
                strongest = i;
            }
        }
        // The post-increment reads zero only on a note's first winning frame, which is when it
        // joins order.
        if (strongest >= 0 && frames[(size_t) strongest]++ == 0)
            order.push_back (strongest);

    }

    std::vector<int> notes;
    // Order of first appearance is kept; notes that won fewer than minFrames frames are dropped.
    for (const auto i : order)
        if (frames[(size_t) i] >= minFrames)
            notes.push_back (lowest + i);
    return notes;
}

int JackCapture::process (jack_nframes_t frames, void* arg)
{
    auto& self = *static_cast<JackCapture*> (arg);
    auto s = self.state.load();
    // The stop is acknowledged before any copy, so a cycle that sees stopping writes no samples.
    if (s == stopping)
    {
        self.state.store (idle);
    }
    else if (s == waiting && self.startsHere())
    {
        // Unless the test's thread has stopped it meanwhile.
        int expected = waiting;
        // A compare-exchange rather than a store, so a stop made by the test's thread after
        // startsHere was asked is not overwritten by recording.
        if (self.state.compare_exchange_strong (expected, recording))
            s = recording;
    }
    if (s == recording)
    {
        const auto* left = static_cast<const float*> (jack_port_get_buffer (self.inputs[0], frames));
        const auto done = self.numRecorded.load();
        // Copies at most the room left: once the buffer is full, n is zero and later cycles add
        // nothing.
        const auto n = std::min ((int) frames, (int) self.samples.size() - done);
        std::copy (left, left + n, self.samples.begin() + done);
        self.numRecorded.store (done + n);
    }
    for (size_t channel = 0; channel < self.inputs.size(); ++channel)
    {
        const auto* samples = static_cast<const float*> (jack_port_get_buffer (self.inputs[channel], frames));
        float peak = 0.0f;
        for (jack_nframes_t i = 0; i < frames; ++i)
            peak = std::fmax (peak, std::fabs (samples[i]));

        auto& stored = self.peaks[channel];
        // Raises the stored peak only when this cycle's is higher; a failed exchange reloads
        // previous and retries while the new peak still exceeds it.
        for (float previous = stored.load(); peak > previous && ! stored.compare_exchange_weak (previous, peak);)
        {
        }
    }
    self.cycleCount.fetch_add (1);
    return 0;
}

int JackCapture::xrun (void* arg)
{
    // Runs on JACK's notification thread and only counts.
    static_cast<JackCapture*> (arg)->xrunCount.fetch_add (1);
    return 0;
}
