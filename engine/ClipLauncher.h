// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AudioPropertyWrapper.h"

#include <juce_data_structures/juce_data_structures.h>

class Clip;
class Playhead;

// Turns the editor's and the controller's writes of a clip's `launch` into launch and stop
// events on the grid of the clip's `launchQuantization`. The engine's own writes go through
// the mirrors below, which do not call the launcher back, so they never queue events.
class ClipLauncher : public juce::ValueTree::Listener
{
public:
    ClipLauncher (juce::ValueTree clipTree, Playhead& playhead, Clip& clip);
    ~ClipLauncher() override;

    // Message thread.
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    // Either thread: on an exclusive track, unchooses the other clips' remote launches.
    void clearOtherRemoteLaunches();
    // Message thread: every launched scene is marked as no longer launched.
    void resetLaunchedScenes();
    // Either thread: writes both flags; true also clears the other clips' remote launches.
    void setLaunched (bool shouldBeLaunched);

    // Either thread (atomics).
    bool isLaunched() const noexcept { return launch.get(); }
    void setLaunch (bool value) noexcept { launch.set (value); }
    void setLaunchFromRemote (bool value) noexcept { launchFromRemote.set (value); }

private:
    juce::ValueTree tree;
    // Written by the audio thread (player, clip list) and the message thread (tree), read by both.
    AudioPropertyWrapper<bool> launchFromRemote;
    AudioPropertyWrapper<bool> launch;
    // Message thread only.
    juce::CachedValue<int> launchQuantization;
    Playhead& playhead;
    Clip& clip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipLauncher)
};
