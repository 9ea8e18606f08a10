// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageDispatcher.h"

#include "model/ModelIds.h"
#include "model/Pages.h"

PageDispatcher::PageDispatcher (juce::ValueTree root) : tree (std::move (root)) {}

PageDispatcher::~PageDispatcher()
{
    // The listener goes first, so no page change can dispatch into pages while they are being
    // destroyed.
    rootListener.reset();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        it->reset();
}

void PageDispatcher::buildEveryPage (const RemotePageContext& context)
{
    // The pages are built in page number order, each through its own factory.
    setPage (Page::keyboard, makeKeyboardPage (context));
    setPage (Page::settings, makeSettingsPage (context));
    setPage (Page::sound, makeSoundPage (context));
    setPage (Page::loop, makeLoopPage (context));
    setPage (Page::trackSound, makeTrackSoundPage (context));
    setPage (Page::scene, makeScenePage (context));
    setPage (Page::sceneLoop, makeSceneLoopPage (context));
}

void PageDispatcher::setPage (Page page, std::unique_ptr<RemotePage> object)
{
    // Only a number with a slot can be set, and only before start(); in builds without assertions
    // the slot check alone still guards the write.
    jassert (findPage (page) != nullptr && ! rootListener.isListening());
    if (findPage (page) != nullptr)
        pages[(size_t) page] = std::move (object);
}

RemotePage* PageDispatcher::getPage (Page page) const
{
    return findPage (page) != nullptr ? pages[(size_t) page].get() : nullptr;
}

void PageDispatcher::start()
{
    rootListener.listenTo (tree);
    // Only the keyboard page is entered at start; any other shown page waits for the next change
    // of the property.
    if (juce::VariantConverter<Page>::fromVar (tree[ModelIds::menuFromRemote]) == Page::keyboard)
        if (auto* keyboard = getPage (Page::keyboard))
            keyboard->enter();
}

void PageDispatcher::showPage (Page page)
{
    // Every other page with an object gets its exit, including pages that were never entered.
    for (const auto& row : pageTable)
        if (row.page != page && pages[(size_t) row.page] != nullptr)
            pages[(size_t) row.page]->exit();

    if (auto* shown = getPage (page))
        shown->enter();
}

void PageDispatcher::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A ValueTree only notifies when a property's value actually changes, so writing the page
    // already shown enters nothing again.
    if (node == tree && property == ModelIds::menuFromRemote)
        showPage (juce::VariantConverter<Page>::fromVar (tree[ModelIds::menuFromRemote]));
}
