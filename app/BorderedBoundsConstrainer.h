// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the main window's content area at the editor's aspect ratio and above its minimum
// size. The framework constrains a desktop window's outer bounds (content plus native
// frame), so the wrapped constrainer is applied to those bounds less the frame border.
class BorderedBoundsConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    BorderedBoundsConstrainer();
    ~BorderedBoundsConstrainer() override;

    juce::ComponentBoundsConstrainer* getWrappedConstrainer() const;
    juce::BorderSize<int> getAdditionalBorder() const;
    void setAdditionalBorder (const juce::BorderSize<int>& newBorder);

    void checkBounds (juce::Rectangle<int>& bounds,
                      const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits,
                      bool isStretchingTop,
                      bool isStretchingLeft,
                      bool isStretchingBottom,
                      bool isStretchingRight) override;

    static constexpr int minimumContentHeight = 207;
    static int minimumContentWidth();

private:
    void updateOuterLimits();

    std::unique_ptr<juce::ComponentBoundsConstrainer> wrapped;
    juce::BorderSize<int> border;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BorderedBoundsConstrainer)
};
