// SPDX-License-Identifier: GPL-3.0-or-later
#include "Launcher.h"

#include "engine/Playhead.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

Launcher::Launcher (juce::ValueTree node, Playhead& ph)
    : tree (std::move (node)),
      launchFromRemote (tree, ModelIds::launchFromRemote, this),
      launch (tree, ModelIds::launch, this),
      playhead (ph)
{
    // Read with no undo manager and 0 when the property is missing; only the message thread reads
    // it, so a plain cached value is enough.
    launchQuantization.referTo (tree, ModelIds::launchQuantization, nullptr, 0);
    tree.addListener (this);
}

Launcher::~Launcher()
{
    tree.removeListener (this);
}

void Launcher::detach()
{
    tree.removeListener (this);
}

void Launcher::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // A tree listener also hears property changes of every descendant node, so only this node's
    // own properties are handled.
    if (changedTree != tree)
        return;

    // Each branch refreshes its mirror first: the order in which tree listeners are called is
    // not fixed.
    if (property == ModelIds::launchFromRemote)
    {
        // Another launch is cleared only when the refreshed flag reads true; a remote launch
        // turned off leaves the others alone.
        if (launchFromRemote.refresh())
            clearOtherRemoteLaunches();
    }
    else if (property == ModelIds::launch)
    {
        const bool launched = launch.refresh();
        // The mirror is already refreshed even when nothing may be queued, so isLaunched stays in
        // step with the tree.
        if (! canQueue())
            return;

        // This cached value may not have heard the same change yet, since listener order is not
        // fixed, so it is re-read before use.
        launchQuantization.forceUpdateOfCachedValue();
        const auto tick = MusicalTime::quantiseUp (launchQuantization.get(), playhead.getWindowEnd(), playhead.getTimeSig(), 100);
        launchChanged (launched, tick);
    }
}

void Launcher::setLaunched (bool shouldBeLaunched)
{
    // Both flags are written before the others are cleared.
    setLaunchFlags (shouldBeLaunched);
    if (shouldBeLaunched)
        clearOtherRemoteLaunches();
}

void Launcher::setLaunchFlags (bool value) noexcept
{
    launchFromRemote.set (value);
    launch.set (value);
}
