// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace EditorTest
{
// The application's look-and-feel as the framework's default for one test, as the main component
// installs it.
struct ScopedAppLookAndFeel
{
    ScopedAppLookAndFeel() { LookAndFeel::installAsDefault (&lookAndFeel); }
    ~ScopedAppLookAndFeel() { LookAndFeel::installAsDefault (nullptr); }
    LookAndFeel lookAndFeel;
};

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

// Mouse events made as the framework makes them, delivered straight to a component (no display
// needed): a press, moves and a release.
class Mouse
{
public:
    explicit Mouse (juce::Component& target) : c (target) {}

    void drag (juce::Point<float> from, juce::Point<float> to, int steps = 5)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        downPos = from;
        downTime = juce::Time::getCurrentTime();
        c.mouseDown (event (from, left, false));
        for (int i = 1; i <= steps; ++i)
            c.mouseDrag (event (from + (to - from) * ((float) i / (float) steps), left, true));
        c.mouseUp (event (to, {}, true));
    }

private:
    juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods, bool dragged)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                                 juce::Time::getCurrentTime(), downPos, downTime, 1, dragged);
    }

    juce::Component& c;
    juce::Point<float> downPos;
    juce::Time downTime;
};

// Real mouse input through a desktop window's peer (needs a display).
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

    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        send (from, {});
        send (from, left);
        for (int i = 1; i <= 5; ++i)
            send (from + (to - from) * ((float) i / 5.0f), left);
        send (to, {});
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
} // namespace EditorTest
