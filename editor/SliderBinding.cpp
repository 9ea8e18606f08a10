// SPDX-License-Identifier: GPL-3.0-or-later
#include "SliderBinding.h"

#include "ValueText.h"

#include <cmath>

SliderBinding::SliderBinding (EditorSlider& c, juce::ValueTree n, const juce::Identifier& p, juce::UndoManager& um,
                              Options o)
    : control (c), node (std::move (n)), property (p), undoManager (um), options (std::move (o)),
      wheelStepName (KnobTurn::transactionName (node, property))
{
    control.valueFromTextFunction = [this] (const juce::String& text)
    {
        const auto read = options.parse != nullptr ? options.parse (text) : ValueText::number (text);
        typedValue = read;
        return read.value_or (control.getValue());
    };
    control.onDragStart = [this] { gestureStarted(); };
    control.onValueChange = [this] { controlMoved(); };
    refresh();
    // The control may have had the model's value before its text function was set: setting an
    // unchanged value leaves its old text.
    control.updateText();
    node.addListener (this);
}

SliderBinding::~SliderBinding()
{
    node.removeListener (this);
    control.valueFromTextFunction = nullptr;
    control.onDragStart = nullptr;
    control.onValueChange = nullptr;
}

double SliderBinding::shownModelValue() const { return (double) node[property] * options.scale; }

void SliderBinding::refresh()
{
    auto shown = shownModelValue();
    // The framework's slider takes a value that equals nothing, not even itself, as a change
    // each time it compares, and sets it again from the message loop for ever: the control
    // shows the end of its range nearest to it instead, and nothing is written back.
    if (! std::isfinite (shown))
        shown = shown > 0.0 ? control.getMaximum() : control.getMinimum();
    control.setValue (shown, juce::dontSendNotification);
}

void SliderBinding::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty)
{
    if (changed == node && changedProperty == property)
        refresh();
}

void SliderBinding::gestureStarted()
{
    if (options.eachChangeIsAStep)
        return; // each change begins its own
    const bool wheel = control.isTurningWheel();
    const auto now = clock.now();
    // Unsigned difference: right across the counter's wrap-around.
    const bool joins = wheel && lastGestureWasWheel && now - lastWheelNotch <= KnobTurn::joinWithinMs
                       && undoManager.getCurrentTransactionName() == wheelStepName;
    if (! joins)
    {
        undoManager.beginNewTransaction();
        if (wheel)
            undoManager.setCurrentTransactionName (wheelStepName);
    }
    lastGestureWasWheel = wheel;
    lastWheelNotch = now;
}

void SliderBinding::controlMoved()
{
    const double asked = control.getValue();
    // The text box reads its text, then moves the control to what it read, clamped and snapped.
    const juce::NormalisableRange<double> steps (control.getMinimum(), control.getMaximum(), control.getInterval());
    const bool typed = typedValue.has_value() && asked == steps.snapToLegalValue (*typedValue);
    typedValue.reset();

    const double before = shownModelValue();
    double shown = options.rule != nullptr ? options.rule (before, asked, typed) : asked;
    if (shown != before)
    {
        if (options.eachChangeIsAStep)
            undoManager.beginNewTransaction();
        const double value = shown / options.scale;
        node.setProperty (property, options.wholeNumber ? juce::var ((int) value) : juce::var (value), &undoManager);
        if (options.alongside != nullptr)
            options.alongside (before, asked, shown);
    }
    // A rule may write other than the control asked; the control shows what the model holds.
    if (control.getValue() != shownModelValue())
        refresh();
}
