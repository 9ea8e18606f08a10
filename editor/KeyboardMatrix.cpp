// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardMatrix.h"

#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
// Notes outside 0..127 get an empty name label, but the octave label still shows n / 12.
constexpr int highestMidiNote = 127;
} // namespace

NoteHex::NoteHex (juce::ValueTree note) : tree (std::move (note))
{
    // Both labels are centred and let clicks through, so together with the hex itself nothing in a
    // NoteHex takes the mouse.
    for (auto* label : { &nameLabel, &octaveLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    setInterceptsMouseClicks (false, false);
    // The cached values are refreshed explicitly in valueTreePropertyChanged, so the labels never
    // read a stale value, whichever listener the tree calls first.
    noteNumber.referTo (tree, ModelIds::noteNumber, nullptr);
    colour.referTo (tree, ModelIds::colour, nullptr);
    tree.addListener (this);
    // The labels are filled once here; after this only property changes of this NOTE refresh them.
    updateNoteLabels();
    updateLabelColours();
}

NoteHex::~NoteHex() { tree.removeListener (this); }

void NoteHex::updateNoteLabels()
{
    const int n = noteNumber.get();
    // For note 61 the name is noteNames[61 % 12], which is noteNames[1], and the octave is 61 / 12
    // = 5; the integer division truncates, so note -5 shows octave "0".
    nameLabel.setText (juce::isPositiveAndNotGreaterThan (n, highestMidiNote) ? noteNames[n % 12] : juce::String(),
                       juce::dontSendNotification);
    octaveLabel.setText (juce::String (n / 12), juce::dontSendNotification);
}

void NoteHex::updateLabelColours()
{
    // Text on a peach pad takes the background colour; text on any other colour is white.
    const auto text = colour.get() == colourPalette::peach ? colourPalette::background : juce::Colours::white;
    for (auto* label : { &nameLabel, &octaveLabel })
        label->setColour (juce::Label::textColourId, text);
}

void NoteHex::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // A listener on a tree also hears changes in its children, so anything other than this NOTE is
    // ignored.
    if (node != tree)
        return;
    if (property == ModelIds::noteNumber)
    {
        noteNumber.forceUpdateOfCachedValue();
        updateNoteLabels();
    }
    else if (property == ModelIds::colour)
    {
        colour.forceUpdateOfCachedValue();
        updateLabelColours();
        // Only a colour change needs a repaint, because paint fills the hexagon in that colour; a
        // new note number changes only the labels.
        repaint();
    }
}

void NoteHex::resized()
{
    const int w = getWidth(), h = getHeight();
    // With h = 60 the name label is 30 tall and centred at y 30, while the octave label is 60 tall
    // and centred at y 45, so its text sits lower.
    nameLabel.setSize (w, h / 2);
    nameLabel.setCentrePosition (w / 2, h / 2);
    octaveLabel.setSize (w, h);
    octaveLabel.setCentrePosition (w / 2, (int) (h * 0.75));
}

void NoteHex::paint (juce::Graphics& g)
{
    // A black note is off: the grid's dark hexagon shows through.
    if (colour.get() == colourPalette::black)
        return;
    g.setColour (colour.get());
    g.fillPath (HexGeometry::paintedCellHexagon (getLocalBounds()));
}

// ---------------------------------------------------------------------------------------------

KeyboardHexMatrix::Cells::Cells (juce::Component& matrix, juce::ValueTree noteList)
    : HexCellList (matrix, std::move (noteList), Following::everything, HexGeometry::cells)
{
    // Builds a cell for each NOTE already in the list.
    rebuildObjects();
}

bool KeyboardHexMatrix::Cells::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::NOTE); }

std::unique_ptr<NoteHex> KeyboardHexMatrix::Cells::createCell (const juce::ValueTree& node) { return std::make_unique<NoteHex> (node); }

KeyboardHexMatrix::KeyboardHexMatrix (juce::ValueTree keyboard)
    : tree (std::move (keyboard)), cells (*this, tree.getChildWithName (ModelIds::NOTE_LIST))
{
    mode.referTo (tree, ModelIds::mode, nullptr);
    tree.addListener (this);
    // Any change to the list lays the grid out again, so added cells get their bounds and the
    // mode's visibility.
    cells.onChange = [this] { resized(); };
}

KeyboardHexMatrix::~KeyboardHexMatrix() { tree.removeListener (this); }

// The walk goes up from the bottom grid row, and each row takes as many notes as it holds. Note 0
// is the first cell of grid row rows - 1. A note past the grid's total gets an empty rectangle, so
// its cell has no size even though resized makes it visible.
juce::Rectangle<int> KeyboardHexMatrix::noteBox (int note)
{
    int first = 0;
    for (int noteRow = 0; noteRow < HexGeometry::rows; ++noteRow)
    {
        const int gridRow = HexGeometry::rows - 1 - noteRow;
        const int length = HexGeometry::rowLength (gridRow);
        if (note < first + length)
            return HexGeometry::cellBox (gridRow, note - first);
        first += length;
    }
    return {};
}

bool KeyboardHexMatrix::inDrumBlock (int note)
{
    // The blocks are notes 12-15, 18-21, 23-26 and 29-32, sixteen in all. Note 20 falls in 18..21
    // and is in the block; note 16 is in none.
    for (const int rowStart : { 11, 17, 22, 28 })
        if (note >= rowStart + 1 && note <= rowStart + 4)
            return true;
    return false;
}

void KeyboardHexMatrix::resized()
{
    // Every cell is first placed and made visible; the mode then hides the ones it does not show.
    for (int n = 0; n < cells.size(); ++n)
    {
        cells[n]->setVisible (true);
        cells[n]->setBounds (noteBox (n));
    }
    updateKeyboardVisibility();
}

void KeyboardHexMatrix::updateKeyboardVisibility()
{
    const auto m = mode.get();
    // Modes other than these two leave each cell's visibility as it was.
    if (m != KeyboardMode::noteLayout && m != KeyboardMode::drumBlock)
        return;
    for (int n = 0; n < cells.size(); ++n)
        cells[n]->setVisible (m == KeyboardMode::noteLayout || inDrumBlock (n));
}

void KeyboardHexMatrix::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node == tree && property == ModelIds::mode)
    {
        mode.forceUpdateOfCachedValue();
        updateKeyboardVisibility();
    }
}
