// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"
#include "surface/TogglePad.h"
#include "surface/PadBinding.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ScenePage
{
// The length of one beat in ticks for the signature: the note value of its denominator, and a
// quarter note for a denominator that has no note value of its own. Never 0.
double beatLengthTicks (const TimeSig& timeSig);
// The first beat at or after a tick, on the same beats.
double nextBeatAtOrAfter (double ticks, const TimeSig& timeSig);
} // namespace ScenePage

// A scene's pad on the scene page. A tap requests the scene (green) or withdraws the request
// (orange), or stops a scene that plays with no launch pending; holding it one second deletes
// the scene. While the scene plays with no launch pending the pad blinks with the beat: green
// through the first half of each beat, orange through the second. Message thread only.
class ScenePad : public TogglePad
{
public:
    ScenePad (juce::ValueTree scene, juce::UndoManager& undoManager, ChoreTimer& chores);
    ~ScenePad() override;

    const juce::ValueTree& getScene() const noexcept { return node; }

    // One step of the beat blink, as its chore runs it on every tick while attached.
    void blink();
    bool isBlinkRunning() const noexcept { return blinkChore.isRunning(); }

private:
    // Hears the transport start on PLAYHEAD.
    struct PlayListener : public juce::ValueTree::Listener
    {
        explicit PlayListener (ScenePad& p) : owner (p) {}
        void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
        ScenePad& owner;
    };

    void attached() override;
    void detached() override;
    void shortPress() override;
    void longPress() override { stopAndRemoveNode(); }

    juce::CachedValue<bool> play, launch;
    juce::ValueTree playhead;
    juce::CachedValue<double> ticksFreerun;
    TimeSig timeSig;
    // Message thread: the free-running tick at which the next beat starts.
    double nextBeatTicks = 0.0;
    ChoreTimer::Chore blinkChore;
    PlayListener playListener { *this };
    ScopedListener playheadListener { playListener };

    JUCE_DECLARE_NON_COPYABLE (ScenePad)
};

// The yellow pad after the last scene: a press appends a new scene as one undo step.
class SceneNewPad : public PadBinding
{
public:
    SceneNewPad (juce::ValueTree sceneList, juce::UndoManager& undoManager);

private:
    juce::Colour padColour() override;
    bool showsProperty (const juce::Identifier&) const override { return false; }
    void padDownChanged (bool pressed) override;

    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE (SceneNewPad)
};
