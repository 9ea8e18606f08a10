// SPDX-License-Identifier: GPL-3.0-or-later
#include "UndoRedoButton.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

// The undo and redo buttons are the button list's children at fixed indices, and the playhead is
// looked up from the tree's root.
UndoRedoButton::UndoRedoButton (juce::ValueTree buttonList, juce::UndoManager& um)
    : undo (buttonList.getChild (RemoteButtonIndex::undo)),
      redo (buttonList.getChild (RemoteButtonIndex::redo)),
      playhead (buttonList.getRoot().getChildWithName (ModelIds::PLAYHEAD)),
      undoManager (um)
{
    record.referTo (playhead, ModelIds::record, nullptr);
    // Four sources are listened to: the playhead for record, both buttons for down, and the undo
    // manager for what can be undone.
    playhead.addListener (this);
    undo.tree.addListener (this);
    redo.tree.addListener (this);
    undoManager.addChangeListener (this);
    // The colours are set once at construction and after that only on record or undo-manager
    // changes.
    updateColours();
}

UndoRedoButton::~UndoRedoButton()
{
    undoManager.removeChangeListener (this);
    redo.tree.removeListener (this);
    undo.tree.removeListener (this);
    playhead.removeListener (this);
}

void UndoRedoButton::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // For the playhead, only record matters: it refreshes the cache and recolours, and every other
    // playhead property is ignored.
    if (node == playhead)
    {
        if (property == ModelIds::record)
        {
            record.forceUpdateOfCachedValue();
            updateColours();
        }
        return;
    }

    if (property != ModelIds::down)
        return;

    // The button is picked by tree identity, and changes on any other node are ignored.
    auto* button = node == undo.tree ? &undo : node == redo.tree ? &redo : nullptr;
    if (button == nullptr)
        return;

    button->down.forceUpdateOfCachedValue();
    record.forceUpdateOfCachedValue();
    // Acts on the press, and not at all while recording.
    if (! button->down.get() || record.get())
        return;

    // Each action is checked first, so a press with nothing to undo or redo does nothing.
    if (button == &undo && undoManager.canUndo())
        undoManager.undo();
    else if (button == &redo && undoManager.canRedo())
        undoManager.redo();
}

void UndoRedoButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &undoManager)
        updateColours();
}

void UndoRedoButton::updateColours()
{
    const bool recording = record.get();
    // A button is off-white only when its action is possible and nothing is recording; for
    // example, canUndo is true but recording is on, so undo is black.
    undo.colour = undoManager.canUndo() && ! recording ? colourPalette::offWhite : colourPalette::black;
    redo.colour = undoManager.canRedo() && ! recording ? colourPalette::offWhite : colourPalette::black;
}
