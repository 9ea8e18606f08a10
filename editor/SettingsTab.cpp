// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsTab.h"

#include "ValueText.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
const juce::StringArray arpModeNames { "All", "Order", "Up", "Down", "Converge", "Diverge" };
const char* const captions[] = { "Root", "Scale", "Octave", "Transpose", "Arpeggiator" };
const char* const transposeSuffix = " st";
constexpr int octaveSemitones = 12;
// Sliders sit 120 pixels apart starting at y 100, so the fifth is centred at 580.
constexpr int wideSliderHeight = 50, narrowSliderSize = 50, labelHeight = 25, firstSliderY = 100, sliderStep = 120;

// A name of a table for a value within it, else an empty text; a text back to its index, or -1.
juce::String nameIn (const juce::StringArray& names, double v)
{
    // Casting to int truncates; -1 and names.size() fall outside the table and give empty text.
    const int i = (int) v;
    return juce::isPositiveAndBelow (i, names.size()) ? names[i] : juce::String();
}

// One step past either end of 0 .. last lands on the other end.
double wrapped (double asked, int last)
{
    if (asked < 0.0)
        return last;
    if (asked > last)
        return 0.0;
    return asked;
}

SliderBinding::Options steps()
{
    SliderBinding::Options options;
    // Whole numbers only, with each change counted as one step.
    options.wholeNumber = true;
    options.eachChangeIsAStep = true;
    return options;
}

// Root, scale and arpeggiator: a name for each value, wrapping one step past the ends.
SliderBinding::Options namedValues (ArrowVerticalSlider& slider, const juce::StringArray& names)
{
    // The range reaches one past each end so that a step past an end can be asked for at all, and
    // the rule then wraps it. Example with the six arpeggiator modes: stepping up from 5 asks for
    // 6 and writes 0, and stepping down from 0 asks for -1 and writes 5.
    slider.setRange (-1.0, names.size(), 1.0);
    slider.textFromValueFunction = [names] (double v) { return nameIn (names, v); };
    slider.setTextBoxIsEditable (false);
    auto options = steps();
    options.parse = [names] (const juce::String& text) -> std::optional<double>
    {
        // Only an exact name from the table parses; any other text gives nullopt.
        const int i = names.indexOf (text);
        return i >= 0 ? std::optional<double> (i) : std::nullopt;
    };
    const int last = names.size() - 1;
    options.rule = [last] (double, double asked, bool) { return wrapped (asked, last); };
    return options;
}
} // namespace

// Uses the same lookup as the slider text, so a mode outside the table gives empty text.
juce::String SettingsTab::arpModeName (int mode) { return nameIn (arpModeNames, mode); }

SettingsTab::SettingsTab (juce::ValueTree r, juce::UndoManager& um)
    : tree (std::move (r)),
      pageWatch (tree, [this] (PageWatch::Change) { updateSelectors(); }),
      keyboard (tree.getChildWithName (ModelIds::KEYBOARD)),
      keyboardMatrix (keyboard)
{
    addAndMakeVisible (keyboardMatrix);

    const juce::Colour colours[] = { colourPalette::offWhite, colourPalette::offWhite, colourPalette::peach, colourPalette::purple,
                                     colourPalette::offWhite };
    // One slider per selector, in the colour its label also uses below.
    for (int s = 0; s < numSelectors; ++s)
        sliders[(size_t) s] = std::make_unique<ArrowVerticalSlider> (colours[s]);

    const auto bind = [&] (Selector s, const juce::Identifier& property, SliderBinding::Options options)
    {
        bindings.push_back (std::make_unique<SliderBinding> (getSlider (s), keyboard, property, um, std::move (options)));
    };
    bind (rootSelector, ModelIds::root, namedValues (getSlider (rootSelector), noteNames));
    bind (scaleSelector, ModelIds::scale, namedValues (getSlider (scaleSelector), scaleNames));

    getSlider (octaveSelector).setRange (minOctave, maxOctave, 1.0);
    bind (octaveSelector, ModelIds::octave, steps());

    auto& transposeSlider = getSlider (transposeSelector);
    transposeSlider.setRange (-octaveSemitones, octaveSemitones, 1.0);
    transposeSlider.setTextValueSuffix (transposeSuffix);
    auto transposition = steps();
    transposition.parse = [] (const juce::String& text)
    {
        // Spaces are trimmed first, then any trailing s and t characters, so "5 st" reaches
        // ValueText::number as "5 ".
        return ValueText::number (text.trim().trimCharactersAtEnd ("st"));
    };
    // A whole octave of transposition is an octave step, within the octave's range; at the end
    // of that range the step is refused.
    auto octaveOf = [k = keyboard] { return (int) k[ModelIds::octave]; };
    transposition.rule = [octaveOf] (double before, double asked, bool)
    {
        // Example: at transpose 11 with the octave below its maximum, a step up asks for 12,
        // writes 0, and alongside raises the octave; at the maximum octave the slider stays at 11.
        if (asked >= octaveSemitones)
            return octaveOf() < maxOctave ? 0.0 : before;
        if (asked <= -octaveSemitones)
            return octaveOf() > minOctave ? 0.0 : before;
        return asked;
    };
    transposition.alongside = [k = keyboard, undo = &um, octaveOf] (double, double asked, double written) mutable
    {
        // Only a wrap to 0 from a whole octave moves the octave, recorded with the same undo
        // manager as the transpose.
        if (written == 0.0 && std::abs (asked) >= octaveSemitones)
            k.setProperty (ModelIds::octave, octaveOf() + (asked > 0.0 ? 1 : -1), undo);
    };
    bind (transposeSelector, ModelIds::transpose, std::move (transposition));

    bind (arpSelector, ModelIds::arpMode, namedValues (getSlider (arpSelector), arpModeNames));

    for (int s = 0; s < numSelectors; ++s)
    {
        addAndMakeVisible (*sliders[(size_t) s]);
        auto& label = labels[(size_t) s];
        label.setText (captions[s], juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredTop);
        label.setColour (juce::Label::textColourId, colours[s]);
        addAndMakeVisible (label);
    }
    // The steppers show for the page and the controller as they are now, not only after a change.
    updateSelectors();
}

// The destructor body runs before any member is destroyed, so the bindings go while the sliders
// and keyboard node they hold still exist.
SettingsTab::~SettingsTab() { bindings.clear(); }

void SettingsTab::updateSelectors()
{
    // Shown only on the settings page and enabled only while the controller does not lead.
    const bool shown = pageWatch.shown() == Page::settings;
    const bool enabled = ! pageWatch.controllerLeads();
    for (int s = 0; s < numSelectors; ++s)
    {
        for (juce::Component* c : { static_cast<juce::Component*> (sliders[(size_t) s].get()), static_cast<juce::Component*> (&labels[(size_t) s]) })
        {
            c->setVisible (shown);
            c->setEnabled (enabled);
        }
    }
}

void SettingsTab::resized()
{
    centreMatrix (keyboardMatrix);
    const int cx = getLeftArea().getWidth() / 2;
    const int l = getLeftArea().getWidth();
    for (int s = 0; s < numSelectors; ++s)
    {
        auto& slider = *sliders[(size_t) s];
        // Octave and transpose take a 50-pixel square; the others span the full width of the left
        // area.
        const bool narrow = s == octaveSelector || s == transposeSelector;
        slider.setSize (narrow ? narrowSliderSize : l, wideSliderHeight);
        slider.setCentrePosition (cx, firstSliderY + sliderStep * s);
        auto& label = labels[(size_t) s];
        label.setSize (l, labelHeight);
        // Each label is centred 10 pixels below its slider's bottom: the first slider spans y 75
        // to 125, so its label is centred at 135.
        label.setCentrePosition (cx, slider.getBottom() + 10);
    }
}
