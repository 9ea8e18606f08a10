// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Launcher.h"

class Clip;

// A clip's launcher: launches and stops go to its track's launch queue.
class ClipLauncher : public Launcher
{
public:
    ClipLauncher (juce::ValueTree clipTree, Playhead& playhead, Clip& clip);

    // Either thread: on an exclusive track, unchooses the other clips' remote launches.
    void clearOtherRemoteLaunches() override;
    // Message thread: every launched scene is marked as no longer launched.
    void resetLaunchedScenes();

private:
    bool canQueue() const override;
    void launchChanged (bool launched, double tick) override;

    Clip& clip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipLauncher)
};
