// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageWatch.h"

PageWatch::PageWatch (juce::ValueTree r, std::function<void (Change)> callback) : root (std::move (r)), onChange (std::move (callback))
{
    // This listener hears every change in the project, so the callback filters down to ROOT's own
    // properties.
    root.addListener (this);
}

PageWatch::~PageWatch() { root.removeListener (this); }

void PageWatch::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != root)
        return;
    // With no callback set, changes are ignored, and only menu and menuFromRemote produce one.
    if (onChange && property == ModelIds::menu)
        onChange (Change::shown);
    else if (onChange && property == ModelIds::menuFromRemote)
        onChange (Change::remote);
}
