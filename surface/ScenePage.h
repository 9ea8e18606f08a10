// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/Pages.h"
#include "model/ModelDefaults.h"
#include "model/ScopedListener.h"
#include "model/ValueTreeObjectList.h"
#include "surface/RemotePage.h"
#include "surface/ScenePad.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ScenePage
{
// One scene per pad row, and one snapshot slot per scene.
constexpr int maxScenes = ModelDefaults::numSnapshots;
// The first pad of each of the 11 pad rows.
int padRowStart (int row);
} // namespace ScenePage

// The scene pads, one per SCENE in child order, each on the first pad of its row, and the
// yellow new-scene pad on the row after the last scene. Message thread only.
class ScenePadList : private ValueTreeObjectList<ScenePad>
{
public:
    ScenePadList (juce::ValueTree sceneList, juce::UndoManager& undoManager, ChoreTimer& chores, juce::ValueTree padList);
    ~ScenePadList() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return active; }

    int getNumScenePads() const noexcept { return size(); }
    ScenePad& getScenePad (int scene) const { return *(*this)[scene]; }

private:
    bool isSuitableType (const juce::ValueTree& node) const override;
    std::unique_ptr<ScenePad> createObject (const juce::ValueTree& node) override;
    juce::ValueTree nodeOf (const ScenePad& object) const override { return object.getScene(); }
    void objectAdded (ScenePad&) override { relayout(); }
    void objectRemoved (std::unique_ptr<ScenePad>&, int) override { relayout(); }
    void objectOrderChanged() override { relayout(); }
    void relayout();

    juce::UndoManager& undoManager;
    ChoreTimer& chores;
    SceneNewPad newScenePad;
    juce::ValueTree padListNode;
    RemotePadList pads;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (ScenePadList)
};

// Buttons 3 and 4 on the scene page: pressing button 3 with a scene requested opens the
// scene-loop page; releasing button 4 launches the requested scene and returns to page 0.
class SceneButtonList : private juce::ValueTree::Listener
{
public:
    SceneButtonList (juce::ValueTree sceneList, juce::ValueTree buttonList);
    ~SceneButtonList() override;

    void enter();
    void exit();
    bool isActive() const noexcept { return active; }

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    bool anySceneRequested() const;
    void updateSceneLoopButton();
    void launchRequestedScenes();

    juce::ValueTree sceneList;
    juce::ValueTree root;
    juce::CachedValue<Page> menuFromRemote;
    juce::ValueTree buttonListNode;
    RemoteButtonList buttons;
    bool active = false;
    ScopedListener sceneListener { *this }, buttonListener { *this };

    JUCE_DECLARE_NON_COPYABLE (SceneButtonList)
};

// The controller's scene page (page 5, shown while button 4 is held). Message thread only.
class SceneMenu : public RemotePage
{
public:
    explicit SceneMenu (const RemotePageContext& context);

    void enter() override;
    void exit() override;

    SceneButtonList& getButtonList() noexcept { return buttonList; }
    ScenePadList& getPadList() noexcept { return padList; }

private:
    SceneButtonList buttonList;
    ScenePadList padList;

    JUCE_DECLARE_NON_COPYABLE (SceneMenu)
};
