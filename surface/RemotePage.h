// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"
#include "surface/KnobTurn.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// One controller page's object, entered and left by the page dispatcher. Its parts (the
// page's button, knob and pad lists) are entered and left the same way, through enter() and
// exit() of their own, which only the page calls. Message thread only.
class RemotePage
{
public:
    virtual ~RemotePage() = default;

    // The page is shown: colour every control the page uses, then listen to them.
    virtual void enter() = 0;
    // Another page is shown (also when this one was not): stop listening to the controls.
    virtual void exit() = 0;
};

// What every page is built on.
struct RemotePageContext
{
    juce::ValueTree root;
    juce::UndoManager& undoManager;
    const MillisecondClock& clock;
    // The project's tick: the pages' blinks, displays and long presses run on it.
    ChoreTimer& chores;
};

// The pages, one per page number, each defined in its own page's file; a page without an
// object of its own answers nullptr and the controller shows nothing particular there.
std::unique_ptr<RemotePage> makeKeyboardPage (const RemotePageContext& context);
std::unique_ptr<RemotePage> makeSettingsPage (const RemotePageContext& context);
std::unique_ptr<RemotePage> makeSoundPage (const RemotePageContext& context);
std::unique_ptr<RemotePage> makeLoopPage (const RemotePageContext& context);
std::unique_ptr<RemotePage> makeTrackSoundPage (const RemotePageContext& context);
std::unique_ptr<RemotePage> makeScenePage (const RemotePageContext& context);
std::unique_ptr<RemotePage> makeSceneLoopPage (const RemotePageContext& context);
