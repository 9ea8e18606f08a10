// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ArcBand.h"
#include "CachedLayer.h"
#include "CellIcons.h"
#include "CellMenu.h"
#include "HexButton.h"
#include "RingTicker.h"

#include <juce_data_structures/juce_data_structures.h>

// The cell of one CLIP on the loop page. The hexagon follows launchFromRemote (the controller's
// request), the disc inside it launch, the icon play; while launched, a ring shows how far the
// loop has run. A left click launches or stops the clip; a right click opens the menu of its
// note quantisation and Delete.
class ClipHex : public HexButton,
                private juce::ValueTree::Listener,
                private RingTicker::Ring
{
public:
    ClipHex (juce::ValueTree clip, juce::UndoManager& undoManager, RingTicker& rings);
    ~ClipHex() override;

    juce::ValueTree getNode() const { return clip; }

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    // The menu's item ids and the quantisation each sets.
    static constexpr int deleteItem = 2;
    struct QuantizationItem
    {
        int id;
        const char* text;
        int quantization;
    };
    static const QuantizationItem quantizationItems[6];

    // What a menu choice does; public for the menu's callback.
    void menuItemChosen (int result);

    bool isMenuOpen() const noexcept { return menu.isOpen(); }
    bool showsPlayIcon() const { return icons.showsPlay(); }
    // How many times the cell's look (all but the ring) was painted into its image.
    int getLookPaintCount() const noexcept { return look.getPaintCount(); }

private:
    void clicked (const juce::ModifierKeys&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void advanceRing() override;
    void followLaunch();

    juce::ValueTree clip;
    juce::CachedValue<bool> play, launch, launchFromRemote;
    juce::CachedValue<double> syncTicks;
    juce::ValueTree loop;
    juce::CachedValue<double> endTicks;
    // Read when a ring turns or paints, not listened to: the engine writes ticks a hundred
    // times a second, and every cell listening would hear every write to PLAYHEAD.
    juce::ValueTree playhead;
    juce::ValueTree quantizer;
    juce::CachedValue<int> quantization;
    juce::UndoManager& undoManager;
    RingTicker& rings;
    PlayStopIcons icons;
    CellMenu menu;
    CachedLayer look;
    // The fractions the ring was drawn or asked at since the last turn, if it was.
    ArcSpan ringSpan;
    bool ringDrawn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipHex)
};
