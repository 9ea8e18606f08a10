// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipPlayer.h"

#include "engine/BlockOffset.h"
#include "engine/ClipLauncher.h"
#include "engine/Playhead.h"
#include "model/ModelIds.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int maxPassesPerRender = 64;
} // namespace

ClipPlayer::ClipPlayer (juce::ValueTree clipTree, Playhead& ph, ClipLauncher& clipLauncher)
    : tree (std::move (clipTree)),
      loop (tree.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP)),
      timeSig (tree.getChildWithName (ModelIds::TIME_SIG)),
      play (tree, ModelIds::play, nullptr),
      startTicks (tree, ModelIds::startTicks, nullptr),
      syncTicks (tree, ModelIds::syncTicks, nullptr),
      quantizer (tree.getChildWithName (ModelIds::QUANTIZER)),
      playhead (ph),
      pattern (buildPattern()),
      hangingNotes (ph),
      launcher (clipLauncher)
{
    // A clip never starts out playing, whatever a project file stored.
    startTicks.set (0.0);
    syncTicks.set (0.0);
    play.set (false);
    tree.addListener (this);
}

ClipPlayer::~ClipPlayer()
{
    tree.removeListener (this);
    delete reinterpret_cast<Pattern*> (patternSlot.exchange (0) & ~newPatternMark);
}

std::unique_ptr<ClipPlayer::Pattern> ClipPlayer::buildPattern() const
{
    const auto sequence = loop.toSequence();

    Pattern steps;
    steps.reserve ((size_t) sequence.getNumEvents());
    for (const auto* holder : sequence)
        steps.push_back (Step::of (holder->message));

    Quantizer::Workspace workspace;
    auto result = std::make_unique<Pattern>();
    Quantizer::rewrite (steps, quantizer.getSettings(), timeSig, workspace, *result, false);
    return result;
}

void ClipPlayer::publishPattern()
{
    auto* built = buildPattern().release();
    // Heap blocks are aligned, so the lowest bit is free for the mark.
    jassert ((reinterpret_cast<std::uintptr_t> (built) & newPatternMark) == 0);
    const auto previous = patternSlot.exchange (reinterpret_cast<std::uintptr_t> (built) | newPatternMark, std::memory_order_acq_rel);
    // A pattern the audio thread let go of, or one it never took: nothing refers to it now.
    delete reinterpret_cast<Pattern*> (previous & ~newPatternMark);
}

bool ClipPlayer::takeNewPattern() noexcept
{
    auto slot = patternSlot.load (std::memory_order_acquire);
    while ((slot & newPatternMark) != 0)
    {
        if (auto* hook = afterPatternSlotRead.load (std::memory_order_relaxed))
            hook();
        // On failure slot holds what the message thread put in meanwhile: newer, and marked.
        if (patternSlot.compare_exchange_weak (slot, reinterpret_cast<std::uintptr_t> (pattern.get()), std::memory_order_acq_rel,
                                               std::memory_order_acquire))
        {
            pattern.release();
            pattern.reset (reinterpret_cast<Pattern*> (slot & ~newPatternMark));
            return true;
        }
    }
    return false;
}

void ClipPlayer::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier&)
{
    // The clip's own properties (play, launch, the snapshot entries) leave the pattern alone.
    if (changedTree.hasType (ModelIds::QUANTIZER) || changedTree.hasType (ModelIds::MIDI_MESSAGE_LOOP)
        || changedTree.hasType (ModelIds::MIDI_MESSAGE) || changedTree.hasType (ModelIds::TIME_SIG))
        publishPattern();
}

double ClipPlayer::syncedOffset (double x, double length, double s) noexcept
{
    const auto a = std::fmod (x, length);
    auto result = x;
    result -= a;
    result -= s;
    if (length <= s + a)
        result += length;
    return result;
}

double ClipPlayer::syncedOffset (double x) const noexcept
{
    return syncedOffset (x, loop.getLength(), loop.syncTicks.get());
}

bool ClipPlayer::keepsPhaseOnSyncedStart (double x) const noexcept
{
    if (! placed)
        return false;

    // The pass in progress, or the one before it while its "END" at the tick has not been
    // rendered yet. Far less than a sample: only rounding of the same place.
    constexpr double samePlace = 1.0e-6;
    const auto next = syncedOffset (x);
    return std::abs (next - offset) <= samePlace || std::abs (next - (offset + loop.getLength())) <= samePlace;
}

void ClipPlayer::start (double x, bool sync)
{
    takeNewPattern();

    const auto length = loop.getLength();
    const auto s = loop.syncTicks.get();

    // A clip already on the loop grid stays exactly where it is: a place recomputed could
    // differ by a rounding error and play an event at the edge twice or never.
    const auto placeAt = sync ? syncedOffset (x) : x;
    if (! (sync && keepsPhaseOnSyncedStart (x)))
        offset = placeAt;
    placed = true;

    for (const auto& step : *pattern)
    {
        if (step.marker == MidiMessageLoop::Marker::sync)
        {
            syncTicks.set (s + placeAt - length);
            break;
        }
    }

    markStarted (x);
}

void ClipPlayer::markStarted (double x)
{
    startTicks.set (x);

    if (playhead.isPlaying())
        play.set (true);

    launcher.setLaunch (true);
    launcher.setLaunchFromRemote (true);
    launcher.clearOtherRemoteLaunches();
}

void ClipPlayer::continueFrom (double startTick, double loopOffset, double sync, HangingNotes& sounding)
{
    takeNewPattern();
    offset = loopOffset;
    placed = true;
    syncTicks.set (sync);
    hangingNotes.takeOver (sounding);
    markStarted (startTick);
}

void ClipPlayer::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart)
{
    if (takeNewPattern())
        hangingNotes.flush (buffer, midi, from, blockStart);

    if (! placed)
        return;

    auto sync = syncTicks.get();
    const auto before = sync;
    renderPattern (*pattern, loop.getLength(), offset, sync, hangingNotes, buffer, midi, from, to, blockStart, playhead.getTempo());
    if (sync != before)
        syncTicks.set (sync);
}

void ClipPlayer::renderPattern (const Pattern& steps, double length, double& offset, double& sync, HangingNotes& hangingNotes,
                                juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double from, double to, double blockStart,
                                const MusicalTime::Tempo& tempo)
{
    const auto numSamples = buffer.getNumSamples();

    // A pass that ended before the block would never reach its "END" and stay silent: a take
    // whose clip reaches the audio thread after its loop end was placed so. It moves on by
    // whole passes, in the same phase.
    for (const auto& step : steps)
    {
        if (step.marker != MidiMessageLoop::Marker::end)
            continue;
        if (const auto behind = from - (step.tick + offset); behind > 0.0)
        {
            const auto passes = std::floor (behind / length) + 1.0;
            offset += passes * length;
            sync += passes * length;
        }
        break;
    }

    int passes = 0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];
        const auto t = step.tick + offset;

        if (! (from <= t && t < to))
            continue;

        if (step.marker == MidiMessageLoop::Marker::end)
        {
            // The next pass: the loop moves one length on and the scan restarts. A loop far
            // shorter than the block (only a damaged file holds one) skips the passes beyond
            // the most one block plays, so that the scan ends whatever its length.
            offset += ++passes < maxPassesPerRender ? length : std::ceil ((to - t) / length) * length;
            i = (size_t) -1;
            continue;
        }

        if (step.marker == MidiMessageLoop::Marker::sync)
        {
            sync += length;
            continue;
        }

        if (step.marker != MidiMessageLoop::Marker::none || step.size == 0)
            continue;

        const juce::MidiMessage message (step.bytes, (int) step.size, t);
        const auto position = blockOffset (t, blockStart, numSamples, tempo);

        if (message.isNoteOn())
        {
            // A loop can bring a key round again before its note-off (a grid that moved an end
            // past the loop's end, a note pulled round from before the start, a file): the
            // sounding note ends first, and a key is never struck while it sounds.
            if (hangingNotes.isSounding (message))
            {
                const auto off = juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber());
                midi.addEvent (off, position);
                hangingNotes.noteOff (off);
            }
            hangingNotes.noteOn (message);
        }
        else if (message.isNoteOff())
        {
            // Only notes this clip struck are ended here; any other note-off would cut a note
            // that another clip or the player's hands hold on this instrument.
            if (! hangingNotes.noteOff (message))
                continue;
        }

        midi.addEvent (step.bytes, (int) step.size, position);
    }
}

void ClipPlayer::catchUp (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double since, double until, double blockStart)
{
    if (! placed || ! (since < until))
        return;

    const auto length = loop.getLength();
    double passStart = 0.0, passEnd = length;
    for (const auto& step : *pattern)
    {
        if (step.marker == MidiMessageLoop::Marker::start)
            passStart = step.tick;
        else if (step.marker == MidiMessageLoop::Marker::end)
            passEnd = step.tick;
    }

    // Passes over by `until` are skipped whole, counted rather than walked (a rounded count
    // is put right by one either way).
    if (const auto behind = until - (passEnd + offset); behind >= 0.0)
    {
        auto passes = std::floor (behind / length) + 1.0;
        if (passEnd + offset + passes * length <= until)
            passes += 1.0;
        else if (passes > 1.0 && passEnd + offset + (passes - 1.0) * length > until)
            passes -= 1.0;
        offset += passes * length;
        syncTicks.set (syncTicks.get() + passes * length);
    }

    render (buffer, midi, std::max (since, passStart + offset), until, blockStart);
}

void ClipPlayer::stop (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart)
{
    hangingNotes.flush (buffer, midi, tick, blockStart);
    play.set (false);
    launcher.setLaunch (false);
    launcher.setLaunchFromRemote (false);
    syncTicks.set (0.0);
}

void ClipPlayer::flushHangingNotes (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double tick, double blockStart)
{
    hangingNotes.flush (buffer, midi, tick, blockStart);
}
