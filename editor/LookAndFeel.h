// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's look-and-feel: the colour scheme and the embedded font (Lekton Bold) as the
// default sans-serif typeface. The specialised look-and-feels derive from it.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;

    // The framework asks only the default look-and-feel for typefaces; the default sans-serif
    // one is the embedded font.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    // The framework's alert windows give their text fields the combo box's outline colour, which
    // this look hides, and fill them with the alert's own background colour: without a box of
    // their own the fields could not be seen. The file chooser's name field would lose its box
    // while it has the keys.
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    // The embedded font, registered once for the whole process (released when the framework
    // shuts down).
    static juce::Typeface::Ptr embeddedTypeface();

    // Makes the given look-and-feel the framework's default and drops the typefaces the
    // framework cached under the previous default.
    static void installAsDefault (juce::LookAndFeel* lookAndFeel);

    // Every button, label and popup text: the default font at 14 points.
    static juce::Font textFont();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
