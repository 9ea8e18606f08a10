// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/HexGeometry.h"
#include "editor/LookAndFeel.h"
#include "editor/MeterRepaintTicker.h"
#include "model/ChoreTimer.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace EditorTest
{
// A project's tree, history and timer, for views built without a main component.
struct Project
{
    juce::ValueTree root = ModelDefaults::createRoot();
    juce::UndoManager undo;
    ChoreTimer chores;
    MeterRepaintTicker meters { chores };
    juce::ValueTree playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    juce::ValueTree trackList = root.getChildWithName (ModelIds::TRACK_LIST);
    juce::ValueTree timeSig = playhead.getChildWithName (ModelIds::TIME_SIG);

    juce::ValueTree addTrack()
    {
        auto t = ModelDefaults::createTrack ("Trelin Test Synth", "VST3");
        trackList.appendChild (t, nullptr);
        return t;
    }
};

// The application's look-and-feel as the framework's default for one test, as the main component
// installs it.
struct ScopedAppLookAndFeel
{
    ScopedAppLookAndFeel() { LookAndFeel::installAsDefault (&lookAndFeel); }
    ~ScopedAppLookAndFeel() { LookAndFeel::installAsDefault (nullptr); }
    LookAndFeel lookAndFeel;
};

// The grid position a cell was placed at, (-1, -1) while it is hidden, (-2, -2) off the grid.
inline std::pair<int, int> gridPositionOf (const juce::Component& cell)
{
    if (! cell.isVisible())
        return { -1, -1 };
    for (int row = 0; row < HexGeometry::rows; ++row)
        for (int col = 0; col < HexGeometry::rowLength (row); ++col)
            if (HexGeometry::cellBox (row, col) == cell.getBounds())
                return { row, col };
    return { -2, -2 };
}

// The component painted, with its children, into an ARGB image of its size.
inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

inline juce::Image renderDrawable (const juce::Drawable& d, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    d.drawWithin (g, { 0.0f, 0.0f, (float) w, (float) h }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

// Channel-wise closeness, for anti-aliased edges and gradients.
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto d = [] (int a, int b) { return std::abs (a - b); };
    if (d (actual.getRed(), expected.getRed()) <= tolerance && d (actual.getGreen(), expected.getGreen()) <= tolerance
        && d (actual.getBlue(), expected.getBlue()) <= tolerance && d (actual.getAlpha(), expected.getAlpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

// Real input through a desktop window's peer (needs a display), at window coordinates: the
// window's hit-testing decides which component gets it, as it does for a user.
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& topLevel) : peer (topLevel.getPeer()) {}

    bool valid() const { return peer != nullptr; }

    void click (juce::Point<float> p, juce::ModifierKeys button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        send (p, {});
        send (p, button);
        send (p, {});
    }

    void doubleClick (juce::Point<float> p)
    {
        click (p);
        click (p);
    }

    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        send (from, {});
        send (from, left);
        for (int i = 1; i <= 5; ++i)
            send (from + (to - from) * ((float) i / 5.0f), left);
        send (to, {});
    }

    // Lets the events' clock pass, so that the next click is not taken as part of a double-click.
    void pause (int milliseconds) { time += milliseconds; }

    // Wheel notches (positive turns up), each a separate event.
    void wheel (juce::Point<float> p, int notches)
    {
        send (p, {});
        for (int i = 0; i < std::abs (notches); ++i)
        {
            juce::MouseWheelDetails w {};
            w.deltaY = notches > 0 ? 0.25f : -0.25f;
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, time += 20, w);
        }
    }

    // Typed text and Return, to the component that has the keyboard focus.
    void type (const juce::String& text)
    {
        for (auto c : text)
            peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

private:
    void send (juce::Point<float> p, juce::ModifierKeys m)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, m,
                                juce::MouseInputSource::defaultPressure, 0.0f, time += 20);
    }

    juce::ComponentPeer* peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// A component shown in a window of its own on the test display, with input through its peer.
class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        component.setVisible (true);
        mouse = std::make_unique<PeerMouse> (component);
    }

    ~OnDesktop()
    {
        mouse.reset();
        component.removeFromDesktop();
    }

    PeerMouse& input() { return *mouse; }

    // Paints whatever is waiting to be repainted, now.
    void paintNow()
    {
        if (auto* peer = component.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    // The point of a child at window coordinates.
    juce::Point<float> at (juce::Component& child, juce::Point<int> local) const
    {
        return component.getLocalPoint (&child, local).toFloat();
    }

private:
    juce::Component& component;
    std::unique_ptr<PeerMouse> mouse;
};

// Records every area the framework repaints in a component and its children: it hands each
// repaint to the component's cached image. Owned by the component it is set on.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add ({ 0, 0, 100000, 100000 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}
    juce::RectangleList<int> areas;
};
} // namespace EditorTest
