// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginList.h"

#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "model/SoundBrowserLists.h"

namespace
{
// Both button kinds share these colours: an on button is filled blue with off-white text, and an
// off button shows blue text.
void setButtonColours (juce::TextButton& b)
{
    b.setColour (juce::TextButton::buttonOnColourId, colourPalette::blue);
    b.setColour (juce::TextButton::textColourOffId, colourPalette::blue);
    b.setColour (juce::TextButton::textColourOnId, colourPalette::offWhite);
}
} // namespace

// Both cached values write without undo. The button listens to its own node so that a select
// written from anywhere reaches its toggle state.
FormatButton::FormatButton (juce::ValueTree format) : tree (std::move (format))
{
    name.referTo (tree, ModelIds::name, nullptr);
    select.referTo (tree, ModelIds::select, nullptr);
    tree.addListener (this);
    // The toggle starts from the tree. No notification is sent, so nothing reacts as if the user
    // had clicked.
    setToggleState (select.get(), juce::dontSendNotification);
    setButtonText (shownName (name.get()));
    setButtonColours (*this);
}

FormatButton::~FormatButton() { tree.removeListener (this); }

// Only the exact, case-sensitive name "AudioUnit" is shortened; "VST3", for example, shows as it
// is.
juce::String FormatButton::shownName (const juce::String& formatName) { return formatName == "AudioUnit" ? "AU" : formatName; }

// A left click always writes true, so clicking a format that is already selected writes true again
// and never deselects it.
void FormatButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isLeftButtonDown())
        writeSelect (tree, true);
}

// A listener on a node also hears property changes of the nodes under it, such as this format's
// plugins, so only this node's own select is taken.
void FormatButton::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != tree || property != ModelIds::select)
        return;
    // The cached value is a listener of its own, and the order in which listeners are called is
    // not fixed. Forcing the update makes the read below see the new value.
    select.forceUpdateOfCachedValue();
    setToggleState (select.get(), juce::dontSendNotification);
    // The column shows the selected format's plugins.
    if (auto* list = getParentComponent())
        list->resized();
}

// ---------------------------------------------------------------------------------------------

PluginButton::PluginButton (juce::ValueTree plugin, juce::UndoManager& um) : tree (std::move (plugin)), undoManager (um)
{
    // Only select is watched below, so the name and format are read when they are used: the name
    // once for the text, and both on a double-click.
    name.referTo (tree, ModelIds::name, nullptr);
    format.referTo (tree, ModelIds::format, nullptr);
    select.referTo (tree, ModelIds::select, nullptr);
    tree.addListener (this);
    setToggleState (select.get(), juce::dontSendNotification);
    setButtonText (name.get());
    setButtonColours (*this);
}

PluginButton::~PluginButton() { tree.removeListener (this); }

void PluginButton::clicked (const juce::ModifierKeys& modifiers)
{
    // Each left click flips select. For a double-click starting from off, the first click makes it
    // on and the second off again, before mouseDoubleClick sets it true.
    if (! modifiers.isLeftButtonDown())
        return;
    writeSelect (tree, ! select.get());
}

void PluginButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    // isEnabled is false while the parent PluginButtonList is disabled, so a double-click adds
    // nothing while the list is off.
    if (! e.mods.isLeftButtonDown() || ! isEnabled())
        return;
    writeSelect (tree, true);
    // A new transaction keeps the appended track a single undo step, apart from earlier edits.
    undoManager.beginNewTransaction();
    auto trackList = tree.getRoot().getChildWithName (ModelIds::TRACK_LIST);
    // The room is checked at the moment of the double-click; without room, only the selection
    // changes.
    if (TrackCount::roomForOneMore (trackList))
        trackList.appendChild (ModelDefaults::createTrack (name.get(), format.get()), &undoManager);
}

void PluginButton::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The same filter as the format button's: this node's select only, not that of nodes below it.
    if (node != tree || property != ModelIds::select)
        return;
    select.forceUpdateOfCachedValue();
    setToggleState (select.get(), juce::dontSendNotification);
}

// ---------------------------------------------------------------------------------------------

// One button per child of a list node, made and deleted with it; every change asks the plugin
// list for a layout.
template <typename Object>
class ButtonsOf : public ValueTreeObjectList<Object>
{
public:
    ButtonsOf (juce::ValueTree list, const juce::Identifier& type, juce::AsyncUpdater& layout,
               std::function<std::unique_ptr<Object> (const juce::ValueTree&)> make)
        : ValueTreeObjectList<Object> (std::move (list)), childType (type), layoutUpdate (layout), makeObject (std::move (make))
    {
        // The objects are built here in the derived body, where the overrides below are in effect,
        // and freed in the destructor for the same reason.
        this->rebuildObjects();
    }
    ~ButtonsOf() override { this->freeObjects(); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (childType); }
    std::unique_ptr<Object> createObject (const juce::ValueTree& node) override { return makeObject (node); }
    juce::ValueTree nodeOf (const Object& object) const override { return object.getNode(); }
    // Each add, removal or reorder only queues a layout, so many changes at once lead to one
    // resized call through handleAsyncUpdate.
    void objectAdded (Object&) override { layoutUpdate.triggerAsyncUpdate(); }
    void objectRemoved (std::unique_ptr<Object>&, int) override { layoutUpdate.triggerAsyncUpdate(); }
    void objectOrderChanged() override { layoutUpdate.triggerAsyncUpdate(); }

    const juce::Identifier childType;
    // The updater is the owning PluginButtonList, which outlives this list.
    juce::AsyncUpdater& layoutUpdate;
    std::function<std::unique_ptr<Object> (const juce::ValueTree&)> makeObject;
};

class PluginButtonList::PluginButtons : public ButtonsOf<PluginButton>
{
    using ButtonsOf::ButtonsOf;
};

// Pairs one format's button with the buttons of its PLUGIN_LIST. The format button sits on the
// list itself, above the viewport. The plugin buttons go into the scrolling content, hidden until
// resized shows the selected format's.
struct PluginButtonList::FormatGroup
{
    FormatGroup (PluginButtonList& list, const juce::ValueTree& format)
        : button (format),
          plugins (format.getChildWithName (ModelIds::PLUGIN_LIST), ModelIds::PLUGIN, static_cast<juce::AsyncUpdater&> (list),
                   [&list] (const juce::ValueTree& plugin)
                   {
                       auto b = std::make_unique<PluginButton> (plugin, list.undoManager);
                       list.content.addChildComponent (*b);
                       return b;
                   })
    {
        list.addAndMakeVisible (button);
    }

    // nodeOf uses this to match a group with its FORMAT node.
    juce::ValueTree getNode() const { return button.getNode(); }

    FormatButton button;
    PluginButtons plugins;
};

class PluginButtonList::FormatGroups : public ButtonsOf<FormatGroup>
{
    using ButtonsOf::ButtonsOf;
};

// The Watch calls updateEnablement through its callback, so the enablement follows the track list.
PluginButtonList::PluginButtonList (juce::ValueTree formatList, juce::UndoManager& um)
    : tree (std::move (formatList)),
      undoManager (um),
      trackList (tree.getRoot().getChildWithName (ModelIds::TRACK_LIST)),
      trackCount (trackList, [this] { updateEnablement(); })
{
    // The groups are built in the body, once content and the viewport exist. The cast reaches the
    // privately inherited AsyncUpdater.
    formats = std::make_unique<FormatGroups> (tree, ModelIds::FORMAT, static_cast<juce::AsyncUpdater&> (*this),
                                              [this] (const juce::ValueTree& format) { return std::make_unique<FormatGroup> (*this, format); });
    // Building the groups queued layouts through objectAdded; they are dropped because
    // updateEnablement below lays out at once.
    cancelPendingUpdate();
    viewport.setScrollBarsShown (true, false);
    // The content is a member, so the viewport is told not to own it.
    viewport.setViewedComponent (&content, false);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, colourPalette::blue);
    addAndMakeVisible (viewport);
    updateEnablement();
}

PluginButtonList::~PluginButtonList()
{
    // The content is detached first and the groups deleted next, while the content and viewport
    // they sit in still exist. Their removal queues a layout, which is then cancelled.
    viewport.setViewedComponent (nullptr, false);
    formats.reset();
    cancelPendingUpdate();
}

void PluginButtonList::updateEnablement()
{
    const auto root = tree.getRoot();
    // With no menuFromRemote set, the controller counts as on its keyboard page. A missing track
    // list counts as room for a track.
    const bool controllerOnKeyboard = ! root.hasProperty (ModelIds::menuFromRemote)
                                      || juce::VariantConverter<Page>::fromVar (root[ModelIds::menuFromRemote]) == Page::keyboard;
    setEnabled ((! trackList.isValid() || TrackCount::roomForOneMore (trackList)) && controllerOnKeyboard);
    resized();
}

int PluginButtonList::getNumFormats() const { return formats->size(); }

FormatButton* PluginButtonList::getFormatButton (int f) const
{
    auto* group = (*formats)[f];
    return group != nullptr ? &group->button : nullptr;
}

PluginButton* PluginButtonList::getPluginButton (int f, int p) const
{
    auto* group = (*formats)[f];
    return group != nullptr ? group->plugins[p] : nullptr;
}

// The format row sits 24 below the top and is centred. For a width of 400 and 3 formats, b is 300,
// and 75 is taken from the left of the row so that the 150 wide buttons start at 125.
void PluginButtonList::resized()
{
    auto area = getLocalBounds();
    area.removeFromLeft (sideMargin);
    area.removeFromRight (sideMargin);
    const int b = area.getWidth();
    area.removeFromTop (formatRowTop);
    auto formatRow = area.removeFromTop (rowHeight);
    // One empty row of 30 separates the formats from the plugin column.
    area.removeFromTop (rowHeight);

    const int n = formats->size();
    formatRow.removeFromLeft (juce::jmax (0, (formatRow.getWidth() - formatButtonWidth * n) / 2));
    formatRow.removeFromRight (juce::jmax (0, (formatRow.getWidth() - formatButtonWidth * n) / 2));
    int shown = 0;
    for (auto& group : formats->getObjects())
    {
        group->button.setBounds (formatRow.removeFromLeft (formatButtonWidth));
        const bool selected = group->button.isSelected();
        for (auto& plugin : group->plugins.getObjects())
        {
            plugin->setVisible (selected);
            if (! selected)
                continue;
            plugin->setSize (pluginButtonWidth, rowHeight);
            // The k-th shown plugin is centred at (b / 2, 15 + 30k) in the content. With b = 300,
            // the third is centred at (150, 75). Plugins of every selected format stack in format
            // order.
            plugin->setCentrePosition (b / 2, rowHeight / 2 + rowHeight * shown++);
        }
    }
    // The viewport places the column; it scrolls when the column is taller than the area.
    content.setSize (b, rowHeight * shown);
    // 84 is 24 + 30 + 30, just under the format row and the empty row. The height is clamped to
    // zero on a component shorter than that.
    viewport.setBounds (sideMargin, pluginAreaTop, b, juce::jmax (0, getHeight() - pluginAreaTop));
}
