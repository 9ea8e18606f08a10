// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recorder.h"

#include "engine/ClipList.h"
#include "engine/Playhead.h"
#include "engine/Track.h"
#include "engine/TrackList.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <cmath>
#include <utility>

namespace
{
using MusicalTime::beatGrid;

bool isRecordable (const juce::uint8* data, int size) noexcept
{
    if (size < 2)
        return false;

    switch (data[0] & 0xf0)
    {
        case 0x80: // note-off
        case 0x90: // note-on, and note-off with velocity 0
        case 0xe0: // pitch bend
            return size == 3;
        case 0xd0: // channel pressure
            return true;
        case 0xb0: // controller 74 only
            return size == 3 && data[1] == 74;
        default:
            return false;
    }
}

bool isNoteOn (const juce::uint8* data, int size) noexcept
{
    return size == 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0;
}

bool isNoteOff (const juce::uint8* data, int size) noexcept
{
    return size == 3 && ((data[0] & 0xf0) == 0x80 || ((data[0] & 0xf0) == 0x90 && data[2] == 0));
}
} // namespace

Recorder::Recorder (juce::ValueTree recorderTree, juce::UndoManager* um, Playhead& ph, ClipList& clips, ChoreTimer& chores)
    : tree (std::move (recorderTree)),
      record (tree, ModelIds::record, nullptr),
      waitForFirstNoteOn (tree, ModelIds::waitForFirstNoteOn, nullptr),
      startMode (tree, ModelIds::startMode, nullptr, 0),
      stopMode (tree, ModelIds::stopMode, nullptr, 1),
      startQuantization (tree, ModelIds::startQuantization, nullptr, 4),
      stopQuantization (tree, ModelIds::stopQuantization, nullptr, 4),
      lenghtQuantization (tree, ModelIds::lenghtQuantization, nullptr, 4),
      undoManager (um),
      playhead (ph),
      clipList (clips),
      timeSig (ModelDefaults::createTimeSig()),
      delivery (chores, [this] { deliverTake(); })
{
    events.resize ((size_t) (2 * maxEvents));
    take.resize (events.size());
    delivery.start();
}

Recorder::~Recorder() = default;

void Recorder::deliverTake()
{
    auto taken = createClip();
    if (taken.clip != nullptr)
        clipList.addRecordedClip (std::move (taken.clip), taken.endTicks, taken.loopEnd, taken.take);
}

void Recorder::arm()
{
    // The take's fields belong to the audio thread until it has ended.
    if (busy.load())
        return;

    // A finished take not yet collected goes to the clip list first, with its own time
    // signature; the take slot is then free for the next one, so no take is ever lost.
    deliverTake();

    timeSig = playhead.getTimeSig();
    // What a new clip's QUANTIZER holds besides its grid, read from the same defaults.
    const auto defaults = ModelDefaults::createQuantizer (0);
    clipQuantizer.adjustNoteStart = defaults[ModelIds::adjustNoteStart];
    clipQuantizer.adjustNoteEnd = defaults[ModelIds::adjustNoteEnd];
    clipQuantizer.adjustNoteExpression = defaults[ModelIds::adjustNoteExpression];
    clipQuantizer.amount = defaults[ModelIds::amount];
    clipList.prepareForTakes();

    endTick.store (unset);
    startTick.store (unset);
    if (stopMode.get() == 0)
    {
        length.store (MusicalTime::gridLengthTicks (lenghtQuantization.get(), timeSig));
        fixedLength.store (true);
    }
    else
    {
        length.store (unset);
        fixedLength.store (false);
    }

    busy.store (true);

    // The start is published last: the audio thread acts on it.
    if (startMode.get() == 1)
    {
        startTick.store (MusicalTime::quantiseUp (startQuantization.get(), playhead.getWindowEnd(), timeSig, MusicalTime::fullStrength));
    }
    else if (startMode.get() == 0)
    {
        waitForFirstNoteOn.set (true);
        playhead.setWaitForFirstNoteOn();
    }
}

void Recorder::stop()
{
    if (! busy.load())
        return;

    const double end = playhead.getWindowEnd();

    // An end already due no later (a second stop, the transport's after record's) stays.
    if (endTick.load() <= end)
        return;

    if (stopMode.get() == 1)
    {
        const double start = startTick.load();
        const double d = start == unset ? 0.0 : end - start;
        length.store (computeLoopLength (barLength(), d, lastEventTick.load()));
    }

    // Last: the audio thread ends the take as soon as it sees the end.
    endTick.store (end);
}

void Recorder::stopWithTransport()
{
    stop();
    if (busy.load())
        endRequested.store (true);
}

double Recorder::computeLoopLength (double bar, double d, double last)
{
    if (! (bar > 0.0))
        return unset;

    double lower = bar;
    while (d > 2.0 * lower)
        lower *= 2.0;

    double upper = bar;
    while (d > upper)
        upper *= 2.0;

    return (last < lower && lower + bar / 2.0 > d) ? lower : upper;
}

double Recorder::computeSyncOffset (double bar, double start, double loopLength, double referenceLoopLength, double referenceSyncTicks)
{
    const double r = std::fmod (start, bar);
    const bool firstHalf = r <= bar / 2.0;
    double offset = firstHalf ? loopLength - r : bar - r;

    if (referenceLoopLength > 0.0)
    {
        const double p = std::fmod (std::fmod (start + offset - referenceSyncTicks, loopLength), referenceLoopLength);
        offset += firstHalf ? -p : p;
    }

    return offset;
}

juce::uint8 Recorder::shiftedStatus (juce::uint8 status) noexcept
{
    if (status >= 0xf0)
        return status;

    return (juce::uint8) ((status & 0xf0) | (((status & 0x0f) + 7) & 0x0f));
}

double Recorder::barLength() const noexcept
{
    const int numerator = timeSig.numerator.get();
    return MusicalTime::gridLengthTicks (beatGrid, timeSig) * (numerator >= 1 ? numerator : 4);
}

double Recorder::tickOf (int samplePosition, double windowStart) const noexcept
{
    return windowStart + MusicalTime::samplesToTicks ((double) samplePosition, playhead.getTempo());
}

void Recorder::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    if (! busy.load())
        return;

    // The stopped transport's window stays [0, 0): its end would never come.
    if (endRequested.exchange (false))
    {
        end();
        return;
    }

    const double s = playhead.getWindowStart();
    const double e = playhead.getWindowEnd();

    // The first block after the transport starts has the empty window [0, 0): a start
    // found there would lie before every later window and never be reached.
    if (waitForFirstNoteOn.get() && s < e)
        waitForStart (midi, s);

    // A start or an end that the message thread worked out from a window the blocks have
    // since passed is late, not lost: it takes effect in this block. (Unset is the largest
    // double, never before a window end.)
    const double start = startTick.load();
    if (! started && start < e)
    {
        started = true;
        record.set (true);
        // A stop by hand that came first keeps its end.
        if (fixedLength.exchange (false) && endTick.load() == unset)
            endTick.store (start + length.load());
        playhead.recordingStarted();

        ClipEvent event;
        event.type = ClipEvent::Type::recordStart;
        event.tick = start;
        clipList.addEventFromBlock (event);
    }

    if (started)
        capture (midi, s);

    const double stopAt = endTick.load();
    if (stopAt < e)
        end();
}

void Recorder::waitForStart (const juce::MidiBuffer& midi, double windowStart)
{
    for (const auto metadata : midi)
    {
        if (! isNoteOn (metadata.data, metadata.numBytes))
            continue;

        waitForFirstNoteOn.set (false);
        playhead.clearWaitForFirstNoteOn();

        // Copied now: the clip may be deleted while the take runs.
        referenceLoopLength = 0.0;
        referenceSyncTicks = 0.0;
        auto& trackList = clipList.getTrack().getTrackList();
        if (trackList.hasPlayingClipLongerThanBar())
        {
            if (auto* reference = trackList.findLongestPlayingClip())
            {
                referenceLoopLength = reference->getLoopLength();
                referenceSyncTicks = reference->getSyncTicks();
            }
        }

        startTick.store (tickOf (metadata.samplePosition, windowStart));
        return;
    }
}

void Recorder::capture (const juce::MidiBuffer& midi, double windowStart)
{
    const double start = startTick.load();
    const double stopAt = endTick.load();

    for (const auto metadata : midi)
    {
        const double t = tickOf (metadata.samplePosition, windowStart);
        if (t < start || t >= stopAt || ! isRecordable (metadata.data, metadata.numBytes))
            continue;

        if (numEvents < maxEvents)
        {
            append (metadata.data, metadata.numBytes, t - start);
            lastEventTick.store (t - start);
        }
    }
}

void Recorder::append (const juce::uint8* data, int size, double tick) noexcept
{
    auto& event = events[(size_t) numEvents++];
    event.tick = tick;
    event.size = (juce::uint8) size;
    for (int i = 0; i < 3; ++i)
        event.bytes[i] = i < size ? data[i] : 0;
}

void Recorder::addEndNoteOffs (double at) noexcept
{
    // Counts instead of linking pairs: each note-on takes the next note-off of its channel
    // and note, so what stays open is the count of unmatched note-ons.
    juce::uint16 open[16][128] {};
    const int captured = numEvents;

    for (int i = 0; i < captured; ++i)
    {
        const auto& event = events[(size_t) i];
        const int channel = event.bytes[0] & 0x0f;
        const int note = event.bytes[1] & 0x7f;
        if (isNoteOn (event.bytes, event.size))
            ++open[channel][note];
        else if (isNoteOff (event.bytes, event.size) && open[channel][note] > 0)
            --open[channel][note];
    }

    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            for (int i = 0; i < open[channel][note]; ++i)
            {
                // Room is reserved for one note-off per captured event.
                const juce::uint8 off[3] { (juce::uint8) (0x80 | channel), (juce::uint8) note, 0 };
                append (off, 3, at);
            }
}

void Recorder::shiftChannels() noexcept
{
    for (int i = 0; i < numEvents; ++i)
        events[(size_t) i].bytes[0] = shiftedStatus (events[(size_t) i].bytes[0]);
}

void Recorder::end()
{
    record.set (false);

    double loopLength = length.load();
    const double start = startTick.load();
    const double stopAt = endTick.load();
    const double bar = barLength();

    // A block's window is as long as the block before it, so the last events of a block can
    // carry later ticks than the first ones of the next. The take is put in time order before
    // its last event and its held notes are looked at. Insertion sort: nearly in order
    // already, stable, and allocation-free.
    for (int i = 1; i < numEvents; ++i)
        for (int j = i; j > 0 && events[(size_t) j].tick < events[(size_t) (j - 1)].tick; --j)
            std::swap (events[(size_t) j], events[(size_t) (j - 1)]);

    // stop() chose the length from the events captured until then; the blocks up to the end
    // may have added later ones, which a take cut back would lose.
    // The transport may also have restarted since, so the take lasted at least until its
    // last event.
    if (numEvents > 0 && loopLength != unset && events[(size_t) (numEvents - 1)].tick >= loopLength)
    {
        const double last = events[(size_t) (numEvents - 1)].tick;
        loopLength = computeLoopLength (bar, juce::jmax (stopAt - start, last), last);
    }

    if (numEvents > 0 && started && loopLength > 0.0 && loopLength != unset)
    {
        addEndNoteOffs (loopLength);
        shiftChannels();

        // arm() has collected the previous take before this one could start, so the slot
        // is free.
        if (! takeReady.load (std::memory_order_acquire))
        {
            takeSyncOffset = computeSyncOffset (bar, start, loopLength, referenceLoopLength, referenceSyncTicks);
            takeLoopLength = loopLength;
            takeLoopEnd = start + loopLength;
            takeEndTick = stopAt == unset ? takeLoopEnd : stopAt;
            // Read once, so that the clip and the take's playback quantise alike.
            takeQuantization = clipList.getTrack().getTrackList().getQuantization();
            takeSerial = ++takesEnded;
            std::swap (events, take);
            takeNumEvents = numEvents;

            // It plays on from here, in phase, on this block's clip list stage.
            TakeEnd ended;
            ended.events = take.data();
            ended.numEvents = takeNumEvents;
            ended.loopLength = takeLoopLength;
            ended.syncOffset = takeSyncOffset;
            ended.loopEnd = takeLoopEnd;
            ended.endTick = takeEndTick;
            ended.quantizer = clipQuantizer;
            ended.quantizer.quantization = takeQuantization;
            ended.timeSig = &timeSig;
            ended.serial = takeSerial;
            clipList.takeEnded (ended);

            takeReady.store (true, std::memory_order_release);
        }
    }

    if (started)
        playhead.recordingFinished();

    numEvents = 0;
    started = false;
    referenceLoopLength = 0.0;
    referenceSyncTicks = 0.0;
    lastEventTick.store (0.0);
    startTick.store (unset);
    endTick.store (unset);
    length.store (unset);
    fixedLength.store (false);
    endRequested.store (false);
    waitForFirstNoteOn.set (false);
    playhead.clearWaitForFirstNoteOn();

    // Last: arm() may now reuse the fields.
    busy.store (false);
}

Recorder::RecordedClip Recorder::createClip()
{
    RecordedClip result;
    if (! takeReady.load (std::memory_order_acquire))
        return result;

    juce::MidiMessageSequence sequence;
    for (int i = 0; i < takeNumEvents; ++i)
    {
        const auto& event = take[(size_t) i];
        sequence.addEvent (juce::MidiMessage (event.bytes, (int) event.size, event.tick));
    }

    const int quantization = takeQuantization;
    auto loop = ModelDefaults::createMidiMessageLoop (sequence, takeLoopLength, takeSyncOffset);
    auto clipTree = ModelDefaults::createClip (loop, timeSig.tree, quantization);

    result.clip = std::make_unique<Clip> (clipTree, undoManager, playhead, &clipList);
    result.endTicks = takeEndTick;
    result.loopEnd = takeLoopEnd;
    result.startTicks = clipStartFor (takeLoopEnd, takeLoopLength, takeEndTick);
    result.take = takeSerial;

    takeReady.store (false, std::memory_order_release);
    return result;
}
