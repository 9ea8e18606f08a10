// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundCells.h"

#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundBrowserLists.h"

bool TrackCount::roomForOneMore (const juce::ValueTree& trackList)
{
    // This counts every child of the list, of any type: with 10 there is room, with 11 there is
    // none; an invalid list never has room.
    return trackList.isValid() && trackList.getNumChildren() < maximum;
}

TrackCount::Watch::Watch (juce::ValueTree t, std::function<void()> f) : trackList (std::move (t)), onChange (std::move (f))
{
    trackList.addListener (this);
}

TrackCount::Watch::~Watch() { trackList.removeListener (this); }

void TrackCount::Watch::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // A listener on the list hears its whole subtree too, so only the list's own TRACK children
    // count.
    if (parent == trackList && child.hasType (ModelIds::TRACK))
        onChange();
}

void TrackCount::Watch::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == trackList && child.hasType (ModelIds::TRACK))
        onChange();
}

SoundCell::SoundCell (juce::ValueTree node) : tree (std::move (node))
{
    // Both cached values read and write the node with no undo manager.
    name.referTo (tree, ModelIds::name, nullptr);
    select.referTo (tree, ModelIds::select, nullptr);
    tree.addListener (this);

    // The caption takes the name once; the listener below follows select only.
    caption.setText (name.get());
    addAndMakeVisible (caption);

    setColours (colourPalette::navy, colourPalette::navyLight, colourPalette::navyLight);
    setOnColours (colourPalette::blue, colourPalette::blueLight, colourPalette::blueLight);
    shouldUseOnColours (true);
    // Shows the node's selection without running a click.
    setToggleState (select.get(), juce::dontSendNotification);
}

SoundCell::~SoundCell() { tree.removeListener (this); }

void SoundCell::resized()
{
    HexButton::resized();
    caption.setSize (getWidth(), getHeight() / 2);
    caption.setCentrePosition (getWidth() / 2, getHeight() / 2);
}

void SoundCell::clicked (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isLeftButtonDown())
        leftClicked();
}

// Through the node, not the cached value: a listener may delete this cell (and the cached
// value's identifier with it) while the write is delivered.
void SoundCell::leftClicked() { writeSelect (tree, ! select.get()); }

void SoundCell::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != tree || property != ModelIds::select)
        return;
    // The cached value may not have heard of this change yet, since listeners are told in no set
    // order; it is read again before the toggle shows it.
    select.forceUpdateOfCachedValue();
    setToggleState (select.get(), juce::dontSendNotification);
}

// ---------------------------------------------------------------------------------------------

PresetCell::PresetCell (juce::ValueTree preset, juce::UndoManager& um) : SoundCell (std::move (preset)), undoManager (um)
{
    category.referTo (tree, ModelIds::category, nullptr);
    bank.referTo (tree, ModelIds::bank, nullptr);
    pluginName.referTo (tree, ModelIds::pluginName, nullptr);
    pluginFormat.referTo (tree, ModelIds::pluginFormat, nullptr);
}

juce::MemoryBlock PresetCell::pluginState() const
{
    // The data is null when the property is missing or not binary, which gives an empty block.
    if (const auto* data = tree[ModelIds::pluginState].getBinaryData())
        return *data;
    return {};
}

// The result is invalid when the preset's root has no TRACK_LIST, and then the cell never adds a
// track.
juce::ValueTree PresetCell::trackList() const { return tree.getRoot().getChildWithName (ModelIds::TRACK_LIST); }

PresetHex::PresetHex (juce::ValueTree preset, juce::UndoManager& um) : PresetCell (std::move (preset), um) {}

void PresetHex::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The framework delivers double-clicks to disabled components too.
    if (! e.mods.isLeftButtonDown() || ! isEnabled())
        return;
    // The selection is written before the transaction begins and without undo, so only the new
    // track is undone.
    writeSelect (tree, true);
    undoManager.beginNewTransaction();
    auto tracks = trackList();
    // A full track list, or a missing one, leaves only the selection changed.
    if (! TrackCount::roomForOneMore (tracks))
        return;
    tracks.appendChild (ModelDefaults::createTrackWithPreset (name.get(), category.get(), bank.get(), pluginName.get(),
                                                              pluginFormat.get(), pluginState()),
                        &undoManager);
}

TrackPresetHex::TrackPresetHex (juce::ValueTree preset, juce::UndoManager& um) : PresetCell (std::move (preset), um) {}

void TrackPresetHex::leftClicked()
{
    // Copies first: the writes below reach listeners that may rebuild the cells.
    const auto node = tree;
    const juce::String presetName = name.get(), presetCategory = category.get(), presetBank = bank.get();
    const juce::String plugin = pluginName.get(), format = pluginFormat.get();
    const juce::MemoryBlock state = pluginState();
    // This is a reference to the manager itself, so it stays good even if a write deletes this
    // cell.
    auto& um = undoManager;
    const auto tracks = trackList();

    // Unlike a plain cell's click, this never deselects: a selected preset stays selected.
    if (! select.get())
        writeSelect (node, true);

    // Children are visited in order; only the first armed TRACK is loaded, and with none armed
    // only the selection changes.
    for (auto track : tracks)
    {
        if (! track.hasType (ModelIds::TRACK) || ! (bool) track[ModelIds::arm])
            continue;
        // Each load is its own undo step, apart from the select write before it.
        um.beginNewTransaction();
        if (track[ModelIds::pluginName].toString() != plugin)
            track.setProperty (ModelIds::pluginName, plugin, &um);
        if (track[ModelIds::pluginFormat].toString() != format)
            track.setProperty (ModelIds::pluginFormat, format, &um);
        track.setProperty (ModelIds::pluginState, juce::var (state), &um);
        track.setProperty (ModelIds::presetName, presetName, &um);
        track.setProperty (ModelIds::presetCategory, presetCategory, &um);
        track.setProperty (ModelIds::presetBank, presetBank, &um);
        return;
    }
}
