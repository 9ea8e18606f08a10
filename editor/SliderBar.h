// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Pages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// A picture of the controller's touch slider with captions for what it does on the controller's
// page: the arpeggiator's rate on the keyboard page, its pattern on the settings page, nothing on
// the others. It writes nothing. Message thread only.
class SliderBar : public juce::Component, private juce::ValueTree::Listener
{
public:
    explicit SliderBar (juce::ValueTree root);
    ~SliderBar() override;

    void resized() override;

    juce::Drawable& getPicture() noexcept { return *picture; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getPatternLabel() noexcept { return patternLabel; }
    juce::Label& getZoneLabel (int zone) noexcept { return zoneLabels[(size_t) zone]; }

    static constexpr int numZones = 6;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void showControllerPage (Page page);

    juce::ValueTree tree, keyboard;
    std::unique_ptr<juce::Drawable> picture;
    juce::Label titleLabel, patternLabel;
    std::array<juce::Label, numZones> zoneLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderBar)
};
