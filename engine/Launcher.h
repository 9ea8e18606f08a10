// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AudioPropertyWrapper.h"

#include <juce_data_structures/juce_data_structures.h>

class Playhead;

// Turns the editor's and the controller's writes of a node's `launch` into launch and stop
// events on the grid of its `launchQuantization`; a clip's and a scene's launcher say what
// queuing an event means for them. The engine's own writes go through the mirrors below, which
// do not call the launcher back, so they never queue events.
class Launcher : public juce::ValueTree::Listener
{
public:
    Launcher (juce::ValueTree node, Playhead& playhead);
    ~Launcher() override;

    // Message thread.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    // The node left the tree: no more events come from it.
    void detach();

    // Either thread: unchooses the other remote launches that this launch excludes.
    virtual void clearOtherRemoteLaunches() = 0;
    // Either thread: writes both flags; true also clears the other remote launches.
    void setLaunched (bool shouldBeLaunched);

    // Either thread: mirror writes (atomics); nothing is queued.
    bool isLaunched() const noexcept { return launch.get(); }
    bool isLaunchedFromRemote() const noexcept { return launchFromRemote.get(); }
    void setLaunch (bool value) noexcept { launch.set (value); }
    void setLaunchFromRemote (bool value) noexcept { launchFromRemote.set (value); }
    void setLaunchFlags (bool value) noexcept;

protected:
    // Message thread: the editor or the controller changed `launch`. The launch or stop is due
    // at tick, the first grid point at or after the end of the current block.
    virtual void launchChanged (bool launched, double tick) = 0;
    // Message thread: false while a change of `launch` must queue nothing.
    virtual bool canQueue() const { return true; }

    juce::ValueTree tree;

private:
    // Written by the audio thread (players, lists) and the message thread (tree), read by both.
    AudioPropertyWrapper<bool> launchFromRemote;
    AudioPropertyWrapper<bool> launch;
    // Message thread only.
    juce::CachedValue<int> launchQuantization;
    Playhead& playhead;

    JUCE_DECLARE_NON_COPYABLE (Launcher)
};
