// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ScopedListener.h"
#include "model/ValueTreeObjectList.h"
#include "surface/PadBinding.h"
#include "surface/PadFlag.h"
#include "surface/RemotePage.h"
#include "surface/SubPageButtonList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// One entry of a scene's snapshot on a pad: a press toggles the entry's property as one undo
// step. A track or clip with no entry for the scene (a scene beyond the snapshot slots) has a
// cell on no node, which shows the off colour and ignores presses.
class SceneSnapPad : public PadBinding
{
public:
    SceneSnapPad (juce::ValueTree snapshot, const juce::Identifier& property, juce::Colour on, juce::Colour off,
                  juce::UndoManager& undoManager);

private:
    juce::Colour padColour() override { return flag.colour(); }
    bool showsProperty (const juce::Identifier& property) const override { return flag.isShownProperty (property); }
    void padDownChanged (bool pressed) override;

    juce::UndoManager& undoManager;
    PadFlag flag;

    JUCE_DECLARE_NON_COPYABLE (SceneSnapPad)
};

// Whether the scene arms the track: blue or navy.
class SceneTrackPad : public SceneSnapPad
{
public:
    SceneTrackPad (juce::ValueTree trackSnap, juce::UndoManager& undoManager);
};

// Whether the scene launches the clip: green or orange.
class SceneClipPad : public SceneSnapPad
{
public:
    SceneClipPad (juce::ValueTree clipSnap, juce::UndoManager& undoManager);
};

// One scene's snapshot laid out as the loop page lays out tracks and clips: a row per track,
// the track's cell first. The cells are made anew whenever a track, a clip or a scene comes
// or goes (a scene's index selects its snapshot entries). Message thread only.
class SceneLoopPadList : private juce::ValueTree::Listener
{
public:
    SceneLoopPadList (juce::ValueTree scene, juce::UndoManager& undoManager, juce::ValueTree padList);
    ~SceneLoopPadList() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return active; }
    void rebuildPads();

    const juce::ValueTree& getScene() const noexcept { return scene; }
    int getNumTrackPads() const noexcept { return (int) trackPads.size(); }
    SceneTrackPad& getTrackPad (int track) const { return *trackPads[(size_t) track]; }
    int getNumClipPads (int track) const { return (int) clipPads[(size_t) track].size(); }
    SceneClipPad& getClipPad (int track, int clip) const { return *clipPads[(size_t) track][(size_t) clip]; }

private:
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    bool changesLayout (const juce::ValueTree& parent, const juce::ValueTree& child) const;

    juce::ValueTree scene;
    juce::ValueTree sceneList;
    juce::UndoManager& undoManager;
    std::vector<std::unique_ptr<SceneTrackPad>> trackPads;
    std::vector<std::vector<std::unique_ptr<SceneClipPad>>> clipPads;
    juce::ValueTree trackList;
    juce::ValueTree padListNode;
    RemotePadList pads;
    bool active = false;
    ScopedListener sceneListListener { *this }, trackListListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SceneLoopPadList)
};

// Buttons 3 and 4 on the scene-loop page: releasing button 3 returns to the scene page,
// releasing button 4 to the keyboard page (launching nothing).
class SceneLoopButtonList : public SubPageButtonList
{
public:
    SceneLoopButtonList (juce::ValueTree sceneList, juce::ValueTree buttonList);
};

// The controller's scene-loop page (page 6, from the scene page with button 3): the requested
// scene's snapshot of track arms and clip launches. Message thread only.
class SceneLoopMenu : public RemotePage,
                      private ValueTreeObjectList<SceneLoopPadList>
{
public:
    explicit SceneLoopMenu (const RemotePageContext& context);
    ~SceneLoopMenu() override;

    void enter() override;
    void exit() override;

    SceneLoopButtonList& getButtonList() noexcept { return buttonList; }
    SceneLoopPadList& getPadList (int scene) const { return *(*this)[scene]; }

private:
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<SceneLoopPadList> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const SceneLoopPadList& object) const override { return object.getScene(); }
    void objectRemoved (std::unique_ptr<SceneLoopPadList>& list, int formerIndex) override;

    juce::ValueTree root;
    juce::UndoManager& undoManager;
    juce::ValueTree padListNode;
    SceneLoopButtonList buttonList;

    JUCE_DECLARE_NON_COPYABLE (SceneLoopMenu)
};
