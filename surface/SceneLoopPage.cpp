// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneLoopPage.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "surface/LoopPage.h"
#include "surface/RemoteNodes.h"

SceneSnapPad::SceneSnapPad (juce::ValueTree snapshot, const juce::Identifier& snapProperty, juce::Colour on, juce::Colour off,
                            juce::UndoManager& um)
    : PadBinding (std::move (snapshot)),
      undoManager (um),
      flag (node, snapProperty, on, off, &undoManager)
{
}

// Only a press toggles; a release, or a pad with no snapshot node, changes nothing.
void SceneSnapPad::padDownChanged (bool pressed)
{
    // On no node there is nothing to toggle, and no transaction to begin.
    if (! pressed || ! node.isValid())
        return;
    // The flag is read before the transaction begins, and each press becomes an undo step of its
    // own.
    const bool toggled = ! flag.get();
    undoManager.beginNewTransaction();
    flag.set (toggled);
}

// Toggles the track snapshot's arm flag, blue when set and navy when not.
SceneTrackPad::SceneTrackPad (juce::ValueTree trackSnap, juce::UndoManager& um)
    : SceneSnapPad (std::move (trackSnap), ModelIds::arm, colourPalette::blue, colourPalette::navy, um)
{
}

// Toggles the clip snapshot's launch flag, green when set and orange when not.
SceneClipPad::SceneClipPad (juce::ValueTree clipSnap, juce::UndoManager& um)
    : SceneSnapPad (std::move (clipSnap), ModelIds::launch, colourPalette::green, colourPalette::orange, um)
{
}

//==============================================================================
SceneLoopPadList::SceneLoopPadList (juce::ValueTree sceneNode, juce::UndoManager& um, juce::ValueTree padList)
    : scene (std::move (sceneNode)),
      sceneList (scene.getParent()),
      undoManager (um),
      trackList (scene.getRoot().getChildWithName (ModelIds::TRACK_LIST)),
      padListNode (std::move (padList)),
      pads (padListNode)
{
    // Changes below the scene list or the track list can move this scene's index or the pad
    // layout, so both are followed.
    sceneListListener.listenTo (sceneList);
    trackListListener.listenTo (trackList);
    rebuildPads();
}

SceneLoopPadList::~SceneLoopPadList()
{
    // The listeners go first, so that no rebuild can start while the pads are being destroyed.
    sceneListListener.reset();
    trackListListener.reset();
    active = false;
    clipPads.clear();
    trackPads.clear();
}

void SceneLoopPadList::rebuildPads()
{
    // Every pad is detached before it is destroyed. If the list was shown, the new pads are placed
    // again after the rebuild.
    const bool wasActive = active;
    exit();
    clipPads.clear();
    trackPads.clear();

    // The scene's present index; none once it has left the list, and every cell is then on no node.
    const int k = scene.getParent() == sceneList ? sceneList.indexOf (scene) : -1;
    // For a scene at index 2, a track's cell is child 2 of its TRACK_SNAP_LIST. When the scene has
    // left its list, or that child does not exist, the cell is an invalid tree.
    const auto entry = [k] (const juce::ValueTree& owner, const juce::Identifier& listType)
    { return k >= 0 ? owner.getChildWithName (listType).getChild (k) : juce::ValueTree(); };

    // Children of the track list that are not TRACK are skipped. clipPads[t] always holds the
    // clips of the track behind trackPads[t].
    for (const auto& track : trackList)
    {
        if (! track.hasType (ModelIds::TRACK))
            continue;
        trackPads.push_back (std::make_unique<SceneTrackPad> (entry (track, ModelIds::TRACK_SNAP_LIST), undoManager));
        // A row is added even for a track with no clips, so that clipPads stays as long as
        // trackPads.
        auto& clips = clipPads.emplace_back();
        for (const auto& clip : track.getChildWithName (ModelIds::CLIP_LIST))
            if (clip.hasType (ModelIds::CLIP))
                clips.push_back (std::make_unique<SceneClipPad> (entry (clip, ModelIds::CLIP_SNAP_LIST), undoManager));
    }

    if (wasActive)
        enter();
}

void SceneLoopPadList::enter()
{
    // Each track is one row for the walk: its track pad first, then its clip pads in list order,
    // then the row's end.
    LoopPage::PadWalk walk (pads, padListNode);
    for (size_t t = 0; t < trackPads.size(); ++t)
    {
        walk.place (*trackPads[t]);
        for (auto& clip : clipPads[t])
            walk.place (*clip);
        walk.endRow();
    }

    active = true;
}

void SceneLoopPadList::exit()
{
    // Also runs when the list is not shown, for example at the start of every rebuild.
    for (size_t t = 0; t < trackPads.size(); ++t)
    {
        trackPads[t]->detach();
        for (auto& clip : clipPads[t])
            clip->detach();
    }
    active = false;
}

bool SceneLoopPadList::changesLayout (const juce::ValueTree& parent, const juce::ValueTree& child) const
{
    // A scene counts only in this scene list and a track only in this track list. A clip counts at
    // any depth below the track list.
    if (child.hasType (ModelIds::SCENE))
        return parent == sceneList;
    if (child.hasType (ModelIds::TRACK))
        return parent == trackList;
    return child.hasType (ModelIds::CLIP) && parent.isAChildOf (trackList);
}

void SceneLoopPadList::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Other child changes, such as snapshot edits, leave the pads as they are.
    if (changesLayout (parent, child))
        rebuildPads();
}

void SceneLoopPadList::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (changesLayout (parent, child))
        rebuildPads();
}

//==============================================================================
SceneLoopButtonList::SceneLoopButtonList (juce::ValueTree sceneList, juce::ValueTree buttonList)
    : SubPageButtonList (sceneList.getRoot(), std::move (buttonList),
                         { RemoteButtonIndex::loop, colourPalette::green, Page::scene },
                         { RemoteButtonIndex::scene, colourPalette::yellow, Page::keyboard })
{
}

//==============================================================================
SceneLoopMenu::SceneLoopMenu (const RemotePageContext& context)
    : ValueTreeObjectList (context.root.getChildWithName (ModelIds::SCENE_LIST)),
      root (context.root),
      undoManager (context.undoManager),
      padListNode (RemoteNodes::padList (context.root)),
      buttonList (context.root.getChildWithName (ModelIds::SCENE_LIST), RemoteNodes::buttonList (context.root))
{
    // One pad list is made for each SCENE child of the scene list.
    rebuildObjects();
}

SceneLoopMenu::~SceneLoopMenu() { freeObjects(); }

bool SceneLoopMenu::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::SCENE); }

std::unique_ptr<SceneLoopPadList> SceneLoopMenu::createObject (const juce::ValueTree& node)
{
    return std::make_unique<SceneLoopPadList> (node, undoManager, padListNode);
}

// Returns early unless the removed list was shown and its scene now has no parent.
void SceneLoopMenu::objectRemoved (std::unique_ptr<SceneLoopPadList>& list, int)
{
    // The scene shown has gone (an undo, the window): its snapshot has nothing left to edit,
    // and the scene page, whose button is still held, shows what remains. Not at destruction,
    // when the scene is still in its list.
    if (! list->isActive() || list->getScene().getParent().isValid())
        return;
    list->exit();
    // Written without undo: this moves the controller page to the scene page.
    root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (Page::scene), nullptr);
}

void SceneLoopMenu::enter()
{
    // Every scene whose launchFromRemote flag is set shows its pads. Scenes without it stay
    // detached.
    for (auto& list : getObjects())
        if ((bool) list->getScene()[ModelIds::launchFromRemote])
            list->enter();
    buttonList.enter();
}

void SceneLoopMenu::exit()
{
    // Every list is left, whether or not it entered.
    for (auto& list : getObjects())
        list->exit();
    buttonList.exit();
}

std::unique_ptr<RemotePage> makeSceneLoopPage (const RemotePageContext& context)
{
    return std::make_unique<SceneLoopMenu> (context);
}
