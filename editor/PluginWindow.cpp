// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginWindow.h"

#if JUCE_LINUX
// Declared here rather than through Xlib's header, whose macros would leak into the files
// compiled with this one; the handler's two arguments are pointers to the display and event.
extern "C" int (*XSetErrorHandler (int (*handler) (void*, void*))) (void*, void*);
#endif

namespace
{
// A plugin's window toolkit may replace the process's X error handler with one that ends the
// process on any error (amsynth's does). The host's window code meets errors that do no harm
// (a plugin's child window already gone when it is looked up), so the handler in place before
// the plugin made its editor is put back afterwards.
class KeepXErrorHandler
{
public:
#if JUCE_LINUX
    KeepXErrorHandler() : handler (XSetErrorHandler (nullptr)) { XSetErrorHandler (handler); }
    ~KeepXErrorHandler() { XSetErrorHandler (handler); }

private:
    int (*handler) (void*, void*);
#endif
};
} // namespace

PluginWindow::PluginWindow (juce::AudioProcessorGraph::Node::Ptr n)
    : juce::DocumentWindow ({}, juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      node (std::move (n))
{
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
    const KeepXErrorHandler keep;
    if (auto* editor = plugin->createEditorIfNeeded())
        setContentOwned (editor, true);
}

bool PluginWindow::show()
{
    takeEditor();
    if (getEditor() == nullptr)
        return false;
    setVisible (true);
    toFront (true);
    return true;
}

void PluginWindow::closeButtonPressed() { setVisible (false); }
