// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GlobalValueSliders.h"
#include "RoundSliders.h"
#include "SliderBinding.h"
#include "model/ValueTreeObjectList.h"

#include <array>
#include <functional>

// The bars above the pages that mirror what the controller's four knobs do on its current page.
// Message thread only.

// The four knobs' background arcs, 90 pixels apart around the bar's centre; the bars' knob
// groups lie in its macro area.
class MacroBar : public juce::Component
{
public:
    MacroBar() = default;

    juce::Rectangle<int> getMacroArea() const;
    void paint (juce::Graphics&) override;

    static constexpr int areaWidth = 360, areaHeight = 110, column = 90, knobSize = 50, labelWidth = 90, labelHeight = 25;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroBar)
};

// A TRACK's four macro knobs with their names, bound to its MACROs' values (0 to 100 %), each
// drag or wheel turn one undo step. A MACRO_LIST from a file may hold fewer than four: their
// knobs stay hidden. Two forms: the keyboard macro bar's row and the loops page's.
class TrackMacroKnobs : public juce::Component, protected juce::ValueTree::Listener
{
public:
    ~TrackMacroKnobs() override;

    juce::ValueTree getNode() const { return track; }
    RoundSlider& getKnob (int i) noexcept { return *knobs[(size_t) i]; }
    juce::Label& getLabel (int i) noexcept { return labels[(size_t) i]; }
    SliderBinding* getBinding (int i) noexcept { return bindings[(size_t) i].get(); }

    void resized() override;

protected:
    // labelOffset: the captions' centre below the knobs' bottom edge.
    TrackMacroKnobs (juce::ValueTree track, juce::UndoManager& undoManager, std::function<std::unique_ptr<RoundSlider>()> makeKnob,
                     int labelOffset);

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void setAccent (juce::Colour c);

    juce::ValueTree track, macroList;

private:
    const int labelOffset;
    std::array<std::unique_ptr<RoundSlider>, 4> knobs;
    std::array<juce::Label, 4> labels;
    std::array<std::unique_ptr<SliderBinding>, 4> bindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackMacroKnobs)
};

// The keyboard macro bar's row: limited knobs, always blue, captions under the knobs.
class TrackMacroBar : public TrackMacroKnobs
{
public:
    TrackMacroBar (juce::ValueTree track, juce::UndoManager& undoManager);
};

// The loops page's row: knobs with their arc inset at both ends, blue while the track is armed
// and navy otherwise, captions over the knobs' lower edge that let clicks through.
class TrackMacroSliders : public TrackMacroKnobs
{
public:
    TrackMacroSliders (juce::ValueTree track, juce::UndoManager& undoManager);

    static constexpr float knobInset = 0.7f;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
};

// The controller's keyboard page: the macro knobs of the armed track, shown only while it hosts
// "Surge XT" with a preset chosen. One row per TRACK, following TRACK_LIST.
class KeyboardMacroBar : public MacroBar, private juce::ValueTree::Listener
{
public:
    KeyboardMacroBar (juce::ValueTree trackList, juce::UndoManager& undoManager);
    ~KeyboardMacroBar() override;

    void resized() override;

    int getNumRows() const;
    TrackMacroBar* getRow (int track) const;

    static bool showsMacros (const juce::ValueTree& track);

private:
    class Rows;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void updateMacroBarVisibility();

    juce::ValueTree tree;
    juce::UndoManager& undoManager;
    std::unique_ptr<Rows> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardMacroBar)
};

// The controller's settings page: tempo, root, scale (coloured by its family) and luminosity.
class SettingsMacroBar : public MacroBar, private juce::ValueTree::Listener
{
public:
    SettingsMacroBar (juce::ValueTree keyboard, juce::UndoManager& undoManager);
    ~SettingsMacroBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    TempoSlider& getTempoSlider() noexcept { return tempoSlider; }
    RoundSlider& getRootKnob() noexcept { return rootSlider; }
    RoundSlider& getScaleKnob() noexcept { return scaleSlider; }
    RoundSlider& getLuminosityKnob() noexcept { return luminositySlider; }
    juce::Label& getRootLabel() noexcept { return rootLabel; }
    juce::Label& getScaleLabel() noexcept { return scaleLabel; }
    juce::Label& getTempoLabel() noexcept { return tempoLabel; }
    juce::Label& getMetronomeLabel() noexcept { return metronomeLabel; }
    juce::Label& getLuminosityLabel() noexcept { return luminosityLabel; }

    // The accent of a root and of a scale's family; a value out of range takes the nearest end.
    static juce::Colour rootColour (int root);
    static juce::Colour scaleColour (int scale);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void updateColours();

    juce::ValueTree tree;
    TempoSlider tempoSlider;
    juce::Label tempoLabel, metronomeLabel;
    RoundSlider rootSlider, scaleSlider, luminositySlider;
    juce::Label rootLabel, scaleLabel, luminosityLabel;
    SliderBinding root, scale, luminosity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsMacroBar)
};
