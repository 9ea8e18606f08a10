// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The desktop window of a track's hosted plugin, holding the plugin's own editor. Closing it
// only hides it.
//
// The editor is made the first time the window is shown, not with the window: a plugin's editor
// runs its own threads, timers and windows (some open a window of their own as they start), and
// some plugins cannot close an editor that was never on screen without crashing or hanging.
//
// The window keeps the plugin's graph node, and with it the plugin, alive for as long as it
// lives, so its editor never outlives its plugin. The engine deletes a plugin's editor when it
// drops the plugin (a swap, a failed load, the track's end); the window then holds nothing, and
// showing it again asks the plugin for a new editor.
class PluginWindow : public juce::DocumentWindow
{
public:
    explicit PluginWindow (juce::AudioProcessorGraph::Node::Ptr node);
    ~PluginWindow() override;

    void closeButtonPressed() override;

    // Shows the window with the plugin's editor, made now if the window holds none (its first
    // showing, or the plugin's editor was deleted). False, and nothing shown, when the plugin
    // gives no editor.
    bool show();

    juce::AudioProcessor* getPlugin() const;
    juce::AudioProcessorEditor* getEditor() const;

private:
    void takeEditor();

    juce::AudioProcessorGraph::Node::Ptr node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
