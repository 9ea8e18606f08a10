// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopButtonList.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/ControlColour.h"
#include "surface/LoopPage.h"

#include <vector>

LoopButtonList::LoopButtonList (juce::ValueTree tracks, juce::ValueTree buttonList)
    : trackList (std::move (tracks)),
      buttonListNode (std::move (buttonList)),
      buttons (buttonListNode)
{
    auto root = trackList.getParent();
    // menuFromRemote is a property of the track list's parent, and writing it changes the page.
    menuFromRemote.referTo (root, ModelIds::menuFromRemote, nullptr);
    // Tracks are listened to from construction on, so that arm changes arrive. The handler ignores
    // them while the buttons are not listened to.
    trackListener.listenTo (trackList);
}

LoopButtonList::~LoopButtonList() = default;

bool LoopButtonList::anyTrackArmed() const
{
    // Only TRACK children count, and the first armed one ends the search.
    for (const auto& track : trackList)
        if (track.hasType (ModelIds::TRACK) && (bool) track[ModelIds::arm])
            return true;
    return false;
}

void LoopButtonList::updateTrackSoundButton()
{
    ControlColour::set (buttons[RemoteButtonIndex::sound].colour, anyTrackArmed() ? colourPalette::blue : colourPalette::black);
}

void LoopButtonList::enter()
{
    ControlColour::set (buttons[RemoteButtonIndex::settings].colour, colourPalette::black);
    updateTrackSoundButton();
    ControlColour::set (buttons[RemoteButtonIndex::record].colour, colourPalette::black);
    ControlColour::set (buttons[RemoteButtonIndex::loop].colour, colourPalette::green);
    // Every button index from scene to up, both included, is dark on this page.
    for (int i = RemoteButtonIndex::scene; i <= RemoteButtonIndex::up; ++i)
        ControlColour::set (buttons[i].colour, colourPalette::black);

    // The listening starts after the colours are set, so isActive becomes true only once the page
    // is drawn.
    buttonListener.listenTo (buttonListNode);
}

void LoopButtonList::exit()
{
    // Stopping the button listening makes isActive false, which also mutes the arm changes still
    // delivered by trackListener.
    buttonListener.reset();
}

void LoopButtonList::launchRequestedClips()
{
    // The requests are read before any launch is written: a launch makes the engine withdraw
    // the other requests of its track.
    std::vector<std::pair<juce::ValueTree, bool>> requests;
    for (const auto& track : trackList)
    {
        if (! track.hasType (ModelIds::TRACK))
            continue;
        for (const auto& clip : track.getChildWithName (ModelIds::CLIP_LIST))
            if (clip.hasType (ModelIds::CLIP))
                requests.emplace_back (clip, (bool) clip[ModelIds::launchFromRemote]);
    }

    // Each clip's launch is set to its own request, without undo, so a clip with no request gets
    // launch false.
    for (auto& [clip, requested] : requests)
        clip.setProperty (ModelIds::launch, requested, nullptr);
}

void LoopButtonList::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (! isActive())
        return;

    if (property == ModelIds::arm && LoopPage::isTrackOf (node, trackList))
    {
        updateTrackSoundButton();
        return;
    }

    if (property != ModelIds::down || node.getParent() != buttonListNode)
        return;

    const int index = buttonListNode.indexOf (node);
    // A node that was not found (index -1) or that lies past the known buttons is ignored.
    if (! juce::isPositiveAndBelow (index, buttons.size()))
        return;

    auto& down = buttons[index].down;
    // The callback may come before the cache has seen the change, so the state is read fresh from
    // the tree.
    down.forceUpdateOfCachedValue();
    const bool pressed = down.get();

    // Button 1 acts on press, and only while a track is armed. Button 3 acts on release.
    if (index == RemoteButtonIndex::sound && pressed)
    {
        if (anyTrackArmed())
        {
            // The refresh makes the comparison inside the assignment use the tree's current page,
            // so the write is not skipped.
            menuFromRemote.forceUpdateOfCachedValue();
            menuFromRemote = Page::trackSound;
        }
    }
    else if (index == RemoteButtonIndex::loop && ! pressed)
    {
        launchRequestedClips();
        menuFromRemote.forceUpdateOfCachedValue();
        menuFromRemote = Page::keyboard; // leaves the page: nothing of this object may be used after it
    }
}
