// SPDX-License-Identifier: GPL-3.0-or-later
#include "SubPageButtonList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"

// The buttons view is made from buttonListNode after the move, which works because buttonListNode
// is declared before buttons.
SubPageButtonList::SubPageButtonList (juce::ValueTree rootNode, juce::ValueTree buttonList, Exit first, Exit second)
    : root (std::move (rootNode)),
      buttonListNode (std::move (buttonList)),
      buttons (buttonListNode),
      exits { first, second }
{
    // Page changes go straight to the tree with no undo manager, so leaving a page is never an
    // undo step.
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
}

SubPageButtonList::~SubPageButtonList() = default;

void SubPageButtonList::enter()
{
    // Only buttons settings to up are coloured, and never past the end of a shorter list; buttons
    // outside that range keep their colour.
    for (int i = RemoteButtonIndex::settings; i <= RemoteButtonIndex::up && i < buttons.size(); ++i)
    {
        auto colour = colourPalette::black;
        // If both exits name the same button, the second exit's colour wins.
        for (auto& exit : exits)
            if (i == exit.button)
                colour = exit.colour;
        ControlColour::set (buttons[i].colour, colour);
    }
    // Listening starts only after the colours are set, and isActive turns true from here on.
    buttonListener.listenTo (buttonListNode);
}

void SubPageButtonList::exit() { buttonListener.reset(); }

void SubPageButtonList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Ignored while exited, and for any property other than down or any node that is not a direct
    // child of the button list.
    if (! isActive() || property != ModelIds::down || node.getParent() != buttonListNode)
        return;

    const int index = buttonListNode.indexOf (node);
    const Exit* exit = nullptr;
    for (auto& e : exits)
        if (index == e.button)
            exit = &e;
    if (exit == nullptr)
        return;

    auto& down = buttons[index].down;
    // Acts on release: a press of an exit button returns here without doing anything.
    down.forceUpdateOfCachedValue();
    if (down.get())
        return;

    // The target is copied to a local so the write below does not read from exits while the page
    // is being left.
    const auto target = exit->page;
    // Refreshed first so the assignment compares with the tree's current page; a stale cache equal
    // to the target would skip the write.
    menuFromRemote.forceUpdateOfCachedValue();
    // Leaves the page: nothing of this object may be used after it.
    menuFromRemote = target;
}
