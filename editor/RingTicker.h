// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// The 40 ms turn of the progress rings of clip and scene cells, a chore on the project's timer:
// a cell joins while its ring moves (a launched clip, a playing scene) and leaves when it stops,
// so the chore runs only while some ring turns. Message thread only.
class RingTicker
{
public:
    static constexpr int intervalMs = 40;
    static constexpr int everyTicks = intervalMs / ChoreTimer::periodMs;

    struct Ring
    {
        virtual ~Ring() = default;
        virtual void advanceRing() = 0;
    };

    explicit RingTicker (ChoreTimer& chores);

    // Joining twice or leaving without having joined does nothing.
    void join (Ring& r);
    void leave (Ring& r);

    void tick();

    bool isRunning() const noexcept { return chore.isRunning(); }
    int size() const noexcept { return (int) rings.size(); }

private:
    std::vector<Ring*> rings;
    ChoreTimer::Chore chore;

    JUCE_DECLARE_NON_COPYABLE (RingTicker)
};

// What the disc and ring of a clip or scene cell show.
namespace ProgressRing
{
// How far a clip's loop has run: fmod (ticks - syncTicks, endTicks) / endTicks, negative before
// the sync point. A loop without length shows no ring.
std::optional<double> clipFraction (double ticks, double syncTicks, double endTicks);

// How far a playing scene has run towards its follow action at followTicks: only while the
// follow action lies ahead and after the scene's start.
std::optional<double> sceneFraction (double ticks, double startTicks, double followTicks);

// The area the disc and ring cover in a cell of the given size.
juce::Rectangle<int> area (int width, int height);

// The part of that area a ring changes in when its fraction goes from one value to another,
// which a turn repaints.
juce::Rectangle<int> changedArea (int width, int height, double from, double to);

// The disc (launched: green, else orange; lighter under the mouse), its outline and, when given,
// the ring swept clockwise from the top by the fraction.
void paint (juce::Graphics& g, int width, int height, bool launched, bool mouseOver, std::optional<double> fraction);

// The two parts of paint: the disc with its outline, which stays while the ring turns, and the ring.
void paintDisc (juce::Graphics& g, int width, int height, bool launched, bool mouseOver);
void paintRing (juce::Graphics& g, int width, int height, bool mouseOver, double fraction);
} // namespace ProgressRing
