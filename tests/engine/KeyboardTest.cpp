// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Keyboard.h"
#include "model/ColourConverter.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace
{
// The three colours a pad can show: off, the scale's root, and any other scale note.
const juce::Colour off = Keyboard::offColour;
const juce::Colour rootColour = Keyboard::rootPadColour;
const juce::Colour scaleColour = Keyboard::scalePadColour;

// prepare edits the tree before the Keyboard is constructed, as settings from a loaded file would
// be present; the tree's default member initialiser runs before the constructor body, so there is
// a tree to edit.
struct KeyboardRig
{
    explicit KeyboardRig (std::function<void (juce::ValueTree&)> prepare = {})
    {
        if (prepare)
            prepare (tree);
        keyboard = std::make_unique<Keyboard> (tree);
    }

    // Pad numbers index the children of NOTE_LIST, and each child holds that pad's note number and
    // colour.
    juce::ValueTree note (int pad) const { return tree.getChildWithName (ModelIds::NOTE_LIST).getChild (pad); }
    int noteNumber (int pad) const { return note (pad)[ModelIds::noteNumber]; }
    // The colour is stored as a var and turned back into a juce::Colour for comparison.
    juce::Colour colour (int pad) const { return juce::VariantConverter<juce::Colour>::fromVar (note (pad)[ModelIds::colour]); }

    std::set<int> padsWith (juce::Colour c) const
    {
        std::set<int> pads;
        for (int i = 0; i < Keyboard::numPads; ++i)
            if (colour (i) == c)
                pads.insert (i);
        return pads;
    }

    // A pad counts as lit when its colour is anything but off.
    std::set<int> litPads() const
    {
        std::set<int> pads;
        for (int i = 0; i < Keyboard::numPads; ++i)
            if (colour (i) != off)
                pads.insert (i);
        return pads;
    }

    // Writes go straight to the tree with no undo manager; ValueTree listeners are called
    // synchronously, so the Keyboard's reaction can be read on the next line.
    void set (const juce::Identifier& property, int value) { tree.setProperty (property, value, nullptr); }
    int get (const juce::Identifier& property) const { return tree[property]; }

    juce::ValueTree tree { ModelDefaults::createKeyboard() };
    std::unique_ptr<Keyboard> keyboard;
};

// Counts the writes of one property anywhere below a node.
struct WriteCounter : juce::ValueTree::Listener
{
    // A listener on the root is also told of property changes in every descendant, so one counter
    // sees all the pads; it unregisters itself on destruction.
    WriteCounter (juce::ValueTree t, juce::Identifier p) : tree (t), property (p) { tree.addListener (this); }
    ~WriteCounter() override { tree.removeListener (this); }
    // A ValueTree notifies only when a value actually changes, so this counts real changes, not
    // writes that store the same value.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override { count += changed == property ? 1 : 0; }

    juce::ValueTree tree;
    juce::Identifier property;
    int count = 0;
};

// The pads lit in C major have one pad per row from bottom to top; each step is 5 or 6 pads, an
// up-left minor third or an up-right major third, stacking the scale's thirds.
std::set<int> chainFrom2 { 2, 8, 13, 19, 24, 30, 35, 40, 46, 51, 57 };
std::set<int> chainFrom4 { 4, 10, 15, 20, 26, 31, 37, 42, 48, 53, 58 };

std::set<int> unite (const std::set<int>& a, const std::set<int>& b)
{
    auto result = a;
    result.insert (b.begin(), b.end());
    return result;
}

// Keeps only the pads whose pitch class (note number mod 12) is not in the given set.
std::set<int> withoutPitchClasses (const KeyboardRig& f, const std::set<int>& pads, std::set<int> pitchClasses)
{
    std::set<int> result;
    for (int pad : pads)
        if (pitchClasses.count (f.noteNumber (pad) % 12) == 0)
            result.insert (pad);
    return result;
}
} // namespace

TEST (Keyboard, DefaultsPlayTheLayoutAndPaintTheTwoChainsOfCMajor)
{
    KeyboardRig f;

    // By default every pad plays exactly the note the layout function gives.
    for (int pad = 0; pad < Keyboard::numPads; ++pad)
        EXPECT_EQ (f.noteNumber (pad), Keyboard::keyboardLayout (pad)) << "pad " << pad;
    // Pad 0 plays 12 * octave + transpose + 3, here 12 * 2 + 0 + 3 = 27 with the default octave 2
    // and transpose 0; the top pad is 40 semitones higher, at 67.
    EXPECT_EQ (f.noteNumber (0), 27);
    EXPECT_EQ (f.noteNumber (60), 67);
    EXPECT_EQ (f.keyboard->lowestNote(), 27);
    EXPECT_EQ (f.keyboard->highestNote(), 67);

    // Pad 3 plays F sharp, outside C major: its chain is skipped.
    EXPECT_EQ (f.litPads(), unite (chainFrom2, chainFrom4));
    // Two chains of 11 pads each, one pad per row, with no pad shared.
    EXPECT_EQ (f.litPads().size(), 22u);
    // The root-coloured pads are the C pads of the chains, playing notes 36, 48 and 60.
    EXPECT_EQ (f.padsWith (rootColour), (std::set<int> { 13, 31, 51 }));
    EXPECT_EQ (f.noteNumber (13), 36);
    EXPECT_EQ (f.noteNumber (31), 48);
    EXPECT_EQ (f.noteNumber (51), 60);
}

TEST (Keyboard, GridGeometry)
{
    // Rows alternate six pads at even columns 0 to 10 with five pads at odd columns 1 to 9, so the
    // 61 pads make 11 rows; pad 11 starts row 2 at column 0 again.
    struct Case { int pad, row, column; };
    const Case cases[] = {
        { 0, 0, 0 }, { 5, 0, 10 }, { 6, 1, 1 }, { 10, 1, 9 }, { 11, 2, 0 }, { 16, 2, 10 },
        { 17, 3, 1 }, { 50, 9, 1 }, { 54, 9, 9 }, { 55, 10, 0 }, { 60, 10, 10 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Keyboard::hexRow (c.pad), c.row) << "pad " << c.pad;
        EXPECT_EQ (Keyboard::hexColumn (c.pad), c.column) << "pad " << c.pad;
    }

    // Up-left is a minor third, up-right a major third, right a semitone.
    for (int pad = 0; pad + 6 < Keyboard::numPads; ++pad)
    {
        if (Keyboard::hexColumn (pad) > 0)
            EXPECT_EQ (Keyboard::keyboardLayout (pad + 5) - Keyboard::keyboardLayout (pad), 3) << pad;
        if (Keyboard::hexColumn (pad) < 10)
            EXPECT_EQ (Keyboard::keyboardLayout (pad + 6) - Keyboard::keyboardLayout (pad), 4) << pad;
    }
}

// The shown and parent scales of every scale, written as note names over C.
TEST (Keyboard, EveryScaleShowsItsNotesOverItsParentScale)
{
    struct Case { const char* name; const char* shown; const char* parent; };
    const Case cases[] = {
        { "Major", "C D E F G A B", nullptr },
        { "Dorian", "C D D# F G A A#", nullptr },
        { "Phrygian", "C C# D# F G G# A#", nullptr },
        { "Lydian", "C D E F# G A B", nullptr },
        { "Mixolydian", "C D E F G A A#", nullptr },
        { "Natural Minor", "C D D# F G G# A#", nullptr },
        { "Locrian", "C C# D# F F# G# A#", nullptr },
        { "Melodic Minor", "C D D# F G A B", nullptr },
        { "Dorian b2", "C C# D# F G A A#", nullptr },
        { "Lydian Augmented", "C D E F# G# A B", nullptr },
        { "Lydian Dominant", "C D E F# G A A#", nullptr },
        { "Mixolydian b6", "C D E F G G# A#", nullptr },
        { "Semi Locrian", "C D D# F F# G# A#", nullptr },
        { "Super Locrian", "C C# D# E F# G# A#", nullptr },
        { "Harmonic Minor", "C D D# F G G# B", nullptr },
        { "Locrian #6", "C C# D# F F# A A#", nullptr },
        { "Ionian Augmented", "C D E F G# A B", nullptr },
        { "Romanian", "C D D# F# G A A#", nullptr },
        { "Phrygian Dominant", "C C# E F G G# A#", nullptr },
        { "Lydian #2", "C D# E F# G A B", nullptr },
        { "Ultra Locrian", "C C# D# E F# G# A", nullptr },
        { "Harmonic Major", "C D E F G G# B", nullptr },
        { "Dorian b5", "C D D# F F# A A#", nullptr },
        { "Phrygian b4", "C C# D# E G G# A#", nullptr },
        { "Lydian b3", "C D D# F# G A B", nullptr },
        { "Mixolydian b9", "C C# E F G A A#", nullptr },
        { "Lydian Augmented #2", "C D# E F# G# A B", nullptr },
        { "Locrian bb7", "C C# D# F F# G# A", nullptr },
        { "Major Pentatonic", "C D E G A", "C D E F G A B" },
        { "Suspended Pentatonic", "C D F G A#", "C D D# F G A A#" },
        { "Man Gong", "C D# F G# A#", "C C# D# F G G# A#" },
        { "Ritusen", "C D F G A", "C D E F G A A#" },
        { "Minor Pentatonic", "C D# F G A#", "C D D# F G G# A#" },
        { "Major Blues", "C D D# E G A", "C D E F G A B" },
        { "Minor Blues", "C D# F F# G A#", "C D D# F G G# A#" },
    };
    // The table must list every scale in the Keyboard's own order; the loop below compares the
    // names index by index.
    ASSERT_EQ (std::size (cases), (size_t) Keyboard::numScales);

    // A name's index in noteNames is its pitch class over C, so a string of names becomes a set of
    // numbers from 0 to 11.
    const auto pitchClasses = [] (const char* names)
    {
        std::set<int> result;
        for (const auto& name : juce::StringArray::fromTokens (names, " ", ""))
            result.insert (noteNames.indexOf (name));
        return result;
    };

    // Over a root of D, everything moves up two semitones.
    for (int root : { 0, 2 })
    {
        for (int scale = 0; scale < Keyboard::numScales; ++scale)
        {
            const auto& c = cases[scale];
            ASSERT_EQ (scaleNames[scale], c.name);
            KeyboardRig f ([&] (juce::ValueTree& t)
                       {
                           t.setProperty (ModelIds::scale, scale, nullptr);
                           t.setProperty (ModelIds::root, root, nullptr);
                       });
            const auto shown = pitchClasses (c.shown);
            // A scale with no parent entry is its own parent, so none of its notes lies outside
            // it.
            const auto parent = pitchClasses (c.parent != nullptr ? c.parent : c.shown);
            for (int pc = 0; pc < 12; ++pc)
            {
                // Notes from 60 + root upward span one octave, so pc is the distance above the
                // root.
                const int note = 60 + root + pc;
                EXPECT_EQ (f.keyboard->inScale (note), shown.count (pc) == 1) << c.name << " root " << root << " +" << pc;
                EXPECT_EQ (f.keyboard->inParentScale (note), parent.count (pc) == 1) << c.name << " root " << root << " +" << pc;
            }
            EXPECT_EQ (Keyboard::scaleRow (scale)[24], 0) << c.name;

            // The first shown semitone outside the parent scale is the blue note.
            int expectedBlue = -1;
            for (int pc = 0; pc < 12 && expectedBlue < 0; ++pc)
                if (shown.count (pc) == 1 && parent.count (pc) == 0)
                    expectedBlue = (root + pc) % 12;
            EXPECT_EQ (f.keyboard->blueNote(), expectedBlue) << c.name;
            EXPECT_EQ (f.keyboard->hasBlueNote(), expectedBlue >= 0) << c.name;
        }
    }
}

TEST (Keyboard, ColoursOfEveryScaleAndRootFollowTheScale)
{
    // All 12 roots times all 35 scales, which makes 420 keyboards.
    for (int root = 0; root < 12; ++root)
    {
        for (int scale = 0; scale < Keyboard::numScales; ++scale)
        {
            KeyboardRig f ([&] (juce::ValueTree& t)
                       {
                           t.setProperty (ModelIds::scale, scale, nullptr);
                           t.setProperty (ModelIds::root, root, nullptr);
                       });
            const int blue = f.keyboard->blueNote();
            for (int pad = 0; pad < Keyboard::numPads; ++pad)
            {
                const int n = f.noteNumber (pad);
                const auto c = f.colour (pad);
                // Off pads carry no rule; a lit pad must play a scale note, take the root colour
                // exactly when its pitch class is the root, and may lie outside the parent scale
                // only on the blue note.
                if (c == off)
                    continue;
                EXPECT_TRUE (f.keyboard->inScale (n)) << scaleNames[scale] << " root " << root << " pad " << pad;
                if (n % 12 == root)
                    EXPECT_EQ (c, rootColour) << scaleNames[scale] << " root " << root << " pad " << pad;
                else
                    EXPECT_EQ (c, scaleColour) << scaleNames[scale] << " root " << root << " pad " << pad;
                if (! f.keyboard->inParentScale (n))
                    EXPECT_EQ (n % 12, blue) << scaleNames[scale] << " root " << root << " pad " << pad;
            }
            // Every seven-tone scale stacks its thirds up to the top row from the bottom row.
            if (scale < 28)
                EXPECT_GE (f.litPads().size(), 11u) << scaleNames[scale] << " root " << root;
        }
    }
}

TEST (Keyboard, ThirdsAboveANoteFollowTheParentScale)
{
    struct Case { int scale, root, note, distance; bool expected; };
    const Case cases[] = {
        { 0, 0, 60, 4, true },   // C major: C up to E
        { 0, 0, 62, 3, true },   // D up to F
        { 0, 0, 71, 3, true },   // B up to D, across the octave
        { 0, 0, 71, 4, false },
        { 0, 0, 66, 3, true },   // F sharp, outside the scale: G, A
        { 14, 0, 68, 4, true },  // harmonic minor: G sharp up to C, across the octave
        { 14, 0, 63, 5, false }, // harmonic minor: D sharp up to G is four semitones
        { 14, 0, 63, 4, true },
        { 14, 0, 65, 3, true },  // F up to G sharp
        { 28, 0, 64, 3, true },  // major pentatonic follows the major parent: E up to G
        { 34, 0, 60, 3, true },  // minor blues follows natural minor: C up to D sharp
        { 0, 7, 67, 4, true },   // G major: G up to B
        { 0, 7, 65, 2, true },   // F outside G major: F sharp, then G two semitones up
        { 0, 7, 65, 3, false },
    };
    // Each case builds a fresh rig, so the scale and root are in place at construction.
    for (const auto& c : cases)
    {
        KeyboardRig f ([&] (juce::ValueTree& t)
                   {
                       t.setProperty (ModelIds::scale, c.scale, nullptr);
                       t.setProperty (ModelIds::root, c.root, nullptr);
                   });
        EXPECT_EQ (f.keyboard->thirdAbove (c.note, c.distance), c.expected)
            << scaleNames[c.scale] << " root " << c.root << " note " << c.note << " distance " << c.distance;
    }
}

TEST (Keyboard, WorkedScalesPaintTheirChainsAndBlueNotes)
{
    {
        // Scale 28 over the default root C: dropping F (5) and B (11) from the 22 pads of the C
        // major chains removes 7 pads and leaves 15.
        SCOPED_TRACE ("Major Pentatonic: the C major chains without F and B");
        KeyboardRig f ([] (juce::ValueTree& t) { t.setProperty (ModelIds::scale, 28, nullptr); });
        const auto expected = withoutPitchClasses (f, unite (chainFrom2, chainFrom4), { 5, 11 });
        EXPECT_EQ (expected.size(), 15u);
        EXPECT_EQ (f.litPads(), expected);
        // The C pads survive, so the root pads are the same as in the major case.
        EXPECT_EQ (f.padsWith (rootColour), (std::set<int> { 13, 31, 51 }));
    }
    {
        SCOPED_TRACE ("Minor Blues: natural minor chains and F sharp beside lit pads");
        // Scale 34 paints the chains of its natural minor parent, minus the D (2) and G sharp (8)
        // it lacks, plus pads of its blue note, F sharp.
        KeyboardRig f ([] (juce::ValueTree& t) { t.setProperty (ModelIds::scale, 34, nullptr); });
        const std::set<int> chainA { 2, 7, 13, 18, 24, 29, 35, 40, 45, 51, 56 };
        const std::set<int> chainB { 4, 9, 15, 20, 25, 31, 36, 42, 47, 53, 58 };
        auto expected = withoutPitchClasses (f, unite (chainA, chainB), { 2, 8 });
        // The blue pads play 30, 42 and 54, each an F sharp; each has a lit next pad in its row
        // and is painted in the ordinary scale colour.
        const std::set<int> blue { 3, 23, 41 };
        for (int pad : blue)
        {
            EXPECT_EQ (f.noteNumber (pad) % 12, 6) << pad;
            EXPECT_NE (f.colour (pad + 1), off) << pad;
            EXPECT_EQ (f.colour (pad), scaleColour) << pad;
        }
        expected.insert (blue.begin(), blue.end());
        EXPECT_EQ (f.litPads(), expected);
        EXPECT_EQ (f.noteNumber (3), 30);
        EXPECT_EQ (f.noteNumber (23), 42);
        EXPECT_EQ (f.noteNumber (41), 54);
    }
}

TEST (Keyboard, RangeRuleFitsARequestInOneWrite)
{
    // request is written to property; octave and transpose are the values the Keyboard must leave
    // in the tree.
    struct Case { const char* label; juce::Identifier property; int request, octave, transpose; };
    const Case cases[] = {
        { "transpose 100 at octave 2", ModelIds::transpose, 100, 2, 60 },
        { "transpose -100 at octave 2", ModelIds::transpose, -100, 2, -27 },
        { "octave -5", ModelIds::octave, -5, 0, 0 },
        { "octave 10", ModelIds::octave, 10, 7, 0 },
        { "octave 7 fits", ModelIds::octave, 7, 7, 0 },
        { "octave at the int minimum", ModelIds::octave, INT_MIN, 0, 0 },
        { "transpose at the int maximum", ModelIds::transpose, INT_MAX, 2, 60 },
        { "transpose at the int minimum", ModelIds::transpose, INT_MIN, 2, -27 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KeyboardRig f;
        // Counting starts after construction, so only the request and what it triggers are
        // counted.
        WriteCounter writes (f.tree, c.property);
        f.set (c.property, c.request);

        EXPECT_EQ (f.get (ModelIds::octave), c.octave);
        EXPECT_EQ (f.get (ModelIds::transpose), c.transpose);
        // The request and at most one correction.
        EXPECT_LE (writes.count, 2);
        EXPECT_GE (f.keyboard->lowestNote(), 0);
        EXPECT_LE (f.keyboard->highestNote(), 127);
        for (int pad = 0; pad < Keyboard::numPads; ++pad)
        {
            EXPECT_GE (f.noteNumber (pad), 0) << pad;
            EXPECT_LE (f.noteNumber (pad), 127) << pad;
        }
        EXPECT_EQ (f.noteNumber (0), 12 * c.octave + c.transpose + 3);
    }
}

TEST (Keyboard, AProjectFileOutOfRangeIsFittedAtConstruction)
{
    // Settings already in the tree at construction are fitted to the same bounds: octave 20
    // becomes 7, and transpose -200 at octave 2 becomes -27.
    struct Case { int octave, transpose, expectedOctave, expectedTranspose; };
    const Case cases[] = {
        { 20, 0, 7, 0 },
        { -50, 0, 0, 0 },
        { 2, 200, 2, 60 },
        { 2, -200, 2, -27 },
    };
    for (const auto& c : cases)
    {
        KeyboardRig f ([&] (juce::ValueTree& t)
                   {
                       t.setProperty (ModelIds::octave, c.octave, nullptr);
                       t.setProperty (ModelIds::transpose, c.transpose, nullptr);
                   });
        EXPECT_EQ (f.get (ModelIds::octave), c.expectedOctave) << c.octave << " " << c.transpose;
        EXPECT_EQ (f.get (ModelIds::transpose), c.expectedTranspose) << c.octave << " " << c.transpose;
    }

    // Extreme values in a damaged file: whatever the settings end as, every pad is playable.
    for (auto [octave, transpose] : { std::pair { INT_MAX, INT_MAX }, std::pair { INT_MIN, INT_MAX }, std::pair { INT_MIN, INT_MIN } })
    {
        KeyboardRig f ([&] (juce::ValueTree& t)
                   {
                       t.setProperty (ModelIds::octave, octave, nullptr);
                       t.setProperty (ModelIds::transpose, transpose, nullptr);
                   });
        for (int pad = 0; pad < Keyboard::numPads; ++pad)
        {
            EXPECT_GE (f.noteNumber (pad), 0) << octave << " " << transpose << " pad " << pad;
            EXPECT_LE (f.noteNumber (pad), 127) << octave << " " << transpose << " pad " << pad;
        }
    }
}

TEST (Keyboard, DrumBlockIgnoresTheNoteLayoutSettings)
{
    struct Case { int root, scale, octave, transpose; };
    const Case cases[] = { { 0, 0, 2, 0 }, { 7, 34, 4, -5 }, { 11, 13, 0, 3 } };
    for (const auto& c : cases)
    {
        KeyboardRig f ([&] (juce::ValueTree& t)
                   {
                       t.setProperty (ModelIds::root, c.root, nullptr);
                       t.setProperty (ModelIds::scale, c.scale, nullptr);
                       t.setProperty (ModelIds::octave, c.octave, nullptr);
                       t.setProperty (ModelIds::transpose, c.transpose, nullptr);
                   });
        // setMode also writes 1 to the tree's mode property.
        f.keyboard->setMode (KeyboardMode::drumBlock);
        EXPECT_EQ (f.get (ModelIds::mode), 1);

        std::set<int> block;
        int expectedNote = 36;
        // Four runs of four pads, starting at pads 12, 18, 23 and 29 on rows 2 to 5, play notes 36
        // to 51 in order.
        for (int first : { 12, 18, 23, 29 })
            for (int pad = first; pad < first + 4; ++pad)
            {
                block.insert (pad);
                EXPECT_EQ (f.noteNumber (pad), expectedNote++) << "pad " << pad;
            }
        // Every other pad plays 0 and stays off, while all 16 block pads take the root colour.
        for (int pad = 0; pad < Keyboard::numPads; ++pad)
            if (block.count (pad) == 0)
                EXPECT_EQ (f.noteNumber (pad), 0) << "pad " << pad;
        EXPECT_EQ (f.padsWith (rootColour), block);
        EXPECT_EQ (f.litPads(), block);

        // Back in the note layout, pad 0 again follows the octave and transpose still held in the
        // tree.
        f.keyboard->setMode (KeyboardMode::noteLayout);
        EXPECT_EQ (f.noteNumber (0), 12 * c.octave + c.transpose + 3);
    }
}

TEST (Keyboard, OctaveRewritesOnlyNumbersAndRootOnlyColours)
{
    KeyboardRig f;
    WriteCounter numbers (f.tree, ModelIds::noteNumber);
    WriteCounter colours (f.tree, ModelIds::colour);

    // An octave moves every pad by 12, so all 61 note numbers change but no pitch class does, and
    // no colour value changes; pad 0 plays 12 * 3 + 3 = 39.
    f.set (ModelIds::octave, 3);
    EXPECT_EQ (numbers.count, Keyboard::numPads);
    EXPECT_EQ (colours.count, 0);
    EXPECT_EQ (f.noteNumber (0), 39);

    numbers.count = 0;
    // A new root changes which pads are lit or root-coloured, not what they play.
    f.set (ModelIds::root, 2);
    EXPECT_EQ (numbers.count, 0);
    EXPECT_GT (colours.count, 0);

    // A transposition changes both; a mode written to the tree alone changes nothing.
    numbers.count = colours.count = 0;
    // One semitone up changes every note number and every pad's pitch class, so the colours move
    // too.
    f.set (ModelIds::transpose, 1);
    EXPECT_EQ (numbers.count, Keyboard::numPads);
    EXPECT_GT (colours.count, 0);

    numbers.count = colours.count = 0;
    f.set (ModelIds::mode, 1);
    f.set (ModelIds::luminosity, 3);
    EXPECT_EQ (numbers.count, 0);
    EXPECT_EQ (colours.count, 0);
}

TEST (Keyboard, ValuesOutsideTheTablesDoNotReadPastThem)
{
    // Scale 35 is one past the last of the 35 scales and root 12 is one past B; whatever the
    // Keyboard makes of them, each pad must show one of the three known colours.
    for (auto [root, scale] : { std::pair { 0, 35 }, std::pair { 0, -1 }, std::pair { 12, 0 }, std::pair { -3, 99 } })
    {
        KeyboardRig f ([&] (juce::ValueTree& t)
                   {
                       t.setProperty (ModelIds::root, root, nullptr);
                       t.setProperty (ModelIds::scale, scale, nullptr);
                   });
        for (int pad = 0; pad < Keyboard::numPads; ++pad)
            EXPECT_TRUE (f.colour (pad) == off || f.colour (pad) == rootColour || f.colour (pad) == scaleColour);
    }
}
