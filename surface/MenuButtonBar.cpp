// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuButtonBar.h"

#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/MusicalTime.h"
#include "surface/BeatLength.h"

#include <cmath>

namespace
{
constexpr int settingsButton = RemoteButtonIndex::settings, soundButton = RemoteButtonIndex::sound,
              recordButton = RemoteButtonIndex::record, loopButton = RemoteButtonIndex::loop,
              sceneButton = RemoteButtonIndex::scene, playButton = RemoteButtonIndex::play;
using MusicalTime::barGrid;
using MusicalTime::beatGrid;
using MusicalTime::fullStrength;
} // namespace

MenuButtonBar::MenuButtonBar (juce::ValueTree root, ChoreTimer& chores)
    : tree (root),
      playhead (tree.getChildWithName (ModelIds::PLAYHEAD)),
      buttons (tree.getChildWithName (ModelIds::REMOTE).getChildWithName (ModelIds::BUTTON_LIST)),
      timeSig (playhead.getChildWithName (ModelIds::TIME_SIG)),
      trackList (tree.getChildWithName (ModelIds::TRACK_LIST)),
      recordBlink (chores, [this] { updateRecordButton(); })
{
    // The cached values are refreshed by hand before each read below, since a callback can arrive
    // before a cached value has caught up with the tree.
    menuFromRemote.referTo (tree, ModelIds::menuFromRemote, nullptr);
    play.referTo (playhead, ModelIds::play, nullptr);
    record.referTo (playhead, ModelIds::record, nullptr);
    waitForFirstNoteOn.referTo (playhead, ModelIds::waitForFirstNoteOn, nullptr);
    recordEnable.referTo (playhead, ModelIds::recordEnable, nullptr);
    ticks.referTo (playhead, ModelIds::ticks, nullptr);

    // A listener on ROOT hears changes in its whole subtree, so button downs, PLAYHEAD properties
    // and TRACK_LIST children all arrive here.
    tree.addListener (this);
    updateColours();
    // The blink starts from the current position rounded up to the beat grid.
    nextBeat = MusicalTime::quantiseUp (beatGrid, ticks.get(), timeSig, fullStrength);
    // Starts or stops the blink chore for the state the project opened with and colours button 2
    // once.
    followRecordState();
}

MenuButtonBar::~MenuButtonBar() { tree.removeListener (this); }

void MenuButtonBar::followRecordState()
{
    waitForFirstNoteOn.forceUpdateOfCachedValue();
    record.forceUpdateOfCachedValue();
    if (waitForFirstNoteOn.get() || record.get())
        recordBlink.start();
    else
        recordBlink.stop();
    updateRecordButton();
}

bool MenuButtonBar::canAddTrack() const
{
    // Only TRACK children are counted; with maxTracks at 11, an eleventh track makes this false.
    int numTracks = 0;
    for (const auto& child : trackList)
        numTracks += child.hasType (ModelIds::TRACK) ? 1 : 0;
    return numTracks < maxTracks;
}

bool MenuButtonBar::isHeld (int button)
{
    auto& down = buttons[button].down;
    down.forceUpdateOfCachedValue();
    return down.get();
}

bool MenuButtonBar::anyHeld (std::initializer_list<int> buttonsToCheck)
{
    for (auto b : buttonsToCheck)
        if (isHeld (b))
            return true;
    return false;
}

void MenuButtonBar::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Any node's down change arrives here; the loop finds which of buttons 0 to 5 it was, and
    // downs on higher buttons or on pads are ignored.
    if (property == ModelIds::down)
    {
        for (int i = 0; i <= RemoteButtonIndex::play; ++i)
            if (node == buttons[i].tree)
                buttonChanged (i);
    }
    else if (node == tree && property == ModelIds::menuFromRemote)
    {
        menuFromRemote.forceUpdateOfCachedValue();
        // Other pages colour these buttons themselves, so only the keyboard page gets the bar's
        // colours back; the record button is always redone because its idle red depends on the
        // page.
        if (menuFromRemote.get() == Page::keyboard)
            updateColours();
        updateRecordButton();
    }
    else if (node == playhead && property == ModelIds::record)
    {
        record.forceUpdateOfCachedValue();
        updateColours();
        followRecordState();
    }
    else if (node == playhead && (property == ModelIds::waitForFirstNoteOn || property == ModelIds::recordEnable))
    {
        followRecordState();
    }
    else if (node == playhead && property == ModelIds::play)
    {
        // On every page, also while recording.
        play.forceUpdateOfCachedValue();
        buttons[playButton].colour = play.get() ? colourPalette::green : colourPalette::orange;
        // With nextBeat at 0, the next blink update at any positive tick position counts a beat as
        // passed and rounds nextBeat up again.
        if (play.get())
            nextBeat = 0.0;
    }
}

void MenuButtonBar::trackCountChanged()
{
    // Another page has coloured these buttons its own way: the count only matters on page 0.
    menuFromRemote.forceUpdateOfCachedValue();
    if (menuFromRemote.get() == Page::keyboard)
        updateColours();
}

void MenuButtonBar::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (ModelIds::TRACK))
        trackCountChanged();
}

void MenuButtonBar::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (ModelIds::TRACK))
        trackCountChanged();
}

void MenuButtonBar::buttonChanged (int button)
{
    const bool pressed = isHeld (button);

    // Every page but the keyboard page lasts only while a menu button is held: the last
    // release returns to it whatever order the buttons went in, and also while recording
    // (a recording started from the window must not keep the page for ever).
    if (! pressed && ! anyHeld ({ settingsButton, soundButton, recordButton, loopButton, sceneButton, playButton }))
    {
        // Refreshed first so the assignment's skip-if-equal check compares against the tree's
        // value, not a stale cached one.
        menuFromRemote.forceUpdateOfCachedValue();
        menuFromRemote = Page::keyboard;
        updateColours();
        return;
    }

    record.forceUpdateOfCachedValue();
    // While recording only the record button acts; other presses and releases do nothing here
    // beyond the return to the keyboard page above.
    if (record.get() && button != recordButton)
        return;

    switch (button)
    {
        case settingsButton:
        case soundButton:
            // Settings and sound exclude each other: with the other one held, this button changes
            // nothing.
            if (isHeld (button == settingsButton ? soundButton : settingsButton))
                return;
            if (anyHeld ({ recordButton, loopButton, sceneButton, playButton }))
                return;
            if (pressed)
            {
                // With eleven tracks the sound page could add none.
                if (button == settingsButton || canAddTrack())
                    showPageHeldBy (button);
            }
            else
            {
                menuFromRemote = Page::keyboard;
                updateColours();
            }
            break;

        case recordButton:
            // Record switches only on a press, and only with no other menu button held.
            if (! pressed || anyHeld ({ settingsButton, soundButton }) || anyHeld ({ loopButton, sceneButton, playButton }))
                return;
            recordEnable.forceUpdateOfCachedValue();
            // With recording enabled this toggles; with it disabled the result is always false, so
            // a press stops recording but cannot start it.
            record = ! record.get() && recordEnable.get();
            updateColours();
            break;

        case loopButton:
        case sceneButton:
            if (anyHeld ({ settingsButton, soundButton, recordButton }))
                return;
            // Loop and scene exclude each other, and a held play button blocks both.
            if (anyHeld ({ button == loopButton ? sceneButton : loopButton, playButton }))
                return;
            if (pressed)
            {
                showPageHeldBy (button);
            }
            else
            {
                menuFromRemote = Page::keyboard;
                updateColours();
            }
            break;

        case playButton:
            // Play toggles on a press made with no other menu button held.
            if (! pressed || anyHeld ({ settingsButton, soundButton, recordButton, loopButton, sceneButton }))
                return;
            play.forceUpdateOfCachedValue();
            play = ! play.get();
            break;

        default:
            break;
    }
}

void MenuButtonBar::showPageHeldBy (int button)
{
    // A button with no page of its own leaves the shown page as it is.
    if (const auto* held = findPageHeldBy (button))
        menuFromRemote = held->page;
}

void MenuButtonBar::updateColours()
{
    record.forceUpdateOfCachedValue();
    play.forceUpdateOfCachedValue();

    // While recording every bar button but record goes dark.
    if (record.get())
    {
        for (auto b : { settingsButton, soundButton, loopButton, sceneButton, playButton })
            buttons[b].colour = colourPalette::black;
        return;
    }

    buttons[settingsButton].colour = colourPalette::offWhite;
    // The sound page is offered only while another track can still be added.
    buttons[soundButton].colour = canAddTrack() ? colourPalette::blue : colourPalette::black;
    buttons[loopButton].colour = colourPalette::green;
    buttons[sceneButton].colour = colourPalette::yellow;
    buttons[playButton].colour = play.get() ? colourPalette::green : colourPalette::orange;
}

double MenuButtonBar::beatLengthTicks() const { return ::beatLengthTicks (timeSig); }

void MenuButtonBar::updateRecordButton()
{
    // Every value is refreshed because the chore calls this on each tick as well as from listener
    // callbacks.
    ticks.forceUpdateOfCachedValue();
    waitForFirstNoteOn.forceUpdateOfCachedValue();
    record.forceUpdateOfCachedValue();
    recordEnable.forceUpdateOfCachedValue();
    menuFromRemote.forceUpdateOfCachedValue();

    auto& colour = buttons[recordButton].colour;
    const double t = ticks.get();
    const double beat = beatLengthTicks();

    if (waitForFirstNoteOn.get())
    {
        // Armed and waiting for the first note: a flash on each beat passed (brighter on a
        // bar's first beat), dark through the last half of each beat.
        if (t > nextBeat)
        {
            // The passed beat was a bar's first beat when rounding t down to the bar grid lands
            // exactly on it.
            const bool barStart = MusicalTime::quantiseDown (barGrid, t, timeSig, fullStrength) == nextBeat;
            colour = barStart ? colourPalette::redLight : colourPalette::red;
            // nextBeat moves to the beat grid rounded up from t, so each beat flashes once.
            nextBeat = MusicalTime::quantiseUp (beatGrid, t, timeSig, fullStrength);
        }
        else if (t + beat / 2.0 > nextBeat)
        {
            colour = colourPalette::black;
        }
    }
    else if (record.get())
    {
        // Recording: the colour fades through every beat.
        const double phase = (t - MusicalTime::quantiseDown (beatGrid, t, timeSig, fullStrength)) / beat;
        // The phase is how far t has gone through its beat, from 0 to 1; the level is that phase,
        // or one minus it once t + half a beat passes nextBeat.
        double level = t + beat / 2.0 > nextBeat ? 1.0 - phase : phase;
        // A zero beat length makes the phase NaN or infinite: NaN goes dark and infinities are
        // clamped to 0 or 1.
        level = std::isnan (level) ? 0.0 : juce::jlimit (0.0, 1.0, level);

        // The beat is the bar's first one when the bar start lies within one beat length before t.
        const bool firstBeatOfBar = MusicalTime::quantiseDown (barGrid, t, timeSig, fullStrength) > t - beat;
        const auto base = firstBeatOfBar ? colourPalette::redLight : colourPalette::red;
        // The alpha is set to 255 explicitly, so the dimmed colour stays opaque.
        colour = juce::Colour ((juce::uint8) (int) (base.getRed() * level),
                               (juce::uint8) (int) (base.getGreen() * level),
                               (juce::uint8) (int) (base.getBlue() * level),
                               (juce::uint8) 255);
    }
    else
    {
        // Idle: red only when recording is enabled and the keyboard page is shown, dark otherwise.
        colour = recordEnable.get() && menuFromRemote.get() == Page::keyboard ? colourPalette::red : colourPalette::black;
    }
}
