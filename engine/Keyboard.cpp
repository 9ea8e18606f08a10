// SPDX-License-Identifier: GPL-3.0-or-later
#include "Keyboard.h"

#include "model/ModelIds.h"

#include <cstdint>
#include <limits>

namespace
{
constexpr int layout[Keyboard::numPads] {
    27, 28, 29, 30, 31, 32,
    31, 32, 33, 34, 35,
    34, 35, 36, 37, 38, 39,
    38, 39, 40, 41, 42,
    41, 42, 43, 44, 45, 46,
    45, 46, 47, 48, 49,
    48, 49, 50, 51, 52, 53,
    52, 53, 54, 55, 56,
    55, 56, 57, 58, 59, 60,
    59, 60, 61, 62, 63,
    62, 63, 64, 65, 66, 67
};

// The layout spans 40 semitones above its lowest pad: lowest = base + 3, highest = base + 43,
// where base = transpose + 12 * octave. Every pad note lies within 0-127 exactly when base
// lies within [minBase, maxBase].
constexpr int lowestLayoutOffset = 3;
constexpr int highestLayoutOffset = 43;
constexpr std::int64_t minBase = -lowestLayoutOffset;
constexpr std::int64_t maxBase = 127 - highestLayoutOffset;

constexpr int chainStartPads[] { 3, 2, 4, 1, 5, 0 };

// The drum block: four consecutive pads in each of rows 2 to 5, notes 36-51.
constexpr int drumBlockFirstPads[] { 12, 18, 23, 29 };
constexpr int firstDrumNote = 36;
constexpr int lastDrumNote = 51;

Keyboard::ScaleRow makeRow (std::initializer_list<int> shown, std::initializer_list<int> parent)
{
    Keyboard::ScaleRow row {};
    for (auto s : shown)
        row[(size_t) s] = 1;
    for (auto s : (parent.size() == 0 ? shown : parent))
        row[(size_t) (12 + s)] = 1;
    row[24] = 0;
    return row;
}

const std::array<Keyboard::ScaleRow, Keyboard::numScales>& scaleTable()
{
    static const std::array<Keyboard::ScaleRow, Keyboard::numScales> table {
        makeRow ({ 0, 2, 4, 5, 7, 9, 11 }, {}),  // Major
        makeRow ({ 0, 2, 3, 5, 7, 9, 10 }, {}),  // Dorian
        makeRow ({ 0, 1, 3, 5, 7, 8, 10 }, {}),  // Phrygian
        makeRow ({ 0, 2, 4, 6, 7, 9, 11 }, {}),  // Lydian
        makeRow ({ 0, 2, 4, 5, 7, 9, 10 }, {}),  // Mixolydian
        makeRow ({ 0, 2, 3, 5, 7, 8, 10 }, {}),  // Natural Minor
        makeRow ({ 0, 1, 3, 5, 6, 8, 10 }, {}),  // Locrian
        makeRow ({ 0, 2, 3, 5, 7, 9, 11 }, {}),  // Melodic Minor
        makeRow ({ 0, 1, 3, 5, 7, 9, 10 }, {}),  // Dorian b2
        makeRow ({ 0, 2, 4, 6, 8, 9, 11 }, {}),  // Lydian Augmented
        makeRow ({ 0, 2, 4, 6, 7, 9, 10 }, {}),  // Lydian Dominant
        makeRow ({ 0, 2, 4, 5, 7, 8, 10 }, {}),  // Mixolydian b6
        makeRow ({ 0, 2, 3, 5, 6, 8, 10 }, {}),  // Semi Locrian
        makeRow ({ 0, 1, 3, 4, 6, 8, 10 }, {}),  // Super Locrian
        makeRow ({ 0, 2, 3, 5, 7, 8, 11 }, {}),  // Harmonic Minor
        makeRow ({ 0, 1, 3, 5, 6, 9, 10 }, {}),  // Locrian #6
        makeRow ({ 0, 2, 4, 5, 8, 9, 11 }, {}),  // Ionian Augmented
        makeRow ({ 0, 2, 3, 6, 7, 9, 10 }, {}),  // Romanian
        makeRow ({ 0, 1, 4, 5, 7, 8, 10 }, {}),  // Phrygian Dominant
        makeRow ({ 0, 3, 4, 6, 7, 9, 11 }, {}),  // Lydian #2
        makeRow ({ 0, 1, 3, 4, 6, 8, 9 }, {}),   // Ultra Locrian
        makeRow ({ 0, 2, 4, 5, 7, 8, 11 }, {}),  // Harmonic Major
        makeRow ({ 0, 2, 3, 5, 6, 9, 10 }, {}),  // Dorian b5
        makeRow ({ 0, 1, 3, 4, 7, 8, 10 }, {}),  // Phrygian b4
        makeRow ({ 0, 2, 3, 6, 7, 9, 11 }, {}),  // Lydian b3
        makeRow ({ 0, 1, 4, 5, 7, 9, 10 }, {}),  // Mixolydian b9
        makeRow ({ 0, 3, 4, 6, 8, 9, 11 }, {}),  // Lydian Augmented #2
        makeRow ({ 0, 1, 3, 5, 6, 8, 9 }, {}),   // Locrian bb7
        makeRow ({ 0, 2, 4, 7, 9 }, { 0, 2, 4, 5, 7, 9, 11 }),     // Major Pentatonic
        makeRow ({ 0, 2, 5, 7, 10 }, { 0, 2, 3, 5, 7, 9, 10 }),    // Suspended Pentatonic
        makeRow ({ 0, 3, 5, 8, 10 }, { 0, 1, 3, 5, 7, 8, 10 }),    // Man Gong
        makeRow ({ 0, 2, 5, 7, 9 }, { 0, 2, 4, 5, 7, 9, 10 }),     // Ritusen
        makeRow ({ 0, 3, 5, 7, 10 }, { 0, 2, 3, 5, 7, 8, 10 }),    // Minor Pentatonic
        makeRow ({ 0, 2, 3, 4, 7, 9 }, { 0, 2, 4, 5, 7, 9, 11 }),  // Major Blues
        makeRow ({ 0, 3, 5, 6, 7, 10 }, { 0, 2, 3, 5, 7, 8, 10 }), // Minor Blues
    };
    return table;
}

int mod12 (std::int64_t n) { return (int) (((n % 12) + 12) % 12); }

// Floor and ceiling of a / 12 for any sign.
std::int64_t floorDiv12 (std::int64_t a) { return a >= 0 ? a / 12 : -((-a + 11) / 12); }
std::int64_t ceilDiv12 (std::int64_t a) { return -floorDiv12 (-a); }

int clampToInt (std::int64_t v)
{
    return (int) juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
}
} // namespace

Keyboard::Keyboard (juce::ValueTree keyboardTree)
    : tree (keyboardTree),
      root (tree, ModelIds::root, nullptr),
      scale (tree, ModelIds::scale, nullptr),
      octave (tree, ModelIds::octave, nullptr),
      transpose (tree, ModelIds::transpose, nullptr),
      mode (tree, ModelIds::mode, nullptr),
      notes (tree.getChildWithName (ModelIds::NOTE_LIST))
{
    fitStoredRange();
    tree.addListener (this);

    for (int i = 0; i < juce::jmin (numPads, notes.size()); ++i)
        notes[i].noteNumber = layout[i];

    updateNoteNumbers();
    updateColours();
}

void Keyboard::fitStoredRange()
{
    // A project file may hold an octave or transposition that puts pads outside 0-127. Such
    // a pair is pulled back as if the octave had been chosen first, without a transposition,
    // and the transposition then: a stray value of either does not drag the other along.
    const auto o = (std::int64_t) octave.get();
    const auto t = (std::int64_t) transpose.get();
    const auto base = t + 12 * o;

    if (base >= minBase && base <= maxBase)
        return;

    const auto fittedOctave = juce::jlimit (ceilDiv12 (minBase), floorDiv12 (maxBase), o);
    const auto fittedTranspose = juce::jlimit (minBase - 12 * fittedOctave, maxBase - 12 * fittedOctave, t);

    if (fittedOctave != o)
        octave = (int) fittedOctave;
    if (fittedTranspose != t)
        transpose = (int) fittedTranspose;
}

Keyboard::~Keyboard()
{
    tree.removeListener (this);
}

int Keyboard::keyboardLayout (int pad)
{
    return juce::isPositiveAndBelow (pad, numPads) ? layout[pad] : 0;
}

int Keyboard::hexRow (int pad)
{
    return 2 * (pad / 11) + (pad % 11 > 5 ? 1 : 0);
}

int Keyboard::hexColumn (int pad)
{
    return pad % 11 <= 5 ? 2 * (pad % 11) : 2 * ((pad - 6) % 11) + 1;
}

const Keyboard::ScaleRow& Keyboard::scaleRow (int index)
{
    // Scales outside the table (a damaged file) show as the first scale rather than reading
    // past the table.
    return scaleTable()[(size_t) (juce::isPositiveAndBelow (index, numScales) ? index : 0)];
}

const Keyboard::ScaleRow& Keyboard::currentScale() const { return scaleRow (scale.get()); }

int Keyboard::pitchClass (int note) const { return mod12 ((std::int64_t) note - root.get()); }

int Keyboard::lowestNote() const
{
    return clampToInt ((std::int64_t) transpose.get() + 12 * (std::int64_t) octave.get() + lowestLayoutOffset);
}

int Keyboard::highestNote() const
{
    return clampToInt ((std::int64_t) transpose.get() + 12 * (std::int64_t) octave.get() + highestLayoutOffset);
}

bool Keyboard::isRoot (int note) const { return mod12 (note) == root.get(); }

bool Keyboard::inScale (int note) const { return currentScale()[(size_t) pitchClass (note)] != 0; }

bool Keyboard::inParentScale (int note) const { return currentScale()[(size_t) (12 + pitchClass (note))] != 0; }

bool Keyboard::hasBlueNote() const { return blueNote() >= 0; }

int Keyboard::blueNote() const
{
    const auto& row = currentScale();
    for (int x = 0; x < 12; ++x)
        if (row[(size_t) x] != 0 && row[(size_t) (12 + x)] == 0)
            return mod12 ((std::int64_t) root.get() + x);
    return -1;
}

bool Keyboard::thirdAbove (int note, int distance) const
{
    const auto& row = currentScale();
    const int p = pitchClass (note);
    int found = 0;

    // Upward from p + 1 through the octave and round to p - 1.
    for (int step = 1; step < 12; ++step)
    {
        const int s = (p + step) % 12;
        if (row[(size_t) (12 + s)] == 0)
            continue;
        if (++found == 2)
            return step == distance;
    }
    return false;
}

void Keyboard::fitRange (juce::CachedValue<int>& value, int step)
{
    // The other setting stays as it is.
    const std::int64_t other = (&value == &octave) ? (std::int64_t) transpose.get() : 12 * (std::int64_t) octave.get();
    const std::int64_t lo = step == 12 ? ceilDiv12 (minBase - other) : minBase - other;
    const std::int64_t hi = step == 12 ? floorDiv12 (maxBase - other) : maxBase - other;
    const std::int64_t current = value.get();
    const std::int64_t fitted = juce::jlimit (lo, hi, current);

    if (fitted != current)
        value = clampToInt (fitted); // re-enters the listener once, with a value that fits
}

void Keyboard::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (changedTree != tree)
        return;

    if (property == ModelIds::root || property == ModelIds::scale)
    {
        root.forceUpdateOfCachedValue();
        scale.forceUpdateOfCachedValue();
        updateColours();
    }
    else if (property == ModelIds::octave)
    {
        octave.forceUpdateOfCachedValue();
        fitRange (octave, 12);
        updateNoteNumbers();
        // Whole octaves keep every pitch class: the colours stay.
    }
    else if (property == ModelIds::transpose)
    {
        transpose.forceUpdateOfCachedValue();
        fitRange (transpose, 1);
        updateNoteNumbers();
        updateColours();
    }
}

void Keyboard::setMode (KeyboardMode newMode)
{
    mode = newMode;
    updateNoteNumbers();
    updateColours();
}

void Keyboard::updateNoteNumbers()
{
    const int count = juce::jmin (numPads, notes.size());

    if (mode.get() == KeyboardMode::noteLayout)
    {
        const auto base = (std::int64_t) transpose.get() + 12 * (std::int64_t) octave.get() - 24;
        for (int i = 0; i < count; ++i)
            notes[i].noteNumber = clampToInt (base + layout[i]);
    }
    else if (mode.get() == KeyboardMode::drumBlock)
    {
        // Written in one pass per pad, so a pad of the block never passes through 0.
        for (int i = 0; i < count; ++i)
        {
            int number = 0;
            for (int row = 0; row < 4; ++row)
                if (i >= drumBlockFirstPads[row] && i < drumBlockFirstPads[row] + 4)
                    number = firstDrumNote + 4 * row + (i - drumBlockFirstPads[row]);
            notes[i].noteNumber = number;
        }
    }
}

void Keyboard::updateColours()
{
    const int count = juce::jmin (numPads, notes.size());
    std::array<juce::Colour, numPads> colours;
    colours.fill (offColour);

    const auto noteOf = [this, count] (int pad) { return pad < count ? notes[pad].noteNumber.get() : 0; };

    if (mode.get() == KeyboardMode::drumBlock)
    {
        for (int i = 0; i < count; ++i)
        {
            const int n = noteOf (i);
            if (n >= firstDrumNote && n <= lastDrumNote)
                colours[(size_t) i] = rootPadColour;
        }
    }
    else if (mode.get() == KeyboardMode::noteLayout && count == numPads)
    {
        // The pad one stacked third above l, -1 when that step leaves the grid, or l itself
        // when no third of the parent scale fits.
        const auto nextPad = [&] (int l)
        {
            const int n = noteOf (l);
            const int c = hexColumn (l);
            int next = l;
            if (thirdAbove (n, 2))
                next = c < 3 ? -1 : l + 4;
            else if (thirdAbove (n, 3))
                next = c == 0 ? -1 : l + 5;
            else if (thirdAbove (n, 4))
                next = c == 10 ? -1 : l + 6;
            else if (thirdAbove (n, 5))
                next = c > 7 ? -1 : l + 7;
            return next < numPads ? next : -1;
        };

        int painted = 0;
        for (int k : chainStartPads)
        {
            if (painted == 2)
                break;
            if (! inParentScale (noteOf (k)))
                continue;

            std::array<int, 11> chain {};
            chain[0] = k;
            bool reachedTop = true;
            for (int step = 1; step <= 10 && reachedTop; ++step)
            {
                chain[(size_t) step] = nextPad (chain[(size_t) step - 1]);
                reachedTop = chain[(size_t) step] >= 0;
            }
            if (! reachedTop)
                continue;

            for (int pad : chain)
            {
                const int n = noteOf (pad);
                if (inScale (n))
                    colours[(size_t) pad] = isRoot (n) ? rootPadColour : scalePadColour;
            }
            ++painted;
        }

        const int e = blueNote();
        if (e >= 0)
        {
            const bool leftNeighbour = currentScale()[24] != 0;
            for (int k = leftNeighbour ? 1 : 0; k < (leftNeighbour ? numPads : numPads - 1); ++k)
            {
                const int neighbour = leftNeighbour ? k - 1 : k + 1;
                if (mod12 (noteOf (k)) == e && hexRow (neighbour) == hexRow (k) && colours[(size_t) neighbour] != offColour)
                    colours[(size_t) k] = scalePadColour;
            }
        }
    }

    for (int i = 0; i < count; ++i)
        notes[i].colour = colours[(size_t) i];
}
