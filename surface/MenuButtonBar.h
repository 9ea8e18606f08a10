// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoreTimer.h"
#include "model/ElementModels.h"
#include "model/Pages.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <initializer_list>
#include <memory>

// The controller's global buttons 0 to 5 on every page: holding 0, 1, 3 or 4 shows the
// settings, sound, loop or scene page; once no menu button is held the keyboard page is shown;
// 2 switches recording and 5 play. It keeps the colours of buttons 0, 1, 3, 4 and 5 and
// makes the record button (2) blink with the beat. Every write is made without undo.
// Message thread only.
class MenuButtonBar : public juce::ValueTree::Listener
{
public:
    static constexpr int maxTracks = 11;

    MenuButtonBar (juce::ValueTree root, ChoreTimer& chores);
    ~MenuButtonBar() override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    // The record button's colour. While recording, or armed and waiting for the first note, it
    // follows the beat and a chore runs it on every tick; otherwise it runs when what it
    // shows (the page, whether recording is enabled) changes.
    void updateRecordButton();
    bool isRecordBlinkRunning() const noexcept { return recordBlink.isRunning(); }

    // The colours of buttons 0, 1, 3, 4 and 5.
    void updateColours();

    // The length of one beat of the time signature, in ticks.
    double beatLengthTicks() const;

private:
    void buttonChanged (int button);
    void showPageHeldBy (int button);
    // Starts or stops the record button's chore as recording and waiting come and go.
    void followRecordState();
    void trackCountChanged();
    bool isHeld (int button);
    bool anyHeld (std::initializer_list<int> buttonsToCheck);
    bool canAddTrack() const;

    juce::ValueTree tree;
    juce::CachedValue<Page> menuFromRemote;
    juce::ValueTree playhead;
    juce::CachedValue<bool> play, record, waitForFirstNoteOn, recordEnable;
    juce::CachedValue<double> ticks;
    RemoteButtonList buttons;
    TimeSig timeSig;
    juce::ValueTree trackList;
    // The next beat position (ticks) for the record button's blinking.
    double nextBeat = 0.0;
    ChoreTimer::Chore recordBlink;

    JUCE_DECLARE_NON_COPYABLE (MenuButtonBar)
};
