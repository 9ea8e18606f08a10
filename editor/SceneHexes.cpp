// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneHexes.h"

#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

namespace
{
// Orange while off and green while on; shouldUseOnColours lets the toggle state choose between the
// two sets.
void useOrangeScheme (juce::ShapeButton& b)
{
    b.setColours (colourPalette::orange, colourPalette::orangeLight, colourPalette::orangeLight);
    b.setOnColours (colourPalette::green, colourPalette::greenLight, colourPalette::greenLight);
    b.shouldUseOnColours (true);
}

// Navy while off and blue while on; the track-arm cells use this pair instead of the orange one.
void useBlueScheme (juce::ShapeButton& b)
{
    b.setColours (colourPalette::navy, colourPalette::navyLight, colourPalette::navyLight);
    b.setOnColours (colourPalette::blue, colourPalette::blueLight, colourPalette::blueLight);
    b.shouldUseOnColours (true);
}
} // namespace

SceneHex::SceneHex (juce::ValueTree s, juce::UndoManager& um, RingTicker& ringTicker)
    : scene (std::move (s)), undoManager (um), rings (ringTicker), icons (*this), menu (*this)
{
    // These five bind with a null undo manager, so writes through them, such as the clicks below,
    // are not recorded in the undo history.
    play.referTo (scene, ModelIds::play, nullptr);
    launch.referTo (scene, ModelIds::launch, nullptr);
    launchFromRemote.referTo (scene, ModelIds::launchFromRemote, nullptr);
    followTicks.referTo (scene, ModelIds::followTicks, nullptr);
    startTicks.referTo (scene, ModelIds::startTicks, nullptr);
    scene.addListener (this);
    // Looked up once from the root and kept, so a PLAYHEAD added later is not seen.
    playhead = scene.getRoot().getChildWithName (ModelIds::PLAYHEAD);

    useOrangeScheme (*this);
    setToggleState (launch.get(), juce::dontSendNotification);
    icons.show (play.get());
    // Joins the ring ticker when the scene already plays, so a cell built during playback shows
    // its ring at once.
    followPlay();
}

SceneHex::~SceneHex()
{
    // Leaving the ticker first stops it from reaching this cell after destruction; leave is called
    // whether or not the cell joined.
    rings.leave (*this);
    scene.removeListener (this);
}

void SceneHex::resized()
{
    HexButton::resized();
    icons.centre (getWidth(), getHeight());
}

void SceneHex::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    HexButton::paintButton (g, highlighted, down);
    // A fraction exists only while playing: ProgressRing works it out from the playhead's ticks
    // and the scene's start and follow ticks, and may itself return none.
    const auto fraction = play.get() ? ProgressRing::sceneFraction ((double) playhead[ModelIds::ticks], startTicks.get(), followTicks.get())
                                     : std::nullopt;
    ProgressRing::paint (g, getWidth(), getHeight(), launch.get(), isMouseOver (true), fraction);
}

void SceneHex::clicked (const juce::ModifierKeys& mods)
{
    if (mods.isLeftButtonDown())
    {
        // Three cases: a launched scene is unlaunched, a scene neither launched nor playing is
        // launched, and a playing scene that is not launched is stopped by clearing play.
        if (launch.get() || ! play.get())
            launch = ! launch.get();
        else
            play = false;
        return;
    }
    if (! mods.isRightButtonDown())
        return;
    juce::PopupMenu m;
    m.addItem (deleteItem, "Delete");
    // The chosen item comes back through the callback, which hands it to menuItemChosen.
    menu.show (std::move (m), [this] (int result) { menuItemChosen (result); });
}

void SceneHex::menuItemChosen (int result)
{
    // The transaction opens before the result is checked, so any menu result ends the open undo
    // step.
    undoManager.beginNewTransaction();
    if (result != deleteItem)
        return;
    // Removing the SCENE deletes this cell: work on copies, touch nothing afterwards.
    auto node = scene;
    auto& um = undoManager;
    // The flags are cleared without the undo manager, so the removed node, and the one undo puts
    // back, carries them as false.
    for (const auto* flag : { &ModelIds::play, &ModelIds::launch, &ModelIds::launchFromRemote })
        node.setProperty (*flag, false, nullptr);
    node.getParent().removeChild (node, &um);
}

void SceneHex::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener also hears the scene's descendants; only the scene's own properties matter
    // here.
    if (tree != scene)
        return;
    if (property == ModelIds::play)
    {
        // Refreshing the cached value here lets the reads below see the new value whichever
        // listener is called first.
        play.forceUpdateOfCachedValue();
        icons.show (play.get());
        followPlay();
        repaint();
    }
    else if (property == ModelIds::launch)
    {
        launch.forceUpdateOfCachedValue();
        repaint();
    }
    else if (property == ModelIds::launchFromRemote)
    {
        launchFromRemote.forceUpdateOfCachedValue();
        // The hexagon's toggle state follows launchFromRemote, set without a notification so no
        // click handling runs.
        setToggleState (launchFromRemote.get(), juce::dontSendNotification);
    }
}

void SceneHex::followPlay()
{
    if (play.get())
        rings.join (*this);
    else
        rings.leave (*this);
}

// Each ticker step repaints only the ring's area, not the whole cell.
void SceneHex::advanceRing() { repaint (ProgressRing::area (getWidth(), getHeight())); }

// ---------------------------------------------------------------------------------------------

SceneClipHex::SceneClipHex (juce::ValueTree s, juce::UndoManager& um) : snap (std::move (s)), undoManager (um), icons (*this)
{
    // Bound with the undo manager, so clicks land in the undo history; with no entry it stays
    // unbound, which is why follow and clicked test isValid first.
    if (snap.isValid())
        launch.referTo (snap, ModelIds::launch, &undoManager);
    snap.addListener (this);
    useOrangeScheme (*this);
    follow();
}

SceneClipHex::~SceneClipHex() { snap.removeListener (this); }

void SceneClipHex::resized()
{
    HexButton::resized();
    icons.centre (getWidth(), getHeight());
}

void SceneClipHex::follow()
{
    const bool on = snap.isValid() && launch.get();
    icons.show (on);
    setToggleState (on, juce::dontSendNotification);
}

void SceneClipHex::clicked (const juce::ModifierKeys& mods)
{
    // Two clicks without a new transaction between them are one undo step.
    if (mods.isLeftButtonDown() && snap.isValid())
        launch = ! launch.get();
}

void SceneClipHex::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only launch on the snap node itself; changes further down its subtree are ignored.
    if (tree == snap && property == ModelIds::launch)
    {
        launch.forceUpdateOfCachedValue();
        follow();
    }
}

// ---------------------------------------------------------------------------------------------

SceneTrackHex::SceneTrackHex (juce::ValueTree s, juce::UndoManager& um) : snap (std::move (s)), undoManager (um)
{
    if (snap.isValid())
    {
        arm.referTo (snap, ModelIds::arm, &undoManager);
        // Two levels up: from the TRACK_SNAP through its TRACK_SNAP_LIST to the TRACK whose names
        // the caption shows.
        track = snap.getParent().getParent();
    }
    snap.addListener (this);
    track.addListener (this);
    if (track.isValid())
    {
        presetName.referTo (track, ModelIds::presetName, nullptr);
        pluginName.referTo (track, ModelIds::pluginName, nullptr);
    }
    useBlueScheme (*this);
    setToggleState (snap.isValid() && arm.get(), juce::dontSendNotification);
    updateCaption();
    addAndMakeVisible (caption);
}

SceneTrackHex::~SceneTrackHex()
{
    track.removeListener (this);
    snap.removeListener (this);
}

void SceneTrackHex::resized()
{
    HexButton::resized();
    // The caption spans the full width and half the height, centred on the cell.
    caption.setSize (getWidth(), getHeight() / 2);
    caption.setCentrePosition (getWidth() / 2, getHeight() / 2);
}

void SceneTrackHex::updateCaption()
{
    // The preset name when it is set, otherwise the plugin name; with no track the caption keeps
    // its current text.
    if (track.isValid())
        caption.setText (presetName.get().isNotEmpty() ? presetName.get() : pluginName.get());
}

void SceneTrackHex::clicked (const juce::ModifierKeys& mods)
{
    if (! mods.isLeftButtonDown() || ! snap.isValid())
        return;
    // Each arm click opens its own transaction, so it undoes as a single step.
    undoManager.beginNewTransaction();
    arm = ! arm.get();
}

void SceneTrackHex::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == snap && property == ModelIds::arm)
    {
        arm.forceUpdateOfCachedValue();
        setToggleState (arm.get(), juce::dontSendNotification);
    }
    else if (tree == track && (property == ModelIds::presetName || property == ModelIds::pluginName))
    {
        // Both are refreshed whichever one changed, since the caption reads both.
        presetName.forceUpdateOfCachedValue();
        pluginName.forceUpdateOfCachedValue();
        updateCaption();
    }
}

// ---------------------------------------------------------------------------------------------

SceneNewHex::SceneNewHex (juce::ValueTree list, juce::UndoManager& um)
    : sceneList (std::move (list)), undoManager (um), plusIcon (makeCellIcon (*this, Icon::plusIcon, colourPalette::darkGrey))
{
    setColours (colourPalette::yellow, colourPalette::yellowLight, colourPalette::yellowLight);
}

void SceneNewHex::resized()
{
    HexButton::resized();
    centreCellIcon (*plusIcon, getWidth(), getHeight());
}

void SceneNewHex::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;
    // A fresh transaction lets the appended scene be undone on its own.
    undoManager.beginNewTransaction();
    sceneList.appendChild (ModelDefaults::createScene(), &undoManager);
}
