// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundPage.h"

#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"
#include "surface/RemoteNodes.h"

namespace SoundPage
{
// Runs the sound page. The pads show the library through SoundPadList, and releasing the sound
// button adds a track from the selected preset, then returns to the keyboard page. On enter,
// SoundButtonList lights the sound button blue and the other buttons from settings to up black,
// then watches the button list. Its release handler writes menuFromRemote on the tree's root.
// SoundMenu enters the pads before the buttons and exits them in the same order. bankListOf gives
// an invalid tree when the sound list or the bank list is absent.
juce::ValueTree bankListOf (const juce::ValueTree& root)
{
    return root.getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST);
}
} // namespace SoundPage

SoundButtonList::SoundButtonList (juce::ValueTree banks, juce::UndoManager& um, juce::ValueTree buttonList)
    : bankList (std::move (banks)),
      root (bankList.getRoot()),
      undoManager (um),
      buttonListNode (std::move (buttonList)),
      buttons (buttonListNode)
{
    // A project without a sound library still has a root to return the page on.
    if (! root.isValid())
        root = buttonListNode.getRoot();
    // Bound without an undo manager, so page changes stay out of the undo history.
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
}

SoundButtonList::~SoundButtonList() = default;

void SoundButtonList::enter()
{
    // The bound on buttons.size() keeps a short button list from being indexed past its end.
    for (int i = RemoteButtonIndex::settings; i <= RemoteButtonIndex::up && i < buttons.size(); ++i)
        ControlColour::set (buttons[i].colour, i == RemoteButtonIndex::sound ? colourPalette::blue : colourPalette::black);
    buttonListener.listenTo (buttonListNode);
}

void SoundButtonList::exit() { buttonListener.reset(); }

void SoundButtonList::addTrackWithSelectedPreset()
{
    auto trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    // A track may have been added from the window while the page was shown.
    if (! trackList.isValid() || trackList.getNumChildren() >= SoundPage::maxTracks)
        return;

    // Takes the first preset whose bank, category and preset are all selected; a selected preset
    // under an unselected category or bank is skipped.
    for (const auto& bank : bankList)
    {
        if (! bank.hasType (ModelIds::BANK) || ! (bool) bank[ModelIds::select])
            continue;
        for (const auto& category : bank.getChildWithName (ModelIds::CATEGORY_LIST))
        {
            if (! category.hasType (ModelIds::CATEGORY) || ! (bool) category[ModelIds::select])
                continue;
            for (const auto& preset : category.getChildWithName (ModelIds::PRESET_LIST))
            {
                if (! preset.hasType (ModelIds::PRESET) || ! (bool) preset[ModelIds::select])
                    continue;

                // A preset without binary plugin state passes an empty block.
                juce::MemoryBlock state;
                if (auto* block = preset[ModelIds::pluginState].getBinaryData())
                    state = *block;
                // Each added track is its own undo step.
                undoManager.beginNewTransaction();
                trackList.appendChild (ModelDefaults::createTrackWithPreset (preset[ModelIds::name].toString(),
                                                                             preset[ModelIds::category].toString(),
                                                                             preset[ModelIds::bank].toString(),
                                                                             preset[ModelIds::pluginName].toString(),
                                                                             preset[ModelIds::pluginFormat].toString(),
                                                                             state),
                                       &undoManager);
                // One track per release, whatever the selection holds.
                return;
            }
        }
    }
}

void SoundButtonList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! isActive() || property != ModelIds::down || node.getParent() != buttonListNode
        || buttonListNode.indexOf (node) != RemoteButtonIndex::sound)
        return;

    auto& down = buttons[RemoteButtonIndex::sound].down;
    down.forceUpdateOfCachedValue();
    // Presses are ignored; only the release acts.
    if (down.get())
        return;

    addTrackWithSelectedPreset();
    menuFromRemote.forceUpdateOfCachedValue();
    menuFromRemote = Page::keyboard; // leaves the page: nothing of this object may be used after it
}

SoundMenu::SoundMenu (const RemotePageContext& context)
    : buttonList (SoundPage::bankListOf (context.root), context.undoManager, RemoteNodes::buttonList (context.root)),
      padList (SoundPage::bankListOf (context.root), RemoteNodes::padList (context.root))
{
}

void SoundMenu::enter()
{
    padList.enter();
    buttonList.enter();
}

void SoundMenu::exit()
{
    padList.exit();
    buttonList.exit();
}

std::unique_ptr<RemotePage> makeSoundPage (const RemotePageContext& context)
{
    return std::make_unique<SoundMenu> (context);
}
