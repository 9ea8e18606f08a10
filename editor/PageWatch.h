// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModelIds.h"
#include "model/Pages.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The two pages the window's parts follow: the one the window shows (ROOT menu) and the one the
// controller shows (menuFromRemote). Message thread.
class PageWatch : private juce::ValueTree::Listener
{
public:
    enum class Change
    {
        shown,
        remote
    };

    PageWatch (juce::ValueTree root, std::function<void (Change)> onChange);
    ~PageWatch() override;

    Page shown() const { return juce::VariantConverter<Page>::fromVar (root[ModelIds::menu]); }
    Page remote() const { return juce::VariantConverter<Page>::fromVar (root[ModelIds::menuFromRemote]); }
    // The controller shows a page of its own: the window's controls for it give way.
    bool controllerLeads() const { return remote() != Page::keyboard; }
    bool bothShowOnePage() const { return shown() == remote(); }

    // Shows a page in the window (not an undoable edit).
    void show (Page page) { root.setProperty (ModelIds::menu, juce::VariantConverter<Page>::toVar (page), nullptr); }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    // Read, not cached: a cached value would be one more listener on ROOT, which hears every
    // change anywhere in the project.
    juce::ValueTree root;
    std::function<void (Change)> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageWatch)
};
