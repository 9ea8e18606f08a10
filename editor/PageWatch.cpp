// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageWatch.h"

#include "model/ModelIds.h"

PageWatch::PageWatch (juce::ValueTree r, std::function<void (Change)> callback) : root (std::move (r)), onChange (std::move (callback))
{
    menu.referTo (root, ModelIds::menu, nullptr);
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
    root.addListener (this);
}

PageWatch::~PageWatch() { root.removeListener (this); }

void PageWatch::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != root)
        return;
    if (property == ModelIds::menu)
    {
        menu.forceUpdateOfCachedValue();
        if (onChange)
            onChange (Change::shown);
    }
    else if (property == ModelIds::menuFromRemote)
    {
        menuFromRemote.forceUpdateOfCachedValue();
        if (onChange)
            onChange (Change::remote);
    }
}
