// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RoundSliders.h"
#include "surface/KnobTurn.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

// One model property shown and edited by one knob or stepper: the one way the editor's value
// controls are bound.
//
// It acts on its own property of its own node only, and sets the control from it without
// notification. What the user does is written through the undo manager, one undo step per
// gesture: a drag, a typed value, a step of a stepper, or a wheel turn (notches of one knob
// with no pause over a second and no other edit between them). The control may show the value
// scaled (a pan of -1 to 1 as -50 to 50) and rounded to its steps; neither is written back, so
// the model keeps what its writer wrote until the user moves the control.
//
// Message thread only. The binding must not outlive its control.
class SliderBinding : private juce::ValueTree::Listener
{
public:
    struct Options
    {
        // The control shows the model's value times this.
        double scale = 1.0;
        // The property holds a whole number: the control's value is truncated.
        bool wholeNumber = false;
        // Every change is its own undo step (steppers), wheel notches included.
        bool eachChangeIsAStep = false;
        // Reads typed text as the control shows values; nothing leaves the value as it was.
        std::function<std::optional<double> (const juce::String&)> parse;
        // The shown value a change asks for, from the shown value before it and the control's
        // new value; a typed value is asked for as it stands. By default, the control's value.
        std::function<double (double before, double asked, bool typed)> rule;
        // Writes of other properties that belong to the same undo step as a change, called after
        // the property's write with the shown values before it, asked for and written.
        std::function<void (double before, double asked, double written)> alongside;
    };

    SliderBinding (EditorSlider& control, juce::ValueTree node, const juce::Identifier& property,
                   juce::UndoManager& undoManager, Options options);
    ~SliderBinding() override;

    // Sets the control from the model.
    void refresh();

    // The clock that tells a wheel turn from the next; tests set its source.
    MillisecondClock& getClock() noexcept { return clock; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void gestureStarted();
    void controlMoved();
    double shownModelValue() const;

    EditorSlider& control;
    juce::ValueTree node;
    const juce::Identifier property;
    juce::UndoManager& undoManager;
    const Options options;
    const juce::String wheelStepName;
    MillisecondClock clock;
    juce::uint32 lastWheelNotch = 0;
    bool lastGestureWasWheel = false;
    // The value the text box read last, so that the change it causes counts as typed.
    std::optional<double> typedValue;

    JUCE_DECLARE_NON_COPYABLE (SliderBinding)
};
