// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AtomicWrapper.h"
#include "model/ColourConverter.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

// Typed views of single model nodes, so that pages and the engine can read and write a pad's
// colour or a knob's value without repeating tree look-ups. Writes never go through the undo
// manager, and a value equal to the cached one is not written again. The views register no
// listeners of their own (each cached value follows its node internally).
//
// A listener that hears a write made through a view may destroy that view (pages re-lay out
// from inside a pad's notification). juce::CachedValue hands its own property identifier to
// the listeners by reference, which would then dangle for the listeners called afterwards;
// ElementValue writes through copies instead. Everything else is juce::CachedValue.
template <typename Type>
class ElementValue : public juce::CachedValue<Type>
{
public:
    ElementValue() = default;

    ElementValue& operator= (const Type& newValue)
    {
        setValue (newValue, this->getUndoManager());
        return *this;
    }

    void setValue (const Type& newValue, juce::UndoManager* undoManagerToUse)
    {
        if (this->get() != newValue || this->isUsingDefault())
        {
            auto target = this->getValueTree();
            const auto property = this->getPropertyID();
            const auto converted = juce::VariantConverter<Type>::toVar (newValue);
            **this = newValue;
            target.setProperty (property, converted, undoManagerToUse);
        }
    }
};

// What buttons and pads share: a colour the controller shows and whether it is held down.
struct PressableElement
{
    explicit PressableElement (const juce::ValueTree& node);

    juce::ValueTree tree;
    ElementValue<juce::Colour> colour;
    ElementValue<bool> down;

    JUCE_DECLARE_NON_COPYABLE (PressableElement)
};

struct RemoteButton : PressableElement
{
    using PressableElement::PressableElement;
};

struct RemotePad : PressableElement
{
    using PressableElement::PressableElement;
};

struct RemoteKnob
{
    explicit RemoteKnob (const juce::ValueTree& node);

    juce::ValueTree tree;
    ElementValue<juce::Colour> colour;
    ElementValue<int> value;

    JUCE_DECLARE_NON_COPYABLE (RemoteKnob)
};

struct Note
{
    explicit Note (const juce::ValueTree& node);

    juce::ValueTree tree;
    ElementValue<int> noteNumber;
    ElementValue<juce::Colour> colour;

    JUCE_DECLARE_NON_COPYABLE (Note)
};

// One element per child present at construction (of the given type, or of any type), in child
// order. The controller's lists have fixed sizes, so later additions and removals are not
// followed.
template <typename Element>
class ElementList
{
public:
    explicit ElementList (const juce::ValueTree& listNode, const juce::Identifier& childType = {})
        : tree (listNode)
    {
        for (const auto& child : tree)
            if (childType.isNull() || child.hasType (childType))
                elements.push_back (std::make_unique<Element> (child));
    }

    Element& operator[] (int index) const
    {
        jassert (juce::isPositiveAndBelow (index, size()));
        return *elements[(size_t) index];
    }

    int size() const noexcept { return (int) elements.size(); }

    // The index of the element on a node, or -1.
    int indexOfNode (const juce::ValueTree& node) const
    {
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->tree == node)
                return (int) i;
        return -1;
    }

private:
    juce::ValueTree tree;
    std::vector<std::unique_ptr<Element>> elements;

    JUCE_DECLARE_NON_COPYABLE (ElementList)
};

class RemoteButtonList : public ElementList<RemoteButton>
{
public:
    using ElementList::ElementList;
};

class RemotePadList : public ElementList<RemotePad>
{
public:
    using ElementList::ElementList;
};

class RemoteKnobList : public ElementList<RemoteKnob>
{
public:
    using ElementList::ElementList;
};

class NoteList : public ElementList<Note>
{
public:
    using ElementList::ElementList;
};

struct SliderZone
{
    explicit SliderZone (const juce::ValueTree& node);

    juce::ValueTree tree;
    ElementValue<juce::Colour> colour;

    JUCE_DECLARE_NON_COPYABLE (SliderZone)
};

struct RemoteSlider
{
    explicit RemoteSlider (const juce::ValueTree& node);

    juce::ValueTree tree;
    ElementList<SliderZone> zones;
    ElementValue<int> position;

    JUCE_DECLARE_NON_COPYABLE (RemoteSlider)
};

// A time signature that the audio thread reads lock-free; the message thread keeps the
// values in step with the node. Built, assigned and destroyed on the message thread.
struct TimeSig
{
    explicit TimeSig (const juce::ValueTree& node);
    TimeSig (const TimeSig&) = delete;

    // Copies the other signature's values into this one's node (no undo); values that are
    // already equal and present are not written again. Stops early if a listener of one of
    // the writes destroys either signature.
    TimeSig& operator= (const TimeSig& other);

    juce::ValueTree tree;
    ElementValue<AtomicWrapper<int>> numerator;
    ElementValue<AtomicWrapper<int>> denominator;
    ElementValue<AtomicWrapper<int>> halfNoteTup;
    ElementValue<AtomicWrapper<int>> quarterNoteTup;
    ElementValue<AtomicWrapper<int>> eighthNoteTup;
    ElementValue<AtomicWrapper<int>> sixteenthNoteTup;
    ElementValue<AtomicWrapper<int>> thirtySecondNoteTup;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TimeSig)
};
