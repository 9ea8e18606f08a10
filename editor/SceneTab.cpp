// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneTab.h"

#include "ColourRules.h"
#include "HexGeometry.h"
#include "PageWires.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
constexpr int editSnapY = 520; // the middle of grid row 8
} // namespace

SceneTab::SceneRow::SceneRow (juce::ValueTree s, juce::UndoManager& um)
    : scene (std::move (s)), loop (scene, um), repeat (scene, um), target (scene, um)
{
}

SceneTab::SceneRows::SceneRows (SceneTab& t, juce::ValueTree list) : ValueTreeObjectList<SceneRow> (std::move (list)), tab (t)
{
    rebuildObjects();
}

bool SceneTab::SceneRows::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::SCENE); }

std::unique_ptr<SceneTab::SceneRow> SceneTab::SceneRows::createObject (const juce::ValueTree& node)
{
    auto row = std::make_unique<SceneRow> (node, tab.undoManager);
    tab.addChildComponent (row->loop);
    tab.addAndMakeVisible (row->repeat);
    tab.addAndMakeVisible (row->target);
    return row;
}

void SceneTab::SceneRows::objectAdded (SceneRow&) { tab.changed(); }

void SceneTab::SceneRows::objectRemoved (std::unique_ptr<SceneRow>& row, int)
{
    for (juce::Component* c : { (juce::Component*) &row->loop, (juce::Component*) &row->repeat, (juce::Component*) &row->target })
        tab.removeChildComponent (c);
    row.reset();
    tab.changed();
}

void SceneTab::SceneRows::objectOrderChanged() { tab.changed(); }

SceneTab::SceneTab (juce::ValueTree r, juce::UndoManager& um, RingTicker& rings)
    : root (std::move (r)),
      sceneList (root.getChildWithName (ModelIds::SCENE_LIST)),
      undoManager (um),
      sceneMatrix (sceneList, undoManager, rings),
      editSnap (*this, root, Page::scene, Page::sceneLoop, Icon::loopIconFilled, Icon::loopIconRing, colourPalette::green, "Edit Snap"),
      rows (*this, sceneList)
{
    menu.referTo (root, ModelIds::menu, nullptr);
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
    root.addListener (this);
    addAndMakeVisible (sceneMatrix);
    editSnap.getButton().toFront (false);
    built = true;
    update();
}

SceneTab::~SceneTab() { root.removeListener (this); }

void SceneTab::changed()
{
    if (! built)
        return;
    resized();
    update();
    repaint();
}

void SceneTab::update()
{
    const bool snapshot = juce::VariantConverter<Page>::fromVar (menu.get()) == Page::sceneLoop;
    const bool controllerLeads = juce::VariantConverter<Page>::fromVar (menuFromRemote.get()) != Page::keyboard;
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
            slider->setEnabled (! controllerLeads);
        }
    }
    editSnap.update (anyRequested, controllerLeads, menu.get());
}

void SceneTab::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == root)
    {
        if (property == ModelIds::menu)
            menu.forceUpdateOfCachedValue();
        else if (property == ModelIds::menuFromRemote)
            menuFromRemote.forceUpdateOfCachedValue();
        else
            return;
    }
    else if (! (tree.hasType (ModelIds::SCENE) && property == ModelIds::launchFromRemote))
    {
        return;
    }
    update();
    repaint();
}

void SceneTab::resized()
{
    centreMatrix (sceneMatrix);
    const int L = getLeftArea().getWidth();
    const int C = juce::jmin (L, PageWires::columnWidth);
    editSnap.place (C / 2, editSnapY, C);

    const int P = juce::jmin (L - C, PageWires::columnWidth);
    const int G = juce::jmin (L - C - P, PageWires::columnWidth);
    int j = 0;
    for (auto& row : rows.getObjects())
    {
        centreMatrix (row->loop);
        const int y = HexGeometry::rowStep * j++;
        row->target.setBounds (L - P, y, P, HexGeometry::cellBoxHeight);
        row->repeat.setBounds (L - P - G, y, G, HexGeometry::cellBoxHeight);
    }
}

void SceneTab::paint (juce::Graphics& g)
{
    if (juce::VariantConverter<Page>::fromVar (menu.get()) == Page::sceneLoop)
        return;
    const int L = getLeftArea().getWidth();
    int j = 0;
    for (auto& row : rows.getObjects())
    {
        auto colour = (bool) row->scene[ModelIds::launchFromRemote] ? colourPalette::green : colourPalette::orange;
        if (! row->repeat.isEnabled())
            colour = ColourRules::disabled (colour);
        g.setColour (colour);
        const float y = PageWires::rowMiddle (j);
        PageWires::draw (g, PageWires::fromLeftEdge (L, j), row->target.getRight() - PageWires::inset, y);
        PageWires::draw (g, row->target.getX() + PageWires::inset, row->repeat.getRight() - PageWires::inset, y);
        ++j;
    }
}
