// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ElementModels.h"
#include "model/ModelDefaults.h"
#include "model/Modes.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

// Turns the KEYBOARD settings (root, scale, octave, transposition, mode) into the note number
// and colour of each of the 61 pads, kept in NOTE_LIST. The pads form a harmonic grid: one
// semitone to the right, a minor third up-left, a major third up-right. Pad 0 is the bottom
// left; rows count from the bottom. Message thread only.
class Keyboard : public juce::ValueTree::Listener
{
public:
    static constexpr int numPads = ModelDefaults::numPads;
    static constexpr int numScales = 35;

    static inline const juce::Colour offColour { 0xff000000 };
    static inline const juce::Colour rootPadColour { 0xffffbf7f };
    static inline const juce::Colour scalePadColour { 0xff713a82 };

    explicit Keyboard (juce::ValueTree keyboardTree);
    ~Keyboard() override;

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    // Also called by a track after it has written mode; the listener ignores mode changes.
    void updateNoteNumbers();
    void updateColours();

    // Writes mode, then updates note numbers and colours.
    void setMode (KeyboardMode newMode);

    // The lowest and highest pad notes of the note layout.
    int lowestNote() const;
    int highestNote() const;

    bool isRoot (int note) const;
    bool inScale (int note) const;
    bool inParentScale (int note) const;
    // Whether the scale shows a semitone outside its parent scale, and the pitch class (root
    // applied) of the lowest such semitone, -1 without one.
    bool hasBlueNote() const;
    int blueNote() const;
    // Whether the second parent-scale semitone above the note's pitch class lies exactly
    // distance semitones above it: one stacked third of the parent scale.
    bool thirdAbove (int note, int distance) const;

    // The base note of each pad and the grid geometry (rows from the bottom, doubled columns).
    static int keyboardLayout (int pad);
    static int hexRow (int pad);
    static int hexColumn (int pad);

    // One row per scale: 12 shown semitones, 12 parent-scale semitones, the blue-note flag.
    using ScaleRow = std::array<std::uint8_t, 25>;
    static const ScaleRow& scaleRow (int scale);

private:
    // Pulls a value of octave or transpose back into the range in which every pad note lies
    // within 0-127, in one write.
    void fitRange (juce::CachedValue<int>& value, int step);
    void fitStoredRange();
    const ScaleRow& currentScale() const;
    int pitchClass (int note) const;

    juce::ValueTree tree;
    juce::CachedValue<int> root;
    juce::CachedValue<int> scale;
    juce::CachedValue<int> octave;
    juce::CachedValue<int> transpose;
    juce::CachedValue<KeyboardMode> mode;
    NoteList notes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keyboard)
};
