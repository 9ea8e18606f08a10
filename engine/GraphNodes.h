// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Small helpers for the processor graphs of the track list and of each track.
namespace GraphNodes
{
// The graph node that a tree's pluginNode property holds; nullptr without a plugin.
inline juce::AudioProcessorGraph::Node::Ptr nodeOf (const juce::var& value)
{
    return dynamic_cast<juce::AudioProcessorGraph::Node*> (value.getObject());
}

// One channel from source to destination. A connection that the graph refuses (a plugin
// without that channel) is left out.
inline void connect (juce::AudioProcessorGraph& graph,
                     const juce::AudioProcessorGraph::Node& source, int sourceChannel,
                     const juce::AudioProcessorGraph::Node& destination, int destinationChannel)
{
    graph.addConnection ({ { source.nodeID, sourceChannel }, { destination.nodeID, destinationChannel } });
}
} // namespace GraphNodes
