// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginWindow.h"

PluginWindow::PluginWindow (juce::AudioProcessorGraph::Node::Ptr n)
    : juce::DocumentWindow ({}, juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      node (std::move (n))
{
    takeEditor();
}

PluginWindow::~PluginWindow()
{
    // The editor goes before the node lets the plugin go.
    clearContentComponent();
}

juce::AudioProcessor* PluginWindow::getPlugin() const { return node != nullptr ? node->getProcessor() : nullptr; }

juce::AudioProcessorEditor* PluginWindow::getEditor() const
{
    return dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent());
}

void PluginWindow::takeEditor()
{
    auto* plugin = getPlugin();
    if (plugin == nullptr || getContentComponent() != nullptr)
        return;
    // The plugin's active editor, or a new one; the window owns it and follows its size.
    if (auto* editor = plugin->createEditorIfNeeded())
        setContentOwned (editor, true);
}

void PluginWindow::show()
{
    takeEditor();
    setVisible (true);
    toFront (true);
}

void PluginWindow::closeButtonPressed() { setVisible (false); }
