// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundPadList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"

namespace
{
// Lays the sound library out on the remote's pads, with one cell per bank, category and preset,
// held in vectors indexed by bank and then by category. rebuildPads makes the cells unbound. enter
// attaches the cells of what is selected to pads and blacks out the unused pads of each region;
// exit detaches every cell. A select change on a library node lays the cells out again at once
// through exit and enter. Children added or removed below the bank list schedule one asynchronous
// rebuild, which keeps the active state.
bool isLibraryNode (const juce::ValueTree& node)
{
    return node.hasType (ModelIds::BANK) || node.hasType (ModelIds::CATEGORY) || node.hasType (ModelIds::PRESET);
}

bool isSelected (const juce::ValueTree& node) { return (bool) node[ModelIds::select]; }
} // namespace

SoundPadList::SoundPadList (juce::ValueTree banks, juce::ValueTree padList)
    : SoundPadList (std::move (banks), std::move (padList),
                    [] (const juce::ValueTree& preset) { return std::make_unique<PresetPad> (preset); })
{
}

SoundPadList::SoundPadList (juce::ValueTree banks, juce::ValueTree padList, PresetCellFactory factory)
    : bankList (std::move (banks)),
      makePresetCell (std::move (factory)),
      padListNode (std::move (padList)),
      pads (padListNode)
{
    bankListListener.listenTo (bankList);
    rebuildPads();
}

SoundPadList::~SoundPadList()
{
    // Cancelling the pending rebuild and stopping the listener before clearing the cells keeps any
    // callback from reaching cells while they are destroyed.
    cancelPendingUpdate();
    bankListListener.reset();
    active = false;
    clearCells();
}

void SoundPadList::clearCells()
{
    presetPads.clear();
    categoryPads.clear();
    bankPads.clear();
}

void SoundPadList::rebuildPads()
{
    clearCells();
    // Children of the wrong type are skipped, but every bank still gets a category list and a
    // preset list, so categoryPads[b] and presetPads[b] line up with bankPads[b], and
    // presetsOfBank[c] lines up with categories[c].
    for (const auto& bank : bankList)
    {
        if (! bank.hasType (ModelIds::BANK))
            continue;
        bankPads.push_back (std::make_unique<BankPad> (bank));
        auto& categories = categoryPads.emplace_back();
        auto& presetsOfBank = presetPads.emplace_back();
        for (const auto& category : bank.getChildWithName (ModelIds::CATEGORY_LIST))
        {
            if (! category.hasType (ModelIds::CATEGORY))
                continue;
            categories.push_back (std::make_unique<CategoryPad> (category));
            auto& presets = presetsOfBank.emplace_back();
            for (const auto& preset : category.getChildWithName (ModelIds::PRESET_LIST))
                if (preset.hasType (ModelIds::PRESET))
                    presets.push_back (makePresetCell (preset));
        }
    }
}

void SoundPadList::blackOut (int from, int to)
{
    for (int i = juce::jmax (0, from); i <= to && i < pads.size(); ++i)
        ControlColour::set (pads[i].colour, colourPalette::black);
}

void SoundPadList::enter()
{
    // A cell whose pad index lies past the pad list stays unbound.
    const auto place = [this] (PadBinding& cell, int k)
    {
        if (k < padListNode.getNumChildren())
            cell.attachToPad (padListNode.getChild (k));
    };

    // At most six banks, on pads 0 to 5; the rest of the top region, up to pad 10, goes black.
    const int numBanks = juce::jmin ((int) bankPads.size(), maxBanks);
    for (int i = 0; i < numBanks; ++i)
        place (*bankPads[(size_t) i], i);
    blackOut (numBanks, firstCategoryPad - 1);

    int next = firstCategoryPad;
    for (size_t b = 0; b < bankPads.size(); ++b)
    {
        if (! isSelected (bankPads[b]->getNode()))
            continue;

        const auto& categories = categoryPads[b];
        const int numCategories = juce::jmin ((int) categories.size(), maxCategories);
        for (int j = 0; j < numCategories; ++j)
            place (*categories[(size_t) j], firstCategoryPad + j);
        // Categories take pads 11 to 27. With five categories, pads 11 to 15 are lit and 16 to 32
        // go black.
        blackOut (firstCategoryPad + numCategories, firstPresetPad - 1);
        // next moves to the preset region only when some bank is selected. With none, it stays at
        // 11 and the final blackout clears pads 11 to 60, categories and presets alike.
        next = firstPresetPad;

        for (size_t c = 0; c < categories.size(); ++c)
        {
            if (! isSelected (categories[c]->getNode()))
                continue;
            // Presets of the selected categories fill pads 33 to 60 in order; any past the 28th
            // stay unbound.
            for (auto& preset : presetPads[b][c])
                if (next < firstPresetPad + maxPresets)
                    place (*preset, next++);
        }
    }
    blackOut (next, firstPresetPad + maxPresets - 1);

    active = true;
}

void SoundPadList::exit()
{
    for (auto& bank : bankPads)
        bank->detach();
    for (auto& categories : categoryPads)
        for (auto& category : categories)
            category->detach();
    for (auto& presetsOfBank : presetPads)
        for (auto& presets : presetsOfBank)
            for (auto& preset : presets)
                preset->detach();
    active = false;
}

void SoundPadList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! active || property != ModelIds::select || ! isLibraryNode (node))
        return;
    // enter only attaches, so every cell is detached first.
    exit();
    enter();
}

void SoundPadList::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (isLibraryNode (child))
        triggerAsyncUpdate();
}

void SoundPadList::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (isLibraryNode (child))
        triggerAsyncUpdate();
}

void SoundPadList::handleAsyncUpdate()
{
    // exit clears active, so it is saved first to decide whether to enter again after the rebuild.
    const bool wasActive = active;
    if (wasActive)
        exit();
    rebuildPads();
    if (wasActive)
        enter();
}
