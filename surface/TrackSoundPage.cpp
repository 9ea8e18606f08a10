// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackSoundPage.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "model/SoundBrowserLists.h"
#include "surface/ControlColour.h"
#include "surface/RemoteNodes.h"
#include "surface/SoundPage.h"

// The select flag shows blue while the preset is selected and navy otherwise.
TrackPresetPad::TrackPresetPad (juce::ValueTree preset, juce::UndoManager& um)
    : PadBinding (std::move (preset)),
      selected (node, ModelIds::select, colourPalette::blue, colourPalette::navy),
      undoManager (um)
{
    // These fields are bound without undo and read as an empty string when the property is absent.
    name.referTo (node, ModelIds::name, nullptr, {});
    category.referTo (node, ModelIds::category, nullptr, {});
    bank.referTo (node, ModelIds::bank, nullptr, {});
    pluginName.referTo (node, ModelIds::pluginName, nullptr, {});
    pluginFormat.referTo (node, ModelIds::pluginFormat, nullptr, {});
}

void TrackPresetPad::padDownChanged (bool pressed)
{
    // Only the press acts; the release is ignored.
    if (! pressed)
        return;
    // Re-lays the page out, re-binding this cell; the cell itself lives on.
    writeSelect (node, true);
    // The select is written even when no track is armed.
    loadIntoArmedTrack();
}

void TrackPresetPad::loadIntoArmedTrack()
{
    // The first TRACK child with arm set wins; other armed tracks are left alone, and with no
    // armed track nothing is loaded.
    auto trackList = node.getRoot().getChildWithName (ModelIds::TRACK_LIST);
    juce::ValueTree track;
    for (const auto& candidate : trackList)
    {
        if (candidate.hasType (ModelIds::TRACK) && (bool) candidate[ModelIds::arm])
        {
            track = candidate;
            break;
        }
    }
    if (! track.isValid())
        return;

    // Copies: the track's listeners load the plugin from inside these writes.
    const auto newPluginName = pluginName.get(), newPluginFormat = pluginFormat.get();
    const auto newName = name.get(), newCategory = category.get(), newBank = bank.get();
    juce::MemoryBlock state;
    // A preset with no binary pluginState loads an empty state block.
    if (auto* block = node[ModelIds::pluginState].getBinaryData())
        state = *block;
    auto& um = undoManager;

    // A new transaction makes all the writes below a single undo step.
    um.beginNewTransaction();
    // The plugin name and format are written only when they differ from the track's.
    if (track[ModelIds::pluginName].toString() != newPluginName)
        track.setProperty (ModelIds::pluginName, newPluginName, &um);
    if (track[ModelIds::pluginFormat].toString() != newPluginFormat)
        track.setProperty (ModelIds::pluginFormat, newPluginFormat, &um);
    // The state and the three preset fields are always written, even when they are unchanged.
    track.setProperty (ModelIds::pluginState, state, &um);
    track.setProperty (ModelIds::presetName, newName, &um);
    track.setProperty (ModelIds::presetCategory, newCategory, &um);
    track.setProperty (ModelIds::presetBank, newBank, &um);
}

// Each preset cell gets a TrackPresetPad that shares um, which is captured by reference, so the
// undo manager must outlive this list.
TrackSoundPadList::TrackSoundPadList (juce::ValueTree banks, juce::UndoManager& um, juce::ValueTree padList)
    : SoundPadList (std::move (banks), std::move (padList),
                    [&um] (const juce::ValueTree& preset) { return std::make_unique<TrackPresetPad> (preset, um); })
{
}

// Button sound is lit blue and returns to the loop page; button loop is lit green and goes to the
// keyboard page.
TrackSoundButtonList::TrackSoundButtonList (juce::ValueTree root, juce::ValueTree buttonList)
    : SubPageButtonList (std::move (root), std::move (buttonList),
                         { RemoteButtonIndex::sound, colourPalette::blue, Page::loop },
                         { RemoteButtonIndex::loop, colourPalette::green, Page::keyboard })
{
}

TrackSoundMenu::TrackSoundMenu (const RemotePageContext& context)
    : buttonList (context.root, RemoteNodes::buttonList (context.root)),
      padList (SoundPage::bankListOf (context.root), context.undoManager, RemoteNodes::padList (context.root))
{
}

void TrackSoundMenu::enter()
{
    // The pads are entered before the buttons, and exit runs in the same order.
    padList.enter();
    buttonList.enter();
}

void TrackSoundMenu::exit()
{
    padList.exit();
    buttonList.exit();
}

std::unique_ptr<RemotePage> makeTrackSoundPage (const RemotePageContext& context)
{
    return std::make_unique<TrackSoundMenu> (context);
}
