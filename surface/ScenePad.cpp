// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScenePad.h"

#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

#include <cmath>

namespace
{
using MusicalTime::beatGrid;
using MusicalTime::fullStrength;
using MusicalTime::quarterNoteGrid;

// A denominator has a note value only when it is 1, 2, 4, 8 or 16; any other denominator, such as
// 3 or 0, makes beatGridOf fall back to the quarter-note grid.
bool hasNoteValue (int denominator)
{
    return denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8 || denominator == 16;
}

int beatGridOf (const TimeSig& timeSig)
{
    return hasNoteValue ((int) timeSig.denominator.get()) ? beatGrid : quarterNoteGrid;
}
} // namespace

namespace ScenePage
{
double beatLengthTicks (const TimeSig& timeSig)
{
    const double length = MusicalTime::gridLengthTicks (beatGridOf (timeSig), timeSig);
    // A grid length that is not positive falls back to 960 ticks, so the half-beat window in blink
    // never shrinks to nothing.
    return length > 0.0 ? length : 960.0;
}

double nextBeatAtOrAfter (double ticks, const TimeSig& timeSig)
{
    return MusicalTime::quantiseUp (beatGridOf (timeSig), ticks, timeSig, fullStrength);
}
} // namespace ScenePage

// The base toggles launchFromRemote between green and orange; the playhead is found from the
// scene's root, so a scene that is not yet in a project tree has no playhead to read.
ScenePad::ScenePad (juce::ValueTree scene, juce::UndoManager& um, ChoreTimer& chores)
    : TogglePad (std::move (scene), um, chores, ModelIds::launchFromRemote, colourPalette::green, colourPalette::orange),
      playhead (node.getRoot().getChildWithName (ModelIds::PLAYHEAD)),
      timeSig (playhead.getChildWithName (ModelIds::TIME_SIG)),
      blinkChore (chores, [this] { blink(); })
{
    // None of the three cached values has an undo manager, and their defaults of false, false and
    // 0.0 apply while a property is missing.
    play.referTo (node, ModelIds::play, nullptr, false);
    launch.referTo (node, ModelIds::launch, nullptr, false);
    ticksFreerun.referTo (playhead, ModelIds::ticksFreerun, nullptr, 0.0);
}

ScenePad::~ScenePad() = default;

void ScenePad::attached()
{
    // The count is refreshed before the first beat is set from it, so the blink starts at the
    // first beat at or after the current tick rather than at a stale one.
    ticksFreerun.forceUpdateOfCachedValue();
    nextBeatTicks = ScenePage::nextBeatAtOrAfter (ticksFreerun.get(), timeSig);
    playheadListener.listenTo (playhead);
    blinkChore.start();
}

void ScenePad::detached()
{
    // The chore is stopped first, so blink cannot run against a playhead that is no longer heard.
    blinkChore.stop();
    playheadListener.reset();
    TogglePad::detached();
}

void ScenePad::shortPress()
{
    play.forceUpdateOfCachedValue();
    launch.forceUpdateOfCachedValue();
    // A playing scene with no launch pending is stopped outside the undo history; in every other
    // case the tap toggles the request.
    if (! launch.get() && play.get())
        node.setProperty (ModelIds::play, false, nullptr);
    else
        TogglePad::shortPress();
}

void ScenePad::blink()
{
    if (! isAttached())
        return;

    play.forceUpdateOfCachedValue();
    launch.forceUpdateOfCachedValue();
    // With a launch pending, or with the scene silent, the pad shows its toggle colour instead of
    // blinking.
    if (launch.get() || ! play.get())
    {
        refreshColour();
        return;
    }

    const double beat = ScenePage::beatLengthTicks (timeSig);
    ticksFreerun.forceUpdateOfCachedValue();
    const double t = ticksFreerun.get();

    // The free-running count starts again from 0 when the transport starts; the next beat
    // must follow it back, or the pad would stay dark until the count caught up.
    if (nextBeatTicks - t > beat)
        nextBeatTicks = ScenePage::nextBeatAtOrAfter (t, timeSig);

    // For example, with a 960-tick beat and the next beat at 1920, a tick of 1930 lights green and
    // moves the next beat on to the following beat. Ticks from 1441 to 1920 light orange, and
    // earlier ticks leave the colour as it is.
    if (t > nextBeatTicks)
    {
        nextBeatTicks = ScenePage::nextBeatAtOrAfter (t, timeSig);
        writeColour (colourPalette::green);
    }
    else if (t + beat / 2.0 > nextBeatTicks)
    {
        writeColour (colourPalette::orange);
    }
}

void ScenePad::PlayListener::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // Zeroing the next beat makes the first later step whose count is above 0 light green and find
    // the following beat.
    if (changed == owner.playhead && property == ModelIds::play && (bool) changed[ModelIds::play])
        owner.nextBeatTicks = 0.0;
}

SceneNewPad::SceneNewPad (juce::ValueTree sceneList, juce::UndoManager& um) : PadBinding (std::move (sceneList)), undoManager (um) {}

juce::Colour SceneNewPad::padColour() { return colourPalette::yellow; }

void SceneNewPad::padDownChanged (bool pressed)
{
    // Only the press acts. Starting a new transaction keeps the appended scene a single undo step
    // apart from earlier edits.
    if (! pressed)
        return;
    auto sceneList = node;
    auto& um = undoManager;
    um.beginNewTransaction();
    // The page lays itself out again from inside this: nothing of this object is used after it.
    sceneList.appendChild (ModelDefaults::createScene(), &um);
}
