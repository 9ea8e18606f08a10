// SPDX-License-Identifier: GPL-3.0-or-later
#include "BorderedBoundsConstrainer.h"

#include "model/Constants.h"

// A quarter of the editor's width, cut down to a whole number of pixels.
int BorderedBoundsConstrainer::minimumContentWidth() { return (int) (editorWidth * 0.25); }

BorderedBoundsConstrainer::BorderedBoundsConstrainer()
    : wrapped (std::make_unique<juce::ComponentBoundsConstrainer>())
{
    // Ratio of the editor's logical size, so the scaled editor fills the content area with no bars
    // at the sides or top.
    wrapped->setFixedAspectRatio (editorWidth / (double) editorHeight);
    wrapped->setMinimumSize (minimumContentWidth(), minimumContentHeight);
    // No border is set yet, so the outer minimum starts equal to the content minimum.
    updateOuterLimits();
}

BorderedBoundsConstrainer::~BorderedBoundsConstrainer() = default;

juce::ComponentBoundsConstrainer* BorderedBoundsConstrainer::getWrappedConstrainer() const { return wrapped.get(); }

juce::BorderSize<int> BorderedBoundsConstrainer::getAdditionalBorder() const { return border; }

void BorderedBoundsConstrainer::setAdditionalBorder (const juce::BorderSize<int>& newBorder)
{
    border = newBorder;
    updateOuterLimits();
}

// The window system reads the minimum of the outer bounds (it hints the window manager).
void BorderedBoundsConstrainer::updateOuterLimits()
{
    // For example, a frame of 40 on top only raises the outer minimum height from 207 to 247 and
    // leaves the width alone.
    setMinimumSize (wrapped->getMinimumWidth() + border.getLeftAndRight(),
                    wrapped->getMinimumHeight() + border.getTopAndBottom());
}

void BorderedBoundsConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                             const juce::Rectangle<int>& previousBounds,
                                             const juce::Rectangle<int>& limits,
                                             bool isStretchingTop,
                                             bool isStretchingLeft,
                                             bool isStretchingBottom,
                                             bool isStretchingRight)
{
    if (auto* c = getWrappedConstrainer())
    {
        // The wrapped constrainer sees content bounds, with the previous bounds and the limits
        // reduced the same way. For example, an outer 1000 by 640 with a 40-pixel top border is
        // checked as 1000 by 600, and the 40 is added back after.
        auto content = border.subtractedFrom (bounds);
        c->checkBounds (content,
                        border.subtractedFrom (previousBounds),
                        border.subtractedFrom (limits),
                        isStretchingTop,
                        isStretchingLeft,
                        isStretchingBottom,
                        isStretchingRight);
        bounds = border.addedTo (content);
    }
}
