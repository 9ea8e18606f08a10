// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HexCellList.h"
#include "HexMatrix.h"
#include "model/ColourConverter.h"
#include "model/Modes.h"

// One NOTE of the controller's note layout: its name and octave on a hexagon in the pad's
// colour. Takes no clicks. Message thread only.
class NoteHex : public juce::Component, private juce::ValueTree::Listener
{
public:
    explicit NoteHex (juce::ValueTree note);
    ~NoteHex() override;

    juce::ValueTree getNode() const { return tree; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }
    const juce::Label& getOctaveLabel() const noexcept { return octaveLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void updateNoteLabels();
    void updateLabelColours();

    juce::ValueTree tree;
    juce::CachedValue<int> noteNumber;
    juce::CachedValue<juce::Colour> colour;
    juce::Label nameLabel, octaveLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteHex)
};

// The pads' notes as KEYBOARD/NOTE_LIST holds them, numbered from the bottom row: all of them
// in the note layout, the 4 x 4 block in the drum mode. A list from a file with fewer notes
// shows what it has; more than the grid's are not shown. Message thread only.
class KeyboardHexMatrix : public HexMatrix, private juce::ValueTree::Listener
{
public:
    explicit KeyboardHexMatrix (juce::ValueTree keyboard);
    ~KeyboardHexMatrix() override;

    void resized() override;

    int getNumCells() const { return cells.size(); }
    NoteHex* getCell (int note) const { return cells[note]; }

    // The box of note n: note rows count from the bottom of the grid.
    static juce::Rectangle<int> noteBox (int note);
    static bool inDrumBlock (int note);

private:
    struct Cells : HexCellList<NoteHex>
    {
        Cells (juce::Component& matrix, juce::ValueTree noteList);
        ~Cells() override = default;
        bool isSuitableType (const juce::ValueTree& node) const override;
        std::unique_ptr<NoteHex> createCell (const juce::ValueTree& node) override;
    };

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void updateKeyboardVisibility();

    juce::ValueTree tree;
    juce::CachedValue<KeyboardMode> mode;
    Cells cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardHexMatrix)
};
