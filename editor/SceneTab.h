// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FollowSliders.h"
#include "RowControlsTab.h"
#include "SceneMatrices.h"
#include "SubPageSwitch.h"
#include "model/ValueTreeObjectList.h"

// The snaps page: the scene list with each scene's follow sliders (menu 5), or the snapshot of
// the scene the controller requests (menu 6); "Edit Snap" switches between them.
class SceneTab : public RowControlsTab, private juce::ValueTree::Listener
{
public:
    // Expects root to hold a SCENE_LIST child, which the page lists and watches.
    SceneTab (juce::ValueTree root, juce::UndoManager& undoManager, RingTicker& rings);
    ~SceneTab() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    SceneHexMatrix& getSceneMatrix() noexcept { return sceneMatrix; }
    SubPageSwitch& getEditSnap() noexcept { return editSnap; }
    // One row per SCENE child of the list.
    int getNumScenes() const { return rows.size(); }
    SceneLoopHexMatrix& getSceneLoopMatrix (int scene) { return rows[scene]->loop; }
    SceneRepeatSlider& getRepeatSlider (int scene) { return rows[scene]->repeat; }
    SceneTargetSlider& getTargetSlider (int scene) { return rows[scene]->target; }

private:
    // What the page holds per SCENE.
    struct SceneRow
    {
        // Owns the controls for one scene; SceneRows puts them on the tab and takes them off
        // again.
        SceneRow (juce::ValueTree scene, juce::UndoManager& undoManager);
        juce::ValueTree scene;
        SceneLoopHexMatrix loop;
        SceneRepeatSlider repeat;
        SceneTargetSlider target;
    };

    class SceneRows : public ValueTreeObjectList<SceneRow>
    {
    public:
        SceneRows (SceneTab& tab, juce::ValueTree sceneList);
        // The rows are freed in the destructor body, before SceneRows' own members are destroyed.
        ~SceneRows() override { freeObjects(); }

    private:
        bool isSuitableType (const juce::ValueTree& node) const override;
        std::unique_ptr<SceneRow> createObject (const juce::ValueTree& node) override;
        // Lets the list match each row to its SCENE node.
        juce::ValueTree nodeOf (const SceneRow& row) const override { return row.scene; }
        void objectAdded (SceneRow&) override;
        void objectRemoved (std::unique_ptr<SceneRow>& row, int) override;
        void objectOrderChanged() override;
        SceneTab& tab;
    };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void update() override;

    // Declared before sceneMatrix and rows, so it is set before they are built from it.
    juce::ValueTree sceneList;
    juce::UndoManager& undoManager;
    SceneHexMatrix sceneMatrix;
    // Switches between the scene list page and the snapshot page.
    SubPageSwitch editSnap;
    // Declared last, so the rows are built after the tab's other members and destroyed before
    // them.
    SceneRows rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneTab)
};
