// SPDX-License-Identifier: GPL-3.0-or-later
#include "PadBinding.h"

#include "model/ModelIds.h"

PadBinding::PadBinding (juce::ValueTree modelNode) : node (std::move (modelNode))
{
    nodeListener.listenTo (node);
}

PadBinding::~PadBinding()
{
    padListener.reset();
    pad.reset();
}

void PadBinding::attachToPad (const juce::ValueTree& padNode)
{
    // Laid out again on the pad it holds: a press in progress there goes on.
    if (pad != nullptr && pad->tree == padNode)
    {
        refreshColour();
        return;
    }

    detach();
    pad = std::make_unique<RemotePad> (padNode);
    padListener.listenTo (padNode);
    refreshColour();
    attached();
}

void PadBinding::detach()
{
    padListener.reset();
    pad.reset();
    detached();
}

void PadBinding::refreshColour()
{
    if (pad != nullptr)
        writeColour (padColour());
}

void PadBinding::writeColour (juce::Colour colour)
{
    if (pad == nullptr)
        return;
    // The cached value may lag behind the tree inside another listener's callback; the
    // comparison that skips equal writes must see the tree's value.
    pad->colour.forceUpdateOfCachedValue();
    pad->colour = colour;
}

void PadBinding::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    if (pad == nullptr)
        return;

    if (changed == node)
    {
        if (showsProperty (property))
            refreshColour();
    }
    else if (changed == pad->tree && property == ModelIds::down)
    {
        pad->down.forceUpdateOfCachedValue();
        padDownChanged (pad->down.get());
    }
}
