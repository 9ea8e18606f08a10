// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageDispatcher.h"

#include "model/ModelIds.h"

PageDispatcher::PageDispatcher (juce::ValueTree root) : tree (std::move (root)) {}

PageDispatcher::~PageDispatcher()
{
    rootListener.reset();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        it->reset();
}

void PageDispatcher::buildEveryPage (const RemotePageContext& context)
{
    setPage (Page::keyboard, makeKeyboardPage (context));
    setPage (Page::settings, makeSettingsPage (context));
    setPage (Page::sound, makeSoundPage (context));
    setPage (Page::loop, makeLoopPage (context));
    setPage (Page::trackSound, makeTrackSoundPage (context));
    setPage (Page::scene, makeScenePage (context));
    setPage (Page::sceneLoop, makeSceneLoopPage (context));
}

void PageDispatcher::setPage (int page, std::unique_ptr<RemotePage> object)
{
    jassert (juce::isPositiveAndBelow (page, Page::count) && ! rootListener.isListening());
    if (juce::isPositiveAndBelow (page, Page::count))
        pages[(size_t) page] = std::move (object);
}

RemotePage* PageDispatcher::getPage (int page) const
{
    return juce::isPositiveAndBelow (page, Page::count) ? pages[(size_t) page].get() : nullptr;
}

void PageDispatcher::start()
{
    rootListener.listenTo (tree);
    if ((int) tree[ModelIds::menuFromRemote] == Page::keyboard)
        if (auto* keyboard = getPage (Page::keyboard))
            keyboard->enter();
}

void PageDispatcher::showPage (int page)
{
    for (int i = 0; i < Page::count; ++i)
        if (i != page && pages[(size_t) i] != nullptr)
            pages[(size_t) i]->exit();

    if (auto* shown = getPage (page))
        shown->enter();
}

void PageDispatcher::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node == tree && property == ModelIds::menuFromRemote)
        showPage ((int) tree[ModelIds::menuFromRemote]);
}
