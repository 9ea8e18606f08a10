// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Reads one tree in the framework's value-tree stream form (what juce::ValueTree::writeToStream
// writes) from a file that may be damaged or crafted. The framework's own reader trusts every
// count in the stream: it reserves what a count says and recurses without a limit, so a few
// bytes can exhaust memory or the stack. This one checks every count and size against what is
// left of the stream before it uses it, limits the depth, the number of elements and the file
// size, and refuses anything it does not fully understand (a truncated stream, bytes after the
// tree, an unknown value type, text that is not UTF-8) instead of returning part of a tree.
// Any thread; it touches nothing but its own result.
namespace TreeReader
{
struct Limits
{
    juce::int64 maxFileBytes;
    // Nesting of nodes and of arrays inside values, together.
    int maxDepth;
    // Nodes, properties and array elements, together: what the tree will cost in memory.
    int maxElements;
    // Properties of one node: setting a property searches the node's others.
    int maxPropertiesPerNode;
};

// Project files: twice the elements of the largest project the program makes (every track
// with the most clips it records, each of the largest take), so that a project opened from a
// file made elsewhere can grow a little and still be saved.
Limits projectLimits();
// Preset files: one node with one plugin state.
Limits presetLimits();

// The elements of the largest project the program makes, as its file holds them.
int largestProjectElements();

// Why a tree, written by the framework, would not be read with these limits (too many elements,
// too deep, too many properties on a node, a name or a text the writer would not give back as
// it stands); empty when it would. The size of the file is known only once it is written.
juce::String whyNotReadable (const juce::ValueTree& tree, const Limits& limits);

// Why a tree whose file would be larger than the limits allow is not written.
juce::String tooLargeToWriteText();

struct Result
{
    juce::ValueTree tree; // invalid when refused
    juce::String error;   // why it was refused, for the user; empty on success

    bool wasOk() const { return tree.isValid(); }
};

Result readFile (const juce::File& file, const Limits& limits);
Result readData (const void* data, size_t numBytes, const Limits& limits);
} // namespace TreeReader
