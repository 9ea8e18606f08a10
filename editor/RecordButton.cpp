// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordButton.h"

#include "RepaintAfterClose.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

// Each id is the result the menu reports for its item, and menuItemChosen matches it back to a
// grid index. The ids start at 11, so a menu closed without a choice (result 0) matches no item.
// "none" writes grid 0 and the others write 7 to 11.
const std::array<RecordButton::MenuItem, 6> RecordButton::menuItems { {
    { 11, "none", 0 },
    { 12, "1/2", 7 },
    { 13, "1/4", 8 },
    { 14, "1/8", 9 },
    { 15, "1/16", 10 },
    { 16, "1/32", 11 },
} };

RecordButton::RecordButton (juce::ValueTree p, juce::UndoManager* um)
    : DrawableButton (std::make_unique<RoundButtonLookAndFeel>(),
                      Icons::create (Icon::recordIconFilled), colourPalette::red,
                      Icons::create (Icon::recordIconRing), colourPalette::red),
      playhead (std::move (p)),
      undoManager (um)
{
    // The record flag is cached without the undo manager, so a click leaves no undo step.
    // Quantization below is written through the undo manager.
    record.referTo (playhead, ModelIds::record, nullptr);
    // Quantization lives on the track list, which is looked up as a sibling of the playhead under
    // the same parent.
    trackList = playhead.getParent().getChildWithName (ModelIds::TRACK_LIST);
    quantization.referTo (trackList, ModelIds::quantization, undoManager);
    playhead.addListener (this);
    // The initial toggle state is set without notification, so building the button fires no click.
    // From here on the listener keeps it in step.
    setToggleState (record.get(), juce::dontSendNotification);
}

RecordButton::~RecordButton()
{
    playhead.removeListener (this);
}

void RecordButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isLeftButtonDown())
    {
        // A left click only flips the model flag. The button's own toggle follows later through
        // valueTreePropertyChanged.
        record = ! record.get();
        return;
    }
    // Clicks with neither the left nor the right button pressed do nothing.
    if (! modifiers.isRightButtonDown())
        return;

    // The menu runs asynchronously, so the SafePointer lets the callback return early if the
    // button was deleted while the menu was open.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<RecordButton> (this)] (int id)
                        {
                            if (safe == nullptr)
                                return;
                            RepaintAfterClose::window (*safe);
                            safe->menuItemChosen (id);
                        });
}

juce::PopupMenu RecordButton::createMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupMenuLookAndFeel);
    // The ticked item is the one whose grid equals the current quantization. A value that is not
    // in the table ticks no item.
    for (const auto& item : menuItems)
        menu.addItem (item.id, item.text, true, item.grid == quantization.get());
    return menu;
}

void RecordButton::menuItemChosen (int id)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    // The ids are distinct, so at most one item matches, and an unknown id writes nothing.
    for (const auto& item : menuItems)
        if (item.id == id)
            quantization = item.grid;
}

void RecordButton::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == playhead && property == ModelIds::record)
    {
        // The cache is refreshed by hand because this listener may run before the CachedValue has
        // updated itself.
        record.forceUpdateOfCachedValue();
        setToggleState (record.get(), juce::dontSendNotification);
    }
}
