// SPDX-License-Identifier: GPL-3.0-or-later
#include "LookAndFeel.h"

#include "model/Constants.h"

#include <BinaryData.h>

namespace
{
// Loads the font from the binary data once per process. DeletedAtShutdown deletes it when the
// framework shuts down, and the destructor clears the singleton pointer so that a later
// getInstance makes a new one.
class EmbeddedTypeface : private juce::DeletedAtShutdown
{
public:
    EmbeddedTypeface()
        : typeface (juce::Typeface::createSystemTypefaceFor (BinaryData::LektonBold_ttf, (size_t) BinaryData::LektonBold_ttfSize))
    {
    }

    ~EmbeddedTypeface() override { clearSingletonInstance(); }

    juce::Typeface::Ptr typeface;

    // The minimal single-threaded singleton takes no lock, so getInstance must be called from one
    // thread only.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EmbeddedTypeface)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypeface)
} // namespace

LookAndFeel::LookAndFeel()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    // Starts from the dark scheme and replaces three of its UI colours.
    auto scheme = getCurrentColourScheme();
    scheme.setUIColour (ColourScheme::UIColour::windowBackground, colourPalette::background);
    scheme.setUIColour (ColourScheme::UIColour::widgetBackground, colourPalette::darkGrey);
    scheme.setUIColour (ColourScheme::UIColour::menuBackground, colourPalette::darkGrey);
    setColourScheme (scheme);

    // These colours become transparent: buttons get no fill, combo boxes and slider text boxes no
    // outline, focused text editors no focus outline, and labels no background while they are
    // edited.
    for (const int id : { (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId,
                          (int) juce::ComboBox::outlineColourId, (int) juce::Slider::textBoxOutlineColourId,
                          (int) juce::TextEditor::focusedOutlineColourId, (int) juce::Label::backgroundWhenEditingColourId })
        setColour (id, colourPalette::transparent);
}

juce::Typeface::Ptr LookAndFeel::embeddedTypeface()
{
    return EmbeddedTypeface::getInstance()->typeface;
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only fonts that ask for the default sans-serif name get the embedded face. If it failed to
    // load, the pointer is null and the base look's face is used.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        if (auto tf = embeddedTypeface())
            return tf;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The dialogs' fields are boxes, focused or not: an alert's (the framework draws none) and the
    // file chooser's name field (whose focused outline this look hides). An alert's read-only
    // text blocks are text editors too, drawn without a box on purpose.
    const auto* parent = editor.getParentComponent();
    // Only the editor's direct parent decides whether it is a dialog field.
    const bool dialogField = dynamic_cast<const juce::AlertWindow*> (parent) != nullptr || dynamic_cast<const juce::FileBrowserComponent*> (parent) != nullptr;
    if (! dialogField || editor.isReadOnly())
    {
        juce::LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }
    g.setColour (findColour (juce::TextEditor::outlineColourId));
    // A one-pixel box in the outline colour, whether the field has the focus or not.
    g.drawRect (0, 0, width, height);
}

void LookAndFeel::installAsDefault (juce::LookAndFeel* lookAndFeel)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    // Typefaces found through the previous default would stay cached otherwise, and fonts would
    // keep them.
    juce::Typeface::clearTypefaceCache();
}

// A default Font names the default sans-serif face, so getTypefaceForFont turns it into the
// embedded font.
juce::Font LookAndFeel::textFont() { return juce::Font().withPointHeight (14.0f); }

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int) { return textFont(); }
juce::Font LookAndFeel::getPopupMenuFont() { return textFont(); }
juce::Font LookAndFeel::getLabelFont (juce::Label&) { return textFont(); }
