// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A project tree with one page of the controller on it, driven as the link drives it: writes
// of BUTTON and PAD down, KNOB value and SLIDER position, without the engine.
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "PagePrinter.h"
#include "model/ChoreTimer.h"
#include "surface/LongPressPad.h"
#include "surface/PageDispatcher.h"

#include <memory>

struct PageTestBase
{
    juce::ValueTree root { ModelDefaults::createRoot() };
    juce::ValueTree remote { root.getChildWithName (ModelIds::REMOTE) };
    juce::ValueTree keyboard { root.getChildWithName (ModelIds::KEYBOARD) };
    juce::ValueTree playhead { root.getChildWithName (ModelIds::PLAYHEAD) };
    juce::ValueTree trackList { root.getChildWithName (ModelIds::TRACK_LIST) };
    juce::UndoManager undoManager;
    juce::uint32 now = 100000;
    MillisecondClock clock;
    // The project's tick, pumped by the tests (tick()); before everything with a chore.
    ChoreTimer chores;
    std::unique_ptr<PageDispatcher> pages;

    PageTestBase() { clock.setSource ([this] { return now; }); }
    ~PageTestBase() { pages.reset(); }

    template <typename Menu>
    Menu& build (Page page, std::unique_ptr<RemotePage> (*make) (const RemotePageContext&))
    {
        pages = std::make_unique<PageDispatcher> (root);
        pages->setPage (page, make ({ root, undoManager, clock, chores }));
        pages->start();
        return *dynamic_cast<Menu*> (pages->getPage (page));
    }

    // The given number of ticks of the chores.
    void tick (int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            chores.tick();
    }
    // A pad held this long reaches its long press; one tick less does not.
    void holdTimePasses() { tick (LongPressPad::holdTicks); }

    juce::ValueTree control (const juce::Identifier& list, int i) const { return remote.getChildWithName (list).getChild (i); }
    void showPage (Page page) { root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (page), nullptr); }
    Page page() const { return juce::VariantConverter<Page>::fromVar (root[ModelIds::menuFromRemote]); }

    void setDown (const juce::Identifier& list, int i, bool down) { control (list, i).setProperty (ModelIds::down, down, nullptr); }
    void setButton (int i, bool down) { setDown (ModelIds::BUTTON_LIST, i, down); }
    void tapButton (int i)
    {
        setButton (i, true);
        setButton (i, false);
    }
    void pressButton (int button) { setButton (button, true); }
    void releaseButton (int button) { setButton (button, false); }
    void pressPad (int pad) { setDown (ModelIds::PAD_LIST, pad, true); }
    void releasePad (int pad) { setDown (ModelIds::PAD_LIST, pad, false); }
    void tapPad (int pad)
    {
        pressPad (pad);
        releasePad (pad);
    }
    void turn (int knob, int steps)
    {
        auto k = control (ModelIds::KNOB_LIST, knob);
        k.setProperty (ModelIds::value, (int) k[ModelIds::value] + steps, nullptr);
    }
    int knobValue (int knob) const { return control (ModelIds::KNOB_LIST, knob)[ModelIds::value]; }
    void setSlider (int position) { remote.getChildWithName (ModelIds::SLIDER).setProperty (ModelIds::position, position, nullptr); }

    static juce::Colour colourOf (const juce::ValueTree& node) { return juce::VariantConverter<juce::Colour>::fromVar (node[ModelIds::colour]); }
    juce::Colour buttonColour (int i) const { return colourOf (control (ModelIds::BUTTON_LIST, i)); }
    juce::Colour knobColour (int i) const { return colourOf (control (ModelIds::KNOB_LIST, i)); }
    juce::Colour padColour (int i) const { return colourOf (control (ModelIds::PAD_LIST, i)); }
    juce::Colour zoneColour (int i) const { return colourOf (remote.getChildWithName (ModelIds::SLIDER).getChild (i)); }

    juce::ValueTree note (int i) const { return keyboard.getChildWithName (ModelIds::NOTE_LIST).getChild (i); }
    // Notes as a keyboard layout with its lowest pad on the given note.
    void layNotes (int lowest)
    {
        for (int i = 0; i < ModelDefaults::numNotes; ++i)
            note (i).setProperty (ModelIds::noteNumber, lowest + i, nullptr);
    }
};
