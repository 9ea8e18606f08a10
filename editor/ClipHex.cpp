// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipHex.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"

// Each entry is a menu id, its label and the quantization value it stores; ids 11 to 16 stay clear
// of deleteItem (2) and of 0, the dismissed result.
const ClipHex::QuantizationItem ClipHex::quantizationItems[6] = {
    { 11, "none", 0 }, { 12, "1/2", 7 }, { 13, "1/4", 8 }, { 14, "1/8", 9 }, { 15, "1/16", 10 }, { 16, "1/32", 11 },
};

ClipHex::ClipHex (juce::ValueTree c, juce::UndoManager& um, RingTicker& ringTicker)
    : clip (std::move (c)), undoManager (um), rings (ringTicker), icons (*this), menu (*this)
{
    // The flags are written without undo, while quantization below goes through the undo manager
    // so a menu choice can be undone.
    play.referTo (clip, ModelIds::play, nullptr);
    launch.referTo (clip, ModelIds::launch, nullptr);
    launchFromRemote.referTo (clip, ModelIds::launchFromRemote, nullptr);
    syncTicks.referTo (clip, ModelIds::syncTicks, nullptr);
    loop = clip.getChildWithName (ModelIds::MIDI_MESSAGE_LOOP);
    endTicks.referTo (loop, ModelIds::endTicks, nullptr);
    playhead = clip.getRoot().getChildWithName (ModelIds::PLAYHEAD);
    quantizer = clip.getChildWithName (ModelIds::QUANTIZER);
    quantization.referTo (quantizer, ModelIds::quantization, &undoManager);
    // The listener also hears property changes of the clip's children, so valueTreePropertyChanged
    // filters them out.
    clip.addListener (this);

    setColours (colourPalette::orange, colourPalette::orangeLight, colourPalette::orangeLight);
    setOnColours (colourPalette::green, colourPalette::greenLight, colourPalette::greenLight);
    shouldUseOnColours (true);
    // The hexagon starts from launch and follows the controller's request from then on.
    setToggleState (launch.get(), juce::dontSendNotification);
    icons.show (play.get());
    // A clip that is already launched joins the ticker right away.
    followLaunch();
}

ClipHex::~ClipHex()
{
    // Leaving the ticker first means it no longer calls advanceRing on a cell being destroyed.
    rings.leave (*this);
    clip.removeListener (this);
}

void ClipHex::resized()
{
    HexButton::resized();
    // Drops the cached look so the next paint rebuilds it at the new size.
    look.invalidate();
    icons.centre (getWidth(), getHeight());
}

void ClipHex::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Everything but the ring stays while the ring turns: its look is kept as an image.
    const bool over = isMouseOver (true), launched = launch.get();
    // Six flags fill bits 0 to 5. For example, toggled, launched and enabled give 1 + 8 + 32 = 41,
    // and any change of a flag repaints the image.
    const auto lookKey = (std::uint64_t) getToggleState() | (std::uint64_t) highlighted << 1 | (std::uint64_t) down << 2
                         | (std::uint64_t) launched << 3 | (std::uint64_t) over << 4 | (std::uint64_t) isEnabled() << 5;
    look.draw (g, *this, lookKey, [&] (juce::Graphics& lg) {
        HexButton::paintButton (lg, highlighted, down);
        // The disc belongs to the cached image; the ring below is painted directly on every paint.
        ProgressRing::paintDisc (lg, getWidth(), getHeight(), launched, over);
    });
    if (! launched)
        return;
    // No fraction means no ring is drawn, and the span stays as it was.
    if (const auto fraction = ProgressRing::clipFraction ((double) playhead[ModelIds::ticks], syncTicks.get(), endTicks.get()))
    {
        // Within one turn the span widens to cover every fraction painted; the first ring after
        // none starts it afresh.
        if (ringDrawn)
            ringSpan.include (*fraction);
        else
            ringSpan.reset (*fraction);
        ringDrawn = true;
        ProgressRing::paintRing (g, getWidth(), getHeight(), over, *fraction);
    }
}

void ClipHex::clicked (const juce::ModifierKeys& mods)
{
    if (mods.isLeftButtonDown())
    {
        // A left click only toggles launch; the hexagon's toggle state changes later, when
        // launchFromRemote arrives from the tree.
        launch = ! launch.get();
        return;
    }
    if (! mods.isRightButtonDown())
        return;

    juce::PopupMenu quantizationMenu;
    for (const auto& item : quantizationItems)
        quantizationMenu.addItem (item.id, item.text, true, quantization.get() == item.quantization);
    juce::PopupMenu m;
    m.addSubMenu ("Quantization", quantizationMenu);
    m.addItem (deleteItem, "Delete");
    menu.show (std::move (m), [this] (int result) { menuItemChosen (result); });
}

void ClipHex::menuItemChosen (int result)
{
    // Every result, a dismissal (0) included, opens a new undo transaction, so each choice undoes
    // on its own.
    undoManager.beginNewTransaction();
    for (const auto& item : quantizationItems)
    {
        if (result == item.id)
        {
            quantization = item.quantization;
            return;
        }
    }
    if (result == deleteItem)
    {
        // Removing the CLIP deletes this cell: nothing of it is touched afterwards.
        auto node = clip;
        // The copies are taken first because removeChild destroys this cell.
        auto& um = undoManager;
        node.getParent().removeChild (node, &um);
    }
}

void ClipHex::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes from the loop or quantizer children are ignored here.
    if (tree != clip)
        return;
    if (property == ModelIds::play)
    {
        // Forcing an update makes the read see the new value, whichever listener the tree called
        // first.
        play.forceUpdateOfCachedValue();
        icons.show (play.get());
    }
    else if (property == ModelIds::launch)
    {
        launch.forceUpdateOfCachedValue();
        followLaunch();
        // The whole cell repaints because the disc and the look key depend on launch.
        repaint();
    }
    else if (property == ModelIds::launchFromRemote)
    {
        launchFromRemote.forceUpdateOfCachedValue();
        // The hexagon's toggle follows the controller's request, not the local click.
        setToggleState (launchFromRemote.get(), juce::dontSendNotification);
    }
}

void ClipHex::followLaunch()
{
    if (launch.get())
        rings.join (*this);
    else
        rings.leave (*this);
}

void ClipHex::advanceRing()
{
    // A turn repaints only where the ring grew or shrank since it was last drawn or asked for;
    // a ring that comes or goes repaints its whole area.
    const auto fraction = launch.get() ? ProgressRing::clipFraction ((double) playhead[ModelIds::ticks], syncTicks.get(), endTicks.get())
                                       : std::nullopt;
    juce::Rectangle<int> changed;
    // While the ring keeps showing, only the band between the lowest and highest fractions
    // repaints: a span of 0.40 to 0.42 and a new 0.45 repaint 0.40 to 0.45.
    if (fraction.has_value() && ringDrawn)
        changed = ProgressRing::changedArea (getWidth(), getHeight(), juce::jmin (ringSpan.lo, *fraction),
                                             juce::jmax (ringSpan.hi, *fraction));
    else if (fraction.has_value() || ringDrawn)
        changed = ProgressRing::area (getWidth(), getHeight());
    // The span restarts at the current fraction, so the next turn compares against it.
    ringDrawn = fraction.has_value();
    if (fraction.has_value())
        ringSpan.reset (*fraction);
    if (! changed.isEmpty())
        repaint (changed);
}
