// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes as a project file and as a preset file, through the reader
// that opening a project and the preset scan use, then through what opening does with a tree it
// accepts (the completeness check and the ranges brought in) before an engine is built on it.
// A tree that the reader accepts must be one that saving would write (the writer's own check
// agrees with the reader), and must be written back and read again unchanged (compared as
// written, since a value such as NaN is not equal to itself).
#include "model/ModelIds.h"
#include "model/ProjectCheck.h"
#include "model/TreeReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace
{
juce::MemoryBlock written (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

void readBackUnchanged (const juce::ValueTree& tree, const TreeReader::Limits& limits)
{
    if (TreeReader::whyNotReadable (tree, limits).isNotEmpty())
        __builtin_trap();
    const auto bytes = written (tree);
    const auto again = TreeReader::readData (bytes.getData(), bytes.getSize(), limits);
    if (! again.wasOk() || written (again.tree) != bytes)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto project = TreeReader::readData (data, size, TreeReader::projectLimits());
    if (project.wasOk() == project.error.isNotEmpty())
        __builtin_trap();
    if (project.wasOk())
    {
        readBackUnchanged (project.tree, TreeReader::projectLimits());
        if (project.tree.hasType (ModelIds::ROOT) && ProjectCheck::isCompleteRoot (project.tree))
            ProjectCheck::bringIntoRange (project.tree);
    }

    const auto preset = TreeReader::readData (data, size, TreeReader::presetLimits());
    if (preset.wasOk())
        readBackUnchanged (preset.tree, TreeReader::presetLimits());
    return 0;
}
