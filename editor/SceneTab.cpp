// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneTab.h"

#include "ColourRules.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
constexpr int editSnapY = 520; // the middle of grid row 8
} // namespace

// The row's loop matrix and both sliders all work on the same SCENE node with the tab's undo
// manager.
SceneTab::SceneRow::SceneRow (juce::ValueTree s, juce::UndoManager& um)
    : scene (std::move (s)), loop (scene, um), repeat (scene, um), target (scene, um)
{
}

SceneTab::SceneRows::SceneRows (SceneTab& t, juce::ValueTree list) : ValueTreeObjectList<SceneRow> (std::move (list)), tab (t)
{
    // Builds one row for each SCENE already in the list.
    rebuildObjects();
}

bool SceneTab::SceneRows::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::SCENE); }

std::unique_ptr<SceneTab::SceneRow> SceneTab::SceneRows::createObject (const juce::ValueTree& node)
{
    auto row = std::make_unique<SceneRow> (node, tab.undoManager);
    // The loop matrix starts hidden, and update shows it only on the snapshot page for a requested
    // scene; the sliders show at once.
    tab.addChildComponent (row->loop);
    tab.addAndMakeVisible (row->repeat);
    tab.addAndMakeVisible (row->target);
    return row;
}

void SceneTab::SceneRows::objectAdded (SceneRow&) { tab.rowsChanged(); }

void SceneTab::SceneRows::objectRemoved (std::unique_ptr<SceneRow>& row, int)
{
    // Each component is taken off the tab before the row that owns it is destroyed.
    for (juce::Component* c : { (juce::Component*) &row->loop, (juce::Component*) &row->repeat, (juce::Component*) &row->target })
        tab.removeChildComponent (c);
    row.reset();
    tab.rowsChanged();
}

void SceneTab::SceneRows::objectOrderChanged() { tab.rowsChanged(); }

SceneTab::SceneTab (juce::ValueTree r, juce::UndoManager& um, RingTicker& rings)
    : RowControlsTab (r),
      sceneList (r.getChildWithName (ModelIds::SCENE_LIST)),
      undoManager (um),
      sceneMatrix (sceneList, undoManager, rings),
      editSnap (*this, pageWatch, Page::scene, Page::sceneLoop, Icon::loopIconFilled, Icon::loopIconRing, colourPalette::green, "Edit Snap"),
      rows (*this, sceneList)
{
    // The listener also hears property changes on each SCENE below the list.
    sceneList.addListener (this);
    addAndMakeVisible (sceneMatrix);
    // Keeps the Edit Snap button in front of the scene matrix.
    editSnap.getButton().toFront (false);
    finishBuilding();
}

SceneTab::~SceneTab() { sceneList.removeListener (this); }

// Example: on the snapshot page with one scene requested, only that scene's loop matrix shows, the
// scene matrix and every slider are hidden, and Edit Snap is told a request exists.
void SceneTab::update()
{
    const bool snapshot = pageWatch.shown() == Page::sceneLoop;
    const bool controllerLeads = pageWatch.controllerLeads();
    bool anyRequested = false;

    sceneMatrix.setVisible (! snapshot);
    for (auto& row : rows.getObjects())
    {
        const bool requested = (bool) row->scene[ModelIds::launchFromRemote];
        anyRequested = anyRequested || requested;
        row->loop.setVisible (snapshot && requested);
        for (juce::Component* slider : { (juce::Component*) &row->repeat, (juce::Component*) &row->target })
        {
            slider->setVisible (! snapshot);
            // The sliders are disabled while the controller leads; paint dims their wires to
            // match.
            slider->setEnabled (! controllerLeads);
        }
    }
    editSnap.update (anyRequested);
}

void SceneTab::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only launchFromRemote affects this page: which loop matrices show, Edit Snap's state and the
    // wire colours.
    if (! (tree.hasType (ModelIds::SCENE) && property == ModelIds::launchFromRemote))
        return;
    update();
    repaint();
}

void SceneTab::resized()
{
    centreMatrix (sceneMatrix);
    const auto columns = leftColumns();
    editSnap.place (columns.switchCentreX, editSnapY, columns.switchWidth);
    int j = 0;
    for (auto& row : rows.getObjects())
    {
        // Every loop matrix is centred in the same place; update decides which of them are
        // visible.
        centreMatrix (row->loop);
        // Row j's sliders take the j-th row of controls, in list order.
        placeRowControls (j++, row->repeat, row->target);
    }
}

void SceneTab::paint (juce::Graphics& g)
{
    // The snapshot page draws no slider wires.
    if (pageWatch.shown() == Page::sceneLoop)
        return;
    int j = 0;
    for (auto& row : rows.getObjects())
    {
        // Green for a requested scene and orange otherwise, dimmed when the sliders are disabled.
        auto colour = (bool) row->scene[ModelIds::launchFromRemote] ? colourPalette::green : colourPalette::orange;
        if (! row->repeat.isEnabled())
            colour = ColourRules::disabled (colour);
        g.setColour (colour);
        drawRowWires (g, j++, row->repeat, row->target);
    }
}
