// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexTab.h"
#include "KeyboardMatrix.h"
#include "PageWatch.h"
#include "RoundSliders.h"
#include "SliderBinding.h"
#include "model/Pages.h"

#include <array>

// The keyboard and settings page: the pads' notes on the grid, and on the settings page proper
// (ROOT menu 1) five steppers beside it for root, scale, octave, transposition and arpeggiator
// mode. Root, scale and arpeggiator wrap one step past either end; a transposition of a whole
// octave becomes an octave step. Every step is one undo step. The steppers take no input while
// the controller is on a page other than its keyboard. Message thread only.
class SettingsTab : public HexTab
{
public:
    SettingsTab (juce::ValueTree root, juce::UndoManager& undoManager);
    ~SettingsTab() override;

    void resized() override;

    enum Selector
    {
        rootSelector,
        scaleSelector,
        octaveSelector,
        transposeSelector,
        arpSelector,
        numSelectors
    };

    KeyboardHexMatrix& getKeyboardMatrix() noexcept { return keyboardMatrix; }
    ArrowVerticalSlider& getSlider (Selector s) noexcept { return *sliders[(size_t) s]; }
    juce::Label& getLabel (Selector s) noexcept { return labels[(size_t) s]; }

    // The arpeggiator modes' names; an empty text for a value without one.
    static juce::String arpModeName (int mode);
    static constexpr int minOctave = 0, maxOctave = 6;

private:
    void updateSelectors();

    juce::ValueTree tree;
    PageWatch pageWatch;
    juce::ValueTree keyboard;
    KeyboardHexMatrix keyboardMatrix;
    std::array<std::unique_ptr<ArrowVerticalSlider>, numSelectors> sliders;
    std::array<juce::Label, numSelectors> labels;
    std::vector<std::unique_ptr<SliderBinding>> bindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTab)
};
