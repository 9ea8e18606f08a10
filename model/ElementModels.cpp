// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElementModels.h"

#include "ModelIds.h"

PressableElement::PressableElement (const juce::ValueTree& node)
    : tree (node)
{
    // Both cached values refer to the shared node with no undo manager, so every write made
    // through this view, including ElementValue's assignment, goes straight to the tree and can't
    // be undone.
    colour.referTo (tree, ModelIds::colour, nullptr);
    down.referTo (tree, ModelIds::down, nullptr);
}

RemoteKnob::RemoteKnob (const juce::ValueTree& node)
    : tree (node)
{
    colour.referTo (tree, ModelIds::colour, nullptr);
    value.referTo (tree, ModelIds::value, nullptr);
}

Note::Note (const juce::ValueTree& node)
    : tree (node)
{
    noteNumber.referTo (tree, ModelIds::noteNumber, nullptr);
    colour.referTo (tree, ModelIds::colour, nullptr);
}

SliderZone::SliderZone (const juce::ValueTree& node)
    : tree (node)
{
    colour.referTo (tree, ModelIds::colour, nullptr);
}

RemoteSlider::RemoteSlider (const juce::ValueTree& node)
    : tree (node),
      zones (tree, ModelIds::SLIDER_ZONE)
{
    position.referTo (tree, ModelIds::position, nullptr);
}

TimeSig::TimeSig (const juce::ValueTree& node)
    : tree (node)
{
    numerator.referTo (tree, ModelIds::numerator, nullptr);
    denominator.referTo (tree, ModelIds::denominator, nullptr);
    halfNoteTup.referTo (tree, ModelIds::halfNoteTup, nullptr);
    quarterNoteTup.referTo (tree, ModelIds::quarterNoteTup, nullptr);
    eighthNoteTup.referTo (tree, ModelIds::eighthNoteTup, nullptr);
    sixteenthNoteTup.referTo (tree, ModelIds::sixteenthNoteTup, nullptr);
    thirtySecondNoteTup.referTo (tree, ModelIds::thirtySecondNoteTup, nullptr);
}

TimeSig& TimeSig::operator= (const TimeSig& other)
{
    if (this == &other)
        return *this;

    using Value = ElementValue<AtomicWrapper<int>> TimeSig::*;
    // The seven member pointers, in the order the properties are copied. A property added to
    // TimeSig must also be listed here, or assignment skips it.
    static constexpr Value values[] = { &TimeSig::numerator,     &TimeSig::denominator,      &TimeSig::halfNoteTup,
                                        &TimeSig::quarterNoteTup, &TimeSig::eighthNoteTup,    &TimeSig::sixteenthNoteTup,
                                        &TimeSig::thirtySecondNoteTup };

    // These are weak references because each write below notifies listeners synchronously, and one
    // of them may destroy this signature or the source partway through the loop.
    const juce::WeakReference<TimeSig> self (this);
    const juce::WeakReference<TimeSig> source (const_cast<TimeSig*> (&other));

    for (auto value : values)
    {
        // This is checked before every write, not just once, because the previous write's
        // listeners may already have freed either object.
        if (self == nullptr || source == nullptr)
            break;

        // Reads the source's cached value and assigns it through ElementValue, which writes only
        // when the value differs or the property is missing.
        this->*value = (other.*value).get();
    }

    return *this;
}
