// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "editor/SettingsTab.h"
#include "editor/SoundCells.h"
#include "model/ColourConverter.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree noteList (const juce::ValueTree& keyboard) { return keyboard.getChildWithName (ModelIds::NOTE_LIST); }

// The colour is stored through VariantConverter, in the var form the note cell reads back.
void setNote (juce::ValueTree note, int number, juce::Colour colour)
{
    note.setProperty (ModelIds::noteNumber, number, nullptr);
    note.setProperty (ModelIds::colour, juce::VariantConverter<juce::Colour>::toVar (colour), nullptr);
}

// The width of the first row of the image, through its centre, whose pixels are near a colour.
int paintedWidth (const juce::Image& image, int y, juce::Colour colour)
{
    // Counts every pixel of row y within 8 of the colour, not only one run, so it is a width only
    // when the shape is the row's one patch of that colour.
    int n = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        n += EditorTest::near (image.getPixelAt (x, y), colour, 8) ? 1 : 0;
    return n;
}
} // namespace

TEST (NoteHex, NameOctaveAndCaptionColourFromItsNote)
{
    auto note = ModelDefaults::createNote();
    NoteHex cell (note);
    // A note number and colour, and the name, octave and caption colour the cell must show for
    // them.
    struct Case
    {
        int number;
        juce::Colour colour;
        const char* name;
        const char* octave;
        juce::Colour text;
    };
    // The octave is the number divided by 12 (127 gives 10, 60 gives 5), held within 0 to 10: 128
    // still shows 10 and -1 shows 0. Numbers outside 0 to 127 show no name. The peach note takes
    // the background colour for its caption, the purple and black notes white.
    const Case cases[] {
        { 127, colourPalette::purple, "G", "10", juce::Colours::white },
        { 128, colourPalette::purple, "", "10", juce::Colours::white },
        { 0, colourPalette::peach, "C", "0", colourPalette::background },
        { 60, colourPalette::black, "C", "5", juce::Colours::white },
        { -1, colourPalette::purple, "", "0", juce::Colours::white },
    };
    for (const auto& c : cases)
    {
        setNote (note, c.number, c.colour);
        EXPECT_EQ (cell.getNameLabel().getText(), c.name) << c.number;
        EXPECT_EQ (cell.getOctaveLabel().getText(), c.octave) << c.number;
        EXPECT_EQ (cell.getNameLabel().findColour (juce::Label::textColourId), c.text) << c.number;
        EXPECT_EQ (cell.getOctaveLabel().findColour (juce::Label::textColourId), c.text) << c.number;
    }
}

TEST (KeyboardMatrix, NotesCountFromTheBottomAndTheDrumModeLeavesItsBlock)
{
    auto keyboard = ModelDefaults::createKeyboard();
    KeyboardHexMatrix m (keyboard);
    m.setSize (415, 680);
    // A default keyboard gives one cell per note, 61 in all.
    ASSERT_EQ (m.getNumCells(), 61);
    // Cell 0 is the bottom left cell, cell 6 sits 34 px right and 60 px up, and cell 60 is at the
    // top.
    EXPECT_EQ (m.getCell (0)->getBounds(), juce::Rectangle<int> (0, 600, 69, 80));
    EXPECT_EQ (m.getCell (6)->getBounds(), juce::Rectangle<int> (34, 540, 69, 80));
    EXPECT_EQ (m.getCell (60)->getBounds(), juce::Rectangle<int> (346, 0, 69, 80));
    const auto countVisible = [&]
    {
        int n = 0;
        for (int i = 0; i < m.getNumCells(); ++i)
            n += m.getCell (i)->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_EQ (countVisible(), 61);

    // Mode 1 is the drum mode: only a block of 16 cells stays, the listed ones inside it and the
    // others outside.
    keyboard.setProperty (ModelIds::mode, 1, nullptr);
    EXPECT_EQ (countVisible(), 16);
    for (int n : { 12, 15, 18, 21, 23, 26, 29, 32 })
        EXPECT_TRUE (m.getCell (n)->isVisible()) << n;
    for (int n : { 11, 16, 17, 22, 27, 28, 33 })
        EXPECT_FALSE (m.getCell (n)->isVisible()) << n;
    // A new layout in the drum mode must not show again the cells the mode hid.
    m.setSize (415, 681);
    EXPECT_EQ (countVisible(), 16) << "a layout in the drum mode keeps only the block";
    // Mode 7 leaves the cells as mode 1 left them.
    keyboard.setProperty (ModelIds::mode, 7, nullptr);
    EXPECT_EQ (countVisible(), 16) << "an unknown mode changes nothing";
    keyboard.setProperty (ModelIds::mode, 0, nullptr);
    EXPECT_EQ (countVisible(), 61);
}

// A NOTE_LIST from a file may hold fewer or more notes than the grid's 61.
TEST (KeyboardMatrix, AShortOrLongNoteListFromAFileStaysWithinTheGrid)
{
    for (const int notes : { 0, 30, 70 })
    {
        auto keyboard = ModelDefaults::createKeyboard();
        auto list = keyboard.getChildWithName (ModelIds::NOTE_LIST);
        list.removeAllChildren (nullptr);
        for (int i = 0; i < notes; ++i)
            list.appendChild (ModelDefaults::createNote(), nullptr);
        KeyboardHexMatrix m (keyboard);
        m.setSize (415, 680);
        // Switching modes back and forth runs the visibility pass over a list shorter or longer
        // than the grid.
        keyboard.setProperty (ModelIds::mode, 1, nullptr);
        keyboard.setProperty (ModelIds::mode, 0, nullptr);
        // The grid holds one cell per note up to 61 and ignores notes past that; an empty list
        // gives no cell, and the bounds check is skipped.
        EXPECT_EQ (m.getNumCells(), juce::jmin (notes, 61)) << notes;
        if (notes > 0)
            EXPECT_EQ (m.getCell (m.getNumCells() - 1)->getBounds(), KeyboardHexMatrix::noteBox (juce::jmin (notes, 61) - 1));
    }
}

// The note cells paint the hexagon every other page's cells paint, larger than the empty grid's.
TEST (KeyboardMatrix, NoteCellsAreAsLargeAsTheOtherPagesCells)
{
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    auto keyboard = ModelDefaults::createKeyboard();
    KeyboardHexMatrix m (keyboard);
    m.setSize (415, 680);
    // Note 0 is painted purple so its hexagon can be told from the grid; note 1 is set black.
    setNote (noteList (keyboard).getChild (0), 48, colourPalette::purple);
    setNote (noteList (keyboard).getChild (1), 49, colourPalette::black);
    auto matrixImage = EditorTest::render (m);

    auto bank = ModelDefaults::createBank ("B");
    BankHex cell (bank);
    cell.setSize (69, 80);
    const auto cellImage = EditorTest::render (cell);

    // Just above the caption: row 22 of the cell box.
    const int noteWidth = paintedWidth (matrixImage.getClippedImage ({ 0, 622, 69, 1 }), 0, colourPalette::purple);
    const int cellWidth = paintedWidth (cellImage.getClippedImage ({ 0, 22, 69, 1 }), 0, colourPalette::navy);
    // The strip 69 px to the right on the same row is expected to hold only the empty grid's
    // darkGrey hexagon.
    const int gridWidth = paintedWidth (matrixImage.getClippedImage ({ 69, 622, 69, 1 }), 0, colourPalette::darkGrey);
    // The note cell's hexagon is within 1 px of the bank cell's and over 4 px wider than the empty
    // grid's.
    EXPECT_NEAR (noteWidth, cellWidth, 1);
    EXPECT_GT (noteWidth, gridWidth + 4);
}

namespace
{
// A root with both page properties set before the SettingsTab is built, so the tab starts from
// that state. The tab is declared last and is destroyed before the look and feel, undo manager and
// tree it uses.
struct SettingsPage
{
    explicit SettingsPage (Page menu = Page::settings, Page remote = Page::keyboard)
    {
        root.setProperty (ModelIds::menu, juce::VariantConverter<Page>::toVar (menu), nullptr);
        root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (remote), nullptr);
        tab = std::make_unique<SettingsTab> (root, undo);
        tab->setBounds (0, 0, 1045, 680);
    }

    juce::ValueTree keyboard() { return root.getChildWithName (ModelIds::KEYBOARD); }
    // The keyboard property as an int.
    int get (const juce::Identifier& id) { return (int) keyboard()[id]; }

    juce::ValueTree root = ModelDefaults::createRoot();
    juce::UndoManager undo;
    EditorTest::ScopedAppLookAndFeel lookAndFeel;
    std::unique_ptr<SettingsTab> tab;
};
} // namespace

TEST (SettingsTab, SelectorsShowOnTheSettingsPageAndTakeInputOnlyWithTheControllerOnItsKeyboard)
{
    SettingsPage page;
    auto& tab = *page.tab;
    EXPECT_EQ (tab.getKeyboardMatrix().getBounds(), juce::Rectangle<int> (270, 0, 415, 680));
    // The five sliders' boxes in Selector order; the third and fourth are narrow 50 by 50 steppers
    // centred in the 270 px column.
    const juce::Rectangle<int> sliders[] { { 0, 75, 270, 50 }, { 0, 195, 270, 50 }, { 110, 315, 50, 50 }, { 110, 435, 50, 50 }, { 0, 555, 270, 50 } };
    for (int s = 0; s < SettingsTab::numSelectors; ++s)
    {
        EXPECT_EQ (tab.getSlider ((SettingsTab::Selector) s).getBounds(), sliders[s]) << s;
        // Each label spans the column's 270 px, is 25 high and starts 2 px above its slider's
        // bottom: the first slider ends at 125, so its label starts at 123.
        EXPECT_EQ (tab.getLabel ((SettingsTab::Selector) s).getBounds(), juce::Rectangle<int> (0, sliders[s].getBottom() - 2, 270, 25)) << s;
    }
    EXPECT_EQ (tab.getLabel (SettingsTab::transposeSelector).getText(), "Transpose");
    // The steppers show their names from the start, also for a value equal to the control's own.
    const auto shownText = [&] (SettingsTab::Selector s) { return dynamic_cast<juce::Label*> (tab.getSlider (s).getChildComponent (0))->getText(); };
    EXPECT_EQ (shownText (SettingsTab::rootSelector), "C");
    EXPECT_EQ (shownText (SettingsTab::scaleSelector), "Major");
    EXPECT_EQ (shownText (SettingsTab::transposeSelector), "0 st");
    EXPECT_EQ (tab.getLabel (SettingsTab::octaveSelector).findColour (juce::Label::textColourId), colourPalette::peach);

    // Checks every selector's slider and label against one expectation, and that the keyboard
    // matrix shows on each page.
    const auto shownAndEnabled = [&] (bool shown, bool enabled, const char* step)
    {
        for (int s = 0; s < SettingsTab::numSelectors; ++s)
        {
            auto& slider = tab.getSlider ((SettingsTab::Selector) s);
            EXPECT_EQ (slider.isVisible(), shown) << step << " " << s;
            EXPECT_EQ (tab.getLabel ((SettingsTab::Selector) s).isVisible(), shown) << step << " " << s;
            EXPECT_EQ (slider.isEnabled(), enabled) << step << " " << s;
        }
        EXPECT_TRUE (tab.getKeyboardMatrix().isVisible()) << step;
    };
    shownAndEnabled (true, true, "settings page");
    page.root.setProperty (ModelIds::menu, juce::VariantConverter<Page>::toVar (Page::keyboard), nullptr);
    // On the keyboard page the selectors hide but stay enabled.
    shownAndEnabled (false, true, "keyboard page");
    page.root.setProperty (ModelIds::menu, juce::VariantConverter<Page>::toVar (Page::settings), nullptr);
    page.root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (Page::loop), nullptr);
    // With the controller on its loop page the selectors show but take no input.
    shownAndEnabled (true, false, "controller on its loop page");
    page.root.setProperty (ModelIds::menuFromRemote, juce::VariantConverter<Page>::toVar (Page::keyboard), nullptr);
    shownAndEnabled (true, true, "controller back");

    // Built while the window shows the keyboard page and the controller its loop page.
    SettingsPage later (Page::keyboard, Page::loop);
    for (int s = 0; s < SettingsTab::numSelectors; ++s)
    {
        EXPECT_FALSE (later.tab->getSlider ((SettingsTab::Selector) s).isVisible()) << s;
        EXPECT_FALSE (later.tab->getSlider ((SettingsTab::Selector) s).isEnabled()) << s;
    }
}

TEST (SettingsTab, ArrowsStepWrapAndCarryOneUndoStepEach)
{
    TRELIN_REQUIRE_DISPLAY();
    SettingsPage page;
    auto& tab = *page.tab;
    EditorTest::OnDesktop window (tab);
    auto& mouse = window.input();
    // Clicks 8 px from the top for up and 8 px from the bottom for down, a second after the last
    // click, longer than the framework's double-click interval.
    const auto step = [&] (SettingsTab::Selector s, bool up)
    {
        auto& slider = tab.getSlider (s);
        mouse.pause (1000);
        mouse.click (window.at (slider, { slider.getWidth() / 2, up ? 8 : slider.getHeight() - 8 }));
    };
    const auto shown = [&] (SettingsTab::Selector s) { return tab.getSlider (s).getTextFromValue (tab.getSlider (s).getValue()); };

    struct Case
    {
        const char* what;
        SettingsTab::Selector selector;
        juce::Identifier property;
        int from;
        bool up;
        int to;
        const char* text;
    };
    // Root, scale and arpeggiator wrap at both ends (root 0 to 11, scale 0 to 34, arpeggiator 0 to
    // 5); the octave stops at 6.
    const Case cases[] {
        { "root down from C", SettingsTab::rootSelector, ModelIds::root, 0, false, 11, "B" },
        { "root up from B", SettingsTab::rootSelector, ModelIds::root, 11, true, 0, "C" },
        { "root up", SettingsTab::rootSelector, ModelIds::root, 3, true, 4, "E" },
        { "scale up from the last", SettingsTab::scaleSelector, ModelIds::scale, 34, true, 0, "Major" },
        { "scale down from the first", SettingsTab::scaleSelector, ModelIds::scale, 0, false, 34, "Minor Blues" },
        { "octave up", SettingsTab::octaveSelector, ModelIds::octave, 2, true, 3, "3" },
        { "octave stops at 6", SettingsTab::octaveSelector, ModelIds::octave, 6, true, 6, "6" },
        { "transpose down", SettingsTab::transposeSelector, ModelIds::transpose, 0, false, -1, "-1 st" },
        { "arpeggiator down from All", SettingsTab::arpSelector, ModelIds::arpMode, 0, false, 5, "Diverge" },
        { "arpeggiator up from Diverge", SettingsTab::arpSelector, ModelIds::arpMode, 5, true, 0, "All" },
    };
    for (const auto& c : cases)
    {
        // The start value is set without undo and the history cleared, so only the click can leave
        // a step.
        page.keyboard().setProperty (c.property, c.from, nullptr);
        page.undo.clearUndoHistory();
        step (c.selector, c.up);
        EXPECT_EQ (page.get (c.property), c.to) << c.what;
        EXPECT_EQ (shown (c.selector), c.text) << c.what;
        // A step that changes the value leaves exactly one undo step; a refused one, as at octave
        // 6, leaves none.
        if (c.from != c.to)
        {
            EXPECT_TRUE (page.undo.undo()) << c.what;
            EXPECT_EQ (page.get (c.property), c.from) << c.what;
            EXPECT_FALSE (page.undo.canUndo()) << c.what << ": one step";
        }
        else
        {
            EXPECT_FALSE (page.undo.canUndo()) << c.what;
        }
    }

    // Two steps are two undo steps.
    page.keyboard().setProperty (ModelIds::scale, 3, nullptr);
    page.undo.clearUndoHistory();
    step (SettingsTab::scaleSelector, true);
    step (SettingsTab::scaleSelector, true);
    // From scale 3 the two clicks give 5, and one undo gives 4.
    EXPECT_EQ (page.get (ModelIds::scale), 5);
    page.undo.undo();
    EXPECT_EQ (page.get (ModelIds::scale), 4);

    // A change from elsewhere moves the selector without an undo step.
    page.undo.clearUndoHistory();
    // A write from outside the tab, without undo, moves the shown root to "G" and records nothing.
    page.keyboard().setProperty (ModelIds::root, 7, nullptr);
    EXPECT_EQ (shown (SettingsTab::rootSelector), "G");
    EXPECT_FALSE (page.undo.canUndo());
}

// A whole octave of transposition moves the octave in the same undo step, within the octave's
// range 0 to 6: at its end the step is refused rather than storing octave 7 or -1.
TEST (SettingsTab, TranspositionCarriesIntoTheOctaveWithinItsRange)
{
    TRELIN_REQUIRE_DISPLAY();
    SettingsPage page;
    auto& tab = *page.tab;
    EditorTest::OnDesktop window (tab);
    auto& mouse = window.input();
    auto& slider = tab.getSlider (SettingsTab::transposeSelector);
    const auto step = [&] (bool up)
    {
        mouse.pause (1000);
        mouse.click (window.at (slider, { slider.getWidth() / 2, up ? 8 : slider.getHeight() - 8 }));
    };

    struct Case
    {
        int transpose, octave;
        bool up;
        int transposeAfter, octaveAfter;
    };
    // Transpose 11 at octave 2 up gives 0 at octave 3; -11 down gives 0 at octave 1. At octave 6
    // up or octave 0 down the step is refused. From 10 at octave 6 up, 11 needs no carry and is
    // taken.
    const Case cases[] { { 11, 2, true, 0, 3 }, { -11, 2, false, 0, 1 }, { 11, 6, true, 11, 6 }, { -11, 0, false, -11, 0 }, { 10, 6, true, 11, 6 } };
    for (const auto& c : cases)
    {
        page.keyboard().setProperty (ModelIds::transpose, c.transpose, nullptr);
        page.keyboard().setProperty (ModelIds::octave, c.octave, nullptr);
        page.undo.clearUndoHistory();
        step (c.up);
        EXPECT_EQ (page.get (ModelIds::transpose), c.transposeAfter) << c.transpose << " " << c.octave;
        EXPECT_EQ (page.get (ModelIds::octave), c.octaveAfter) << c.transpose << " " << c.octave;
        // The stepper's own value follows what was stored, so it too comes back to 11 or -11 when
        // the step is refused.
        EXPECT_EQ (slider.getValue(), c.transposeAfter);
        if (c.transposeAfter == c.transpose)
            continue;
        // One undo restores both transpose and octave, so the carry was in the same step.
        page.undo.undo();
        EXPECT_EQ (page.get (ModelIds::transpose), c.transpose);
        EXPECT_EQ (page.get (ModelIds::octave), c.octave);
        EXPECT_FALSE (page.undo.canUndo());
    }
}
