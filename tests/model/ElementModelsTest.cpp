// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ElementModels.h"

#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Records each changed property name in delivery order, then runs the optional onChange hook.
// Tests use the hook to destroy objects while a notification is still being delivered.
struct PropertyLog : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        properties.push_back (property.toString());
        if (onChange)
            onChange();
    }

    std::vector<juce::String> properties;
    std::function<void()> onChange;
};

// Goes through REMOTE to the child of the given type. A missing level yields an invalid tree,
// which the list checks below would show.
juce::ValueTree remoteChild (const juce::ValueTree& root, const juce::Identifier& type)
{
    return root.getChildWithName (ModelIds::REMOTE).getChildWithName (type);
}
} // namespace

TEST (ElementModels, ListsWrapEveryChildInOrder)
{
    const auto root = ModelDefaults::createRoot();
    const auto padNodes = remoteChild (root, ModelIds::PAD_LIST);
    const auto buttonNodes = remoteChild (root, ModelIds::BUTTON_LIST);
    const auto knobNodes = remoteChild (root, ModelIds::KNOB_LIST);
    const auto noteNodes = root.getChildWithName (ModelIds::KEYBOARD).getChildWithName (ModelIds::NOTE_LIST);

    const RemotePadList pads (padNodes);
    const RemoteButtonList buttons (buttonNodes);
    const RemoteKnobList knobs (knobNodes);
    const NoteList notes (noteNodes);

    // Asserted because the loop below indexes every pad.
    ASSERT_EQ (pads.size(), 61);
    EXPECT_EQ (buttons.size(), 14);
    EXPECT_EQ (knobs.size(), 4);
    ASSERT_EQ (notes.size(), 61);

    // Pad 0 is the first child (the top-left pad); every element is bound to its own child.
    for (int i = 0; i < pads.size(); ++i)
        EXPECT_EQ (pads[i].tree, padNodes.getChild (i));
    EXPECT_EQ (buttons[13].tree, buttonNodes.getChild (13));
    EXPECT_EQ (knobs[3].tree, knobNodes.getChild (3));
    EXPECT_EQ (notes[60].tree, noteNodes.getChild (60));
}

TEST (ElementModels, ValuesReadTheNodeAndWriteOnlyChanges)
{
    auto padNode = ModelDefaults::createPad();
    RemotePad pad (padNode);
    PropertyLog heard;
    padNode.addListener (&heard);

    EXPECT_EQ (pad.colour.get(), juce::Colour());
    EXPECT_FALSE (pad.down.get());

    // Both assignments equal the stored values (transparent black "0" and false), so nothing is
    // written and the listener hears nothing.
    pad.colour = juce::Colour(); // already transparent black: nothing written
    pad.down = false;
    EXPECT_TRUE (heard.properties.empty());

    // The colour is written as hex text through the converter, and each real change notifies once,
    // in write order.
    pad.colour = juce::Colour (0xff00a4da);
    EXPECT_EQ (padNode[ModelIds::colour].toString(), "ff00a4da");
    pad.down = true;
    EXPECT_TRUE ((bool) padNode[ModelIds::down]);
    EXPECT_EQ (heard.properties, (std::vector<juce::String> { "colour", "down" }));

    // Someone else's write is seen at the next read.
    padNode.setProperty (ModelIds::colour, "ffff0000", nullptr);
    EXPECT_EQ (pad.colour.get(), juce::Colour (0xffff0000));
    // Detached before heard goes out of scope, so the node keeps no pointer to it.
    padNode.removeListener (&heard);
}

TEST (ElementModels, MissingPropertiesReadAsDefaultsAndAreWrittenOnAssignment)
{
    // Bare nodes with no properties at all, unlike the builders' nodes.
    juce::ValueTree knobNode (ModelIds::KNOB);
    juce::ValueTree noteNode (ModelIds::NOTE);
    juce::ValueTree buttonNode (ModelIds::BUTTON);
    RemoteKnob knob (knobNode);
    Note note (noteNode);
    RemoteButton button (buttonNode);

    // Every missing property reads as its value type's default: transparent black, 0 or false.
    EXPECT_EQ (knob.colour.get(), juce::Colour());
    EXPECT_EQ (knob.value.get(), 0);
    EXPECT_EQ (note.noteNumber.get(), 0);
    EXPECT_FALSE (button.down.get());

    // Assigning the default to a missing property writes it.
    knob.value = 0;
    note.colour = juce::Colour();
    button.down = false;
    EXPECT_TRUE (knobNode[ModelIds::value].isInt());
    EXPECT_EQ (noteNode[ModelIds::colour].toString(), "0");
    EXPECT_TRUE (buttonNode[ModelIds::down].isBool());

    note.noteNumber = 60;
    EXPECT_EQ ((int) noteNode[ModelIds::noteNumber], 60);
}

// A list wraps only the children present when it is built. The appended 62nd pad is not picked up,
// so the size stays 61.
TEST (ElementModels, ListsDoNotFollowLaterChildren)
{
    auto padNodes = ModelDefaults::createPadList();
    const RemotePadList pads (padNodes);
    padNodes.appendChild (ModelDefaults::createPad(), nullptr);
    EXPECT_EQ (pads.size(), 61);
}

TEST (ElementModels, SliderWrapsItsZonesThenPosition)
{
    auto sliderNode = ModelDefaults::createSlider();
    RemoteSlider slider (sliderNode);

    // The slider's children are its six zones, wrapped in child order. Position is a property of
    // the slider node itself.
    ASSERT_EQ (slider.zones.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (slider.zones[i].tree, sliderNode.getChild (i));

    slider.zones[5].colour = juce::Colour (0xffd2db2f);
    EXPECT_EQ (sliderNode.getChild (5)[ModelIds::colour].toString(), "ffd2db2f");

    sliderNode.setProperty (ModelIds::position, 17, nullptr);
    EXPECT_EQ (slider.position.get(), 17);
}

TEST (ElementModels, TimeSigAssignmentCopiesOnlyDifferences)
{
    auto fourFourNode = ModelDefaults::createTimeSig();
    auto threeFourNode = ModelDefaults::createTimeSig();
    threeFourNode.setProperty (ModelIds::numerator, 3, nullptr);

    TimeSig fourFour (fourFourNode);
    const TimeSig threeFour (threeFourNode);

    PropertyLog heard;
    fourFourNode.addListener (&heard);

    // Self-assignment through a reference compares every property with itself, so it writes and
    // notifies nothing.
    auto& self = fourFour;
    fourFour = self;
    EXPECT_TRUE (heard.properties.empty());

    // Only numerator differs (3 against 4), so it is the one property written and heard. The
    // denominator stays 4.
    fourFour = threeFour;
    EXPECT_EQ (heard.properties, (std::vector<juce::String> { "numerator" }));
    EXPECT_EQ ((int) fourFourNode[ModelIds::numerator], 3);
    EXPECT_EQ (static_cast<int> (fourFour.numerator.get()), 3);
    EXPECT_EQ (static_cast<int> (fourFour.denominator.get()), 4);
    fourFourNode.removeListener (&heard);

    // Missing values in the target are written even when equal to the cached default.
    juce::ValueTree emptyNode (ModelIds::TIME_SIG);
    TimeSig empty (emptyNode);
    EXPECT_EQ (static_cast<int> (empty.denominator.get()), 0);
    empty = threeFour;
    // All seven TIME_SIG properties are written, including those that equal the cached defaults.
    // That makes the node equivalent to the source.
    EXPECT_EQ (emptyNode.getNumProperties(), 7);
    EXPECT_TRUE (emptyNode.isEquivalentTo (threeFourNode));
}

// Controller pages re-lay out from inside a pad's notification: the views may be destroyed
// while a write made through them is being delivered, before and after their own cached
// values have heard it, and the listeners called afterwards still get a valid property.
// (Listeners on different handles of one node are called in registration order.)
TEST (ElementModels, ViewsMayBeDestroyedWhileTheirWriteIsDelivered)
{
    // Runs twice so the destroying listener is called once before and once after the list's own
    // cached values have heard the write.
    for (const bool destroyerFirst : { true, false })
    {
        SCOPED_TRACE (destroyerFirst ? "destroyer registered first" : "destroyer registered last");
        auto padNodes = ModelDefaults::createPadList();
        auto firstPad = padNodes.getChild (0);
        // Two more handles on the same pad node let the listeners be ordered around the list's own
        // registration.
        juce::ValueTree destroyerHandle (firstPad), laterHandle (firstPad);

        PropertyLog destroyer, later;
        std::unique_ptr<RemotePadList> pads;

        if (destroyerFirst)
            destroyerHandle.addListener (&destroyer);

        pads = std::make_unique<RemotePadList> (padNodes);

        if (! destroyerFirst)
            destroyerHandle.addListener (&destroyer);

        laterHandle.addListener (&later);
        // The first listener to hear the colour write destroys the whole list while the assignment
        // through it is still in progress.
        destroyer.onChange = [&] { pads.reset(); };

        (*pads)[0].colour = juce::Colour (0xff009949);

        // The list is gone, yet the later listener still got the property name and the node holds
        // the new colour.
        EXPECT_EQ (pads, nullptr);
        EXPECT_EQ (later.properties, (std::vector<juce::String> { "colour" }));
        EXPECT_EQ (firstPad[ModelIds::colour].toString(), "ff009949");

        destroyerHandle.removeListener (&destroyer);
        laterHandle.removeListener (&later);
    }
}

// The listener destroys the target after the first write it hears. The assignment must then stop
// copying, so numerator becomes 3 and denominator keeps its 4 instead of taking the source's 8.
TEST (ElementModels, TimeSigAssignmentStopsWhenItsTargetIsDestroyed)
{
    auto targetNode = ModelDefaults::createTimeSig();
    auto sourceNode = ModelDefaults::createTimeSig();
    sourceNode.setProperty (ModelIds::numerator, 3, nullptr);
    sourceNode.setProperty (ModelIds::denominator, 8, nullptr);

    auto target = std::make_unique<TimeSig> (targetNode);
    const TimeSig source (sourceNode);

    PropertyLog heard;
    heard.onChange = [&] { target.reset(); };
    targetNode.addListener (&heard);

    *target = source;

    EXPECT_EQ (target, nullptr);
    EXPECT_EQ (heard.properties, (std::vector<juce::String> { "numerator" }));
    EXPECT_EQ ((int) targetNode[ModelIds::denominator], 4);
    targetNode.removeListener (&heard);
}
