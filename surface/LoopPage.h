// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "surface/KnobTurn.h"
#include "surface/LongPressPad.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

// The controller's loop page (page 3, shown while button 3 is held): one pad row per track,
// the track's pad arms it and each clip's pad requests the clip; releasing button 3 launches
// the requests. Knobs 0 and 1 set the armed track's gain and pan, knob 3 the master gain.
// Everything here runs on the message thread.
namespace LoopPage
{
constexpr int page = 3;
constexpr int trackSoundPage = 4;
constexpr int numPads = 61;
constexpr int lastPad = numPads - 1;
constexpr int padsPerTwoRows = 11;
constexpr float minGainDb = -60.0f, maxGainDb = 6.0f;
constexpr float panSteps = 50.0f;

// A gain in dB as a knob colour: the base colour dimmed from full at +6 dB to black at -60 dB.
juce::Colour gainColour (float gainDb, juce::Colour base);
// A pan position (-1 to 1) as a knob colour: black at the centre, full blue at either end.
juce::Colour panColour (float pan);
// The first pad of the row after pad index k's position in the walk (k itself at a row start).
int nextRowStart (int k);
} // namespace LoopPage

// Buttons on the loop page: button 1 switches to the track-sound page while a track is armed,
// the release of button 3 launches every requested clip and returns to page 0.
class LoopButtonList : public juce::ValueTree::Listener
{
public:
    LoopButtonList (juce::ValueTree trackList, juce::ValueTree buttonList);
    ~LoopButtonList() override;

    // The entry: the page's button colours, then listening to the buttons.
    void updateColours();
    void deactivate();
    bool isActive() const noexcept { return active; }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

private:
    bool anyTrackArmed() const;
    void updateTrackSoundButton();
    void launchRequestedClips();

    juce::ValueTree trackList;
    juce::CachedValue<int> menuFromRemote;
    juce::ValueTree buttonListNode;
    RemoteButtonList buttons;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (LoopButtonList)
};

// Knobs 0 and 1 of one track, handled while that track is armed and the page is active.
class TrackKnobList : public juce::ValueTree::Listener
{
public:
    TrackKnobList (juce::ValueTree track, juce::UndoManager& undoManager, juce::ValueTree knobList, const MillisecondClock& clock);
    ~TrackKnobList() override;

    void attach();
    void detach();
    bool isActive() const noexcept { return active; }
    const juce::ValueTree& getTrack() const noexcept { return track; }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

private:
    juce::ValueTree track;
    juce::CachedValue<float> gain, pan;
    juce::UndoManager& undoManager;
    juce::ValueTree knobListNode;
    RemoteKnobList knobs;
    bool active = false;
    KnobTurn gainTurn, panTurn;

    JUCE_DECLARE_NON_COPYABLE (TrackKnobList)
};

// The page's knobs: knob 3 for the master gain, and one TrackKnobList per track for knobs 0
// and 1. Knob 2 is dark and unused here.
class LoopKnobList : public juce::ValueTree::Listener
{
public:
    LoopKnobList (juce::ValueTree trackList, juce::UndoManager& undoManager, juce::ValueTree knobList, const MillisecondClock& clock);
    ~LoopKnobList() override;

    void activate();
    void deactivate();
    bool isActive() const noexcept { return active; }

    int getNumTrackKnobLists() const noexcept { return (int) trackKnobs.size(); }
    TrackKnobList& getTrackKnobList (int index) const { return *trackKnobs[(size_t) index]; }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

private:
    void relayout();

    juce::ValueTree trackList;
    juce::CachedValue<float> gain;
    juce::UndoManager& undoManager;
    const MillisecondClock& clock;
    std::vector<std::unique_ptr<TrackKnobList>> trackKnobs;
    juce::ValueTree knobListNode;
    RemoteKnobList knobs;
    bool active = false;
    KnobTurn masterTurn;

    JUCE_DECLARE_NON_COPYABLE (LoopKnobList)
};

// A track's pad: a tap arms or disarms the track, holding it one second deletes the track.
class TrackPad : public juce::ValueTree::Listener,
                 public LongPressPad
{
public:
    TrackPad (juce::ValueTree track, juce::UndoManager& undoManager);
    ~TrackPad() override;

    void attachToPad (const juce::ValueTree& padNode);
    void detach();
    bool isAttached() const noexcept { return pad != nullptr; }
    // The PAD it is attached to, or an invalid tree.
    juce::ValueTree getPad() const { return pad != nullptr ? pad->tree : juce::ValueTree(); }
    const juce::ValueTree& getTrack() const noexcept { return track; }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

private:
    void shortPress() override;
    void longPress() override;
    void updateColour();

    juce::ValueTree track;
    juce::CachedValue<bool> arm;
    juce::UndoManager& undoManager;
    std::unique_ptr<RemotePad> pad;

    JUCE_DECLARE_NON_COPYABLE (TrackPad)
};

// A clip's pad: a tap requests the clip or withdraws the request, holding it one second stops
// and deletes the clip.
class ClipPad : public juce::ValueTree::Listener,
                public LongPressPad
{
public:
    ClipPad (juce::ValueTree clip, juce::UndoManager& undoManager);
    ~ClipPad() override;

    void attachToPad (const juce::ValueTree& padNode);
    void detach();
    bool isAttached() const noexcept { return pad != nullptr; }
    juce::ValueTree getPad() const { return pad != nullptr ? pad->tree : juce::ValueTree(); }
    const juce::ValueTree& getClip() const noexcept { return clip; }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

private:
    void shortPress() override;
    void longPress() override;
    void updateColour();

    juce::ValueTree clip;
    juce::CachedValue<bool> play, launch, launchFromRemote;
    juce::UndoManager& undoManager;
    std::unique_ptr<RemotePad> pad;

    JUCE_DECLARE_NON_COPYABLE (ClipPad)
};

// The pad objects of every track and clip, kept in tree order at all times, and laid out on
// the pads (one row per track) while the page is active.
class LoopPadList : public juce::ValueTree::Listener
{
public:
    LoopPadList (juce::ValueTree trackList, juce::UndoManager& undoManager, juce::ValueTree padList);
    ~LoopPadList() override;

    void activate();
    void deactivate();
    bool isActive() const noexcept { return active; }

    int getNumTrackPads() const noexcept { return (int) tracks.size(); }
    TrackPad& getTrackPad (int track) const { return *tracks[(size_t) track].pad; }
    int getNumClipPads (int track) const { return (int) tracks[(size_t) track].clips.size(); }
    ClipPad& getClipPad (int track, int clip) const { return *tracks[(size_t) track].clips[(size_t) clip]; }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

private:
    struct TrackEntry
    {
        std::unique_ptr<TrackPad> pad;
        std::vector<std::unique_ptr<ClipPad>> clips;
    };

    TrackEntry makeEntry (const juce::ValueTree& track);
    TrackEntry* findTrack (const juce::ValueTree& track);
    void relayout();

    juce::ValueTree trackList;
    juce::UndoManager& undoManager;
    std::vector<TrackEntry> tracks;
    juce::ValueTree padListNode;
    RemotePadList pads;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (LoopPadList)
};

// The loop page's menu: enters the page when ROOT's menuFromRemote becomes 3 and leaves it
// on any other page.
class LoopMenu : public juce::ValueTree::Listener
{
public:
    LoopMenu (juce::ValueTree root, juce::UndoManager& undoManager, const MillisecondClock& clock);
    ~LoopMenu() override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    LoopButtonList& getButtonList() noexcept { return buttonList; }
    LoopKnobList& getKnobList() noexcept { return knobList; }
    LoopPadList& getPadList() noexcept { return padList; }

private:
    juce::ValueTree tree;
    juce::CachedValue<int> menuFromRemote;
    LoopButtonList buttonList;
    LoopKnobList knobList;
    LoopPadList padList;

    JUCE_DECLARE_NON_COPYABLE (LoopMenu)
};
