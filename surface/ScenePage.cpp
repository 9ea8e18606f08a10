// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScenePage.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"
#include "surface/LoopPage.h"
#include "surface/RemoteNodes.h"

#include <vector>

namespace ScenePage
{
int padRowStart (int row)
{
    // Rows of 6 and 5 pads repeat every 11 pads.
    return (row / 2) * LoopPage::padsPerTwoRows + (row % 2) * 6;
}
} // namespace ScenePage

ScenePadList::ScenePadList (juce::ValueTree sceneList, juce::UndoManager& um, ChoreTimer& c, juce::ValueTree padList)
    : ValueTreeObjectList (sceneList),
      undoManager (um),
      chores (c),
      newScenePad (sceneList, um),
      padListNode (std::move (padList)),
      pads (padListNode)
{
    rebuildObjects();
}

ScenePadList::~ScenePadList()
{
    active = false;
    freeObjects();
}

bool ScenePadList::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::SCENE); }

std::unique_ptr<ScenePad> ScenePadList::createObject (const juce::ValueTree& node)
{
    return std::make_unique<ScenePad> (node, undoManager, chores);
}

void ScenePadList::enter()
{
    for (int i = 0; i < pads.size(); ++i)
        ControlColour::set (pads[i].colour, colourPalette::black);

    const auto padAt = [this] (int row) { return padListNode.getChild (ScenePage::padRowStart (row)); };

    // A twelfth scene, should a project hold one, has no row.
    const int n = size();
    for (int i = 0; i < n; ++i)
    {
        if (i < ScenePage::maxScenes)
            getScenePad (i).attachToPad (padAt (i));
        else
            getScenePad (i).detach();
    }
    if (n < ScenePage::maxScenes)
        newScenePad.attachToPad (padAt (n));
    else
        newScenePad.detach();

    active = true;
}

void ScenePadList::exit()
{
    for (auto& pad : getObjects())
        pad->detach();
    newScenePad.detach();
    active = false;
}

void ScenePadList::relayout()
{
    // Without letting go of the pads first: a scene that keeps its pad keeps a hold or a tap
    // in progress on it (a scene added or removed from the window while a pad is held). A
    // scene moved to another pad is no longer under the finger, and its press ends.
    if (active)
        enter();
}

//==============================================================================
SceneButtonList::SceneButtonList (juce::ValueTree scenes, juce::ValueTree buttonList)
    : sceneList (std::move (scenes)),
      root (sceneList.getRoot()),
      buttonListNode (std::move (buttonList)),
      buttons (buttonListNode)
{
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
    sceneListener.listenTo (sceneList);
}

SceneButtonList::~SceneButtonList() = default;

bool SceneButtonList::anySceneRequested() const
{
    for (const auto& scene : sceneList)
        if (scene.hasType (ModelIds::SCENE) && (bool) scene[ModelIds::launchFromRemote])
            return true;
    return false;
}

void SceneButtonList::updateSceneLoopButton()
{
    ControlColour::set (buttons[RemoteButtonIndex::loop].colour, anySceneRequested() ? colourPalette::green : colourPalette::black);
}

void SceneButtonList::enter()
{
    for (int i = RemoteButtonIndex::settings; i <= RemoteButtonIndex::up && i < buttons.size(); ++i)
        if (i != RemoteButtonIndex::loop)
            ControlColour::set (buttons[i].colour, i == RemoteButtonIndex::scene ? colourPalette::yellow : colourPalette::black);
    updateSceneLoopButton();
    buttonListener.listenTo (buttonListNode);
    active = true;
}

void SceneButtonList::exit()
{
    buttonListener.reset();
    active = false;
}

// A requested scene may come or go (an undo, the window): button 3 follows.
void SceneButtonList::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (active && parent == sceneList && child.hasType (ModelIds::SCENE))
        updateSceneLoopButton();
}

void SceneButtonList::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (active && parent == sceneList && child.hasType (ModelIds::SCENE))
        updateSceneLoopButton();
}

void SceneButtonList::launchRequestedScenes()
{
    // Every request is read before a launch is written: the engine answers a launch by
    // setting the scene's own request.
    std::vector<std::pair<juce::ValueTree, bool>> requests;
    for (const auto& scene : sceneList)
        if (scene.hasType (ModelIds::SCENE))
            requests.emplace_back (scene, (bool) scene[ModelIds::launchFromRemote]);

    for (auto& [scene, requested] : requests)
        scene.setProperty (ModelIds::launch, requested, nullptr);
}

void SceneButtonList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! active)
        return;

    if (property == ModelIds::launchFromRemote && node.hasType (ModelIds::SCENE) && node.getParent() == sceneList)
    {
        updateSceneLoopButton();
        return;
    }

    if (property != ModelIds::down || node.getParent() != buttonListNode)
        return;

    const int index = buttonListNode.indexOf (node);
    if (index != RemoteButtonIndex::loop && index != RemoteButtonIndex::scene)
        return;

    auto& down = buttons[index].down;
    down.forceUpdateOfCachedValue();
    const bool pressed = down.get();

    if (index == RemoteButtonIndex::loop && pressed)
    {
        if (anySceneRequested())
        {
            menuFromRemote.forceUpdateOfCachedValue();
            menuFromRemote = Page::sceneLoop; // leaves the page
        }
    }
    else if (index == RemoteButtonIndex::scene && ! pressed)
    {
        launchRequestedScenes();
        menuFromRemote.forceUpdateOfCachedValue();
        menuFromRemote = Page::keyboard; // leaves the page: nothing of this object may be used after it
    }
}

//==============================================================================
SceneMenu::SceneMenu (const RemotePageContext& context)
    : buttonList (context.root.getChildWithName (ModelIds::SCENE_LIST), RemoteNodes::buttonList (context.root)),
      padList (context.root.getChildWithName (ModelIds::SCENE_LIST), context.undoManager, context.chores, RemoteNodes::padList (context.root))
{
}

void SceneMenu::enter()
{
    padList.enter();
    buttonList.enter();
}

void SceneMenu::exit()
{
    padList.exit();
    buttonList.exit();
}

std::unique_ptr<RemotePage> makeScenePage (const RemotePageContext& context)
{
    return std::make_unique<SceneMenu> (context);
}
