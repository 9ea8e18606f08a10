// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Pages.h"
#include "model/ScopedListener.h"
#include "surface/RemotePage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

// Owns the controller's page objects and follows ROOT's menuFromRemote: on every change it
// runs the exit of every page other than the new one, in page order, and then the new page's
// entry, so no page's exit can undo what the entered page has just coloured. Pages are
// destroyed from the last page number back to the first. Message thread only.
class PageDispatcher : private juce::ValueTree::Listener
{
public:
    explicit PageDispatcher (juce::ValueTree root);
    ~PageDispatcher() override;

    // Before start(): builds the object of every page, in page order.
    void buildEveryPage (const RemotePageContext& context);
    // Before start(): the page object for a page number (nullptr leaves the slot empty).
    void setPage (Page page, std::unique_ptr<RemotePage> object);
    // nullptr for a page without an object, or a number that names no page.
    RemotePage* getPage (Page page) const;

    // Starts following the page; enters the keyboard page if it is the one shown (a project
    // opens on it), and no other.
    void start();

    // The dispatch of a change to the given page.
    void showPage (Page page);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    juce::ValueTree tree;
    std::array<std::unique_ptr<RemotePage>, (size_t) numPages> pages;
    ScopedListener rootListener { *this };

    JUCE_DECLARE_NON_COPYABLE (PageDispatcher)
};
