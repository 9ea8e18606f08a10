// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CellIcons.h"
#include "CellMenu.h"
#include "HexButton.h"
#include "MultiLineLabel.h"
#include "RingTicker.h"

#include <juce_data_structures/juce_data_structures.h>

// The cells of the snaps page.

// One SCENE: the hexagon follows launchFromRemote, the disc launch, the icon play; while the
// scene plays towards a follow action a ring shows how far it has run. A left click launches,
// unlaunches or stops it; a right click offers Delete.
class SceneHex : public HexButton,
                 private juce::ValueTree::Listener,
                 private RingTicker::Ring
{
public:
    SceneHex (juce::ValueTree scene, juce::UndoManager& undoManager, RingTicker& rings);
    ~SceneHex() override;

    juce::ValueTree getNode() const { return scene; }

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    static constexpr int deleteItem = 1;
    void menuItemChosen (int result);

    bool isMenuOpen() const noexcept { return menu.isOpen(); }
    bool showsPlayIcon() const { return icons.showsPlay(); }

private:
    void clicked (const juce::ModifierKeys&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void advanceRing() override;
    void followPlay();

    juce::ValueTree scene;
    juce::CachedValue<bool> play, launch, launchFromRemote;
    // The tick of the next follow action; a double, as the engine keeps it.
    juce::CachedValue<double> followTicks;
    juce::CachedValue<double> startTicks;
    // Read when a ring turns or paints, not listened to: the engine writes ticks a hundred
    // times a second, and every cell listening would hear every write to PLAYHEAD.
    juce::ValueTree playhead;
    juce::UndoManager& undoManager;
    RingTicker& rings;
    PlayStopIcons icons;
    CellMenu menu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneHex)
};

// One clip in one scene's snapshot (a CLIP_SNAP): whether the scene launches the clip. A
// click toggles it into the open transaction. A cell without an entry (a scene beyond the
// snapshot entries) shows nothing and ignores clicks.
class SceneClipHex : public HexButton, private juce::ValueTree::Listener
{
public:
    SceneClipHex (juce::ValueTree snap, juce::UndoManager& undoManager);
    ~SceneClipHex() override;

    juce::ValueTree getNode() const { return snap; }
    void resized() override;
    bool showsPlayIcon() const { return icons.showsPlay(); }

private:
    void clicked (const juce::ModifierKeys&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void follow();

    juce::ValueTree snap;
    juce::CachedValue<bool> launch;
    juce::UndoManager& undoManager;
    PlayStopIcons icons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneClipHex)
};

// One track in one scene's snapshot (a TRACK_SNAP): whether the scene arms the track, under
// the track's sound. A click toggles it as one undo step; a cell without an entry ignores it.
class SceneTrackHex : public HexButton, private juce::ValueTree::Listener
{
public:
    SceneTrackHex (juce::ValueTree snap, juce::UndoManager& undoManager);
    ~SceneTrackHex() override;

    juce::ValueTree getNode() const { return snap; }
    void resized() override;
    const MultiLineLabel& getCaption() const noexcept { return caption; }

private:
    void clicked (const juce::ModifierKeys&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updateCaption();

    MultiLineLabel caption;
    juce::ValueTree snap;
    juce::CachedValue<bool> arm;
    juce::ValueTree track;
    juce::CachedValue<juce::String> presetName, pluginName;
    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneTrackHex)
};

// The cell after the last scene: a double click appends a scene.
class SceneNewHex : public HexButton
{
public:
    SceneNewHex (juce::ValueTree sceneList, juce::UndoManager& undoManager);

    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::ValueTree sceneList;
    juce::UndoManager& undoManager;
    std::unique_ptr<juce::Drawable> plusIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneNewHex)
};
