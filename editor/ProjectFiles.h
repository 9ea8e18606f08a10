// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/TreeReader.h"

#include <juce_data_structures/juce_data_structures.h>

// The project ("*.tlnproject") and preset ("*.tlnpreset") files: one tree each in the
// framework's value-tree stream form, nothing before or after it. Message thread: saving asks
// the hosted plugins for their state.
namespace ProjectFiles
{
inline const juce::String projectExtension (".tlnproject");
inline const juce::String presetExtension (".tlnpreset");
inline const juce::String projectPattern ("*.tlnproject");

// The file with the extension appended when its name lacks it, so that what the user typed
// without it is still found by Open and by the preset scan.
juce::File withExtension (const juce::File& file, const juce::String& extension);

// A copy of the live ROOT as a project file holds it: page numbers, transport and the
// controller's connection reset, each hosted plugin's current state taken, the run-time plugin
// nodes and the sound library left out. The live tree is not touched.
juce::ValueTree createProjectTree (const juce::ValueTree& root);

// The PRESET of the plugin a TRACK hosts, with the plugin's current state; invalid when the
// track hosts none.
juce::ValueTree createPresetTree (const juce::ValueTree& track);

// Writes the tree to a temporary file beside the target and replaces the target with it only
// when everything was written, so that a failed save leaves the old file as it was. A tree that
// the reader would refuse with these limits (too many elements, too large a file) is not
// written: what a save writes, Open reads.
juce::Result writeTree (const juce::ValueTree& tree, const juce::File& target,
                        const TreeReader::Limits& limits = TreeReader::projectLimits());

juce::Result saveProject (const juce::ValueTree& root, const juce::File& target);
juce::Result savePreset (const juce::ValueTree& track, const juce::File& target);

// A project file read with the limits for files from outside. What only a live controller may
// set is released (menuFromRemote 0, no pad or button held, the slider untouched, the knobs at
// rest): the controller that held it is not the one that will be connected.
TreeReader::Result readProject (const juce::File& file);

// The message shown when a file cannot be opened or saved.
juce::String openFailedText (const juce::File& file, const juce::String& reason);
juce::String saveFailedText (const juce::File& file, const juce::String& reason);
} // namespace ProjectFiles
