// SPDX-License-Identifier: GPL-3.0-or-later
#include "ButtonLookAndFeels.h"

#include "ColourRules.h"

namespace
{
// Passes the button's focus, counting a focused child, and its enabled state to the shared fill
// rule, so the round and half-stadium shapes colour alike.
juce::Colour backgroundFill (juce::Button& b, juce::Colour background, bool highlighted, bool down)
{
    return ColourRules::buttonFill (background, b.hasKeyboardFocus (true), b.isEnabled(), highlighted, down);
}

// The square of side min(w, h) centred in the button's bounds less half a pixel all round.
juce::Rectangle<float> centredSquare (const juce::Button& b)
{
    // Trimming half a pixel on every side keeps the anti-aliased edge of the fill inside the
    // bounds.
    const auto area = b.getLocalBounds().toFloat().reduced (0.5f);
    const auto d = juce::jmin (area.getWidth(), area.getHeight());
    // For example, a 50 by 30 button gives a 49 by 29 area and a 29 by 29 square centred at (25,
    // 15).
    return juce::Rectangle<float> (d, d).withCentre (area.getCentre());
}
} // namespace

void RoundButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& background,
                                                   bool highlighted, bool down)
{
    const auto square = centredSquare (b);
    // A button too small to leave any area after the trim draws nothing.
    if (square.getWidth() <= 0.0f)
        return;
    g.setColour (backgroundFill (b, background, highlighted, down));
    g.fillEllipse (square);
}

HalfStadiumButtonLookAndFeel::HalfStadiumButtonLookAndFeel (Icon shape)
{
    // When no drawable comes back, the outline stays empty and drawButtonBackground draws nothing.
    if (auto d = Icons::create (shape))
    {
        shapeOutline = d->getOutlineAsPath();
        // Closing the subpath keeps the filled outline shut even where the icon's path ends open.
        shapeOutline.closeSubPath();
    }
}

void HalfStadiumButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& background,
                                                         bool highlighted, bool down)
{
    const auto square = centredSquare (b);
    if (square.getWidth() <= 0.0f || shapeOutline.isEmpty())
        return;
    // Fitting a copy leaves the stored outline in its own coordinates, so every paint fits it
    // afresh to the current square.
    auto path = shapeOutline;
    // The shape is scaled uniformly and centred, keeping its proportions inside the square.
    path.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                             .getTransformToFit (path.getBounds(), square));
    g.setColour (backgroundFill (b, background, highlighted, down));
    g.fillPath (path);
}

void PopupMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Only the whole area is filled in the menu's background colour, so no border is drawn.
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
}
