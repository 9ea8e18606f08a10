// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// One listener's registration on one node, ended by reset() or by the owner's destruction:
// a member of the listening object, so no path can leave a registration behind. listenTo()
// moves the registration to another node. Message thread only.
class ScopedListener
{
public:
    explicit ScopedListener (juce::ValueTree::Listener& listenerToRegister) : listener (listenerToRegister) {}
    ~ScopedListener() { reset(); }

    void listenTo (const juce::ValueTree& node)
    {
        if (node == tree)
            return;
        reset();
        if (! node.isValid())
            return;
        tree = node;
        tree.addListener (&listener);
    }

    void reset()
    {
        if (tree.isValid())
            tree.removeListener (&listener);
        tree = {};
    }

    bool isListening() const noexcept { return tree.isValid(); }
    const juce::ValueTree& getNode() const noexcept { return tree; }

private:
    juce::ValueTree::Listener& listener;
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (ScopedListener)
};
