// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundTab.h"

#include "model/ModelIds.h"

namespace
{
// Looks up the project's sound list. JUCE returns an invalid tree for a missing child, so a root
// without SOUND_LIST gives the matrix and the plugin list invalid trees.
juce::ValueTree soundList (const juce::ValueTree& root) { return root.getChildWithName (ModelIds::SOUND_LIST); }
} // namespace

SoundTab::SoundTab (juce::ValueTree root, juce::UndoManager& um)
    : tree (std::move (root)),
      matrix (soundList (tree).getChildWithName (ModelIds::BANK_LIST), um),
      pluginList (soundList (tree).getChildWithName (ModelIds::FORMAT_LIST), um)
{
    // The root listener also hears property changes from every node below the root.
    tree.addListener (this);
    addAndMakeVisible (matrix);
    addAndMakeVisible (pluginList);
}

SoundTab::~SoundTab() { tree.removeListener (this); }

void SoundTab::resized()
{
    centreMatrix (matrix);
    pluginList.setBounds (getLeftArea());
}

void SoundTab::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The node check keeps only the root's own menuFromRemote, because the listener on the root
    // also hears properties of that name set anywhere below it.
    if (node == tree && property == ModelIds::menuFromRemote)
        pluginList.updateEnablement();
}
