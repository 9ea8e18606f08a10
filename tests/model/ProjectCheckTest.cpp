// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/ProjectCheck.h"

#include <gtest/gtest.h>

#include <limits>

// Each row writes one stored value into a fresh default root, runs bringIntoRange over the whole
// tree and expects the loaded value at the same place.
TEST (ProjectCheckRemote, ALoadedProjectHoldsNoControlAndNoStepsBeyondAnyKnobsRange)
{
    struct Row
    {
        juce::Identifier list;
        int index;
        juce::Identifier property;
        juce::var stored, loaded;
    };
    using namespace ModelIds;
    const int intMax = std::numeric_limits<int>::max(), intMin = std::numeric_limits<int>::min();
    // Knob values are clamped to ±maxKnobSteps, keeping their sign; a double far beyond the int
    // range is clamped too, and −7 passes unchanged.
    const Row rows[] {
        // Saved while held: the controller holds nothing when the project opens.
        { BUTTON_LIST, 3, down, true, false },
        { PAD_LIST, 60, down, true, false },
        { SLIDER, -1, position, 40, 0 },
        { BUTTON_LIST, 3, down, false, false },
        // Steps not yet applied keep their sign and size up to the widest range a knob edits.
        { KNOB_LIST, 0, value, intMax, ProjectCheck::maxKnobSteps },
        { KNOB_LIST, 1, value, intMin, -ProjectCheck::maxKnobSteps },
        { KNOB_LIST, 2, value, 1e300, ProjectCheck::maxKnobSteps },
        { KNOB_LIST, 3, value, -7, -7 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.list.toString() << " " << row.index << " " << row.property.toString() << " " << row.stored.toString());
        auto root = ModelDefaults::createRoot();
        auto list = root.getChildWithName (REMOTE).getChildWithName (row.list);
        // An index below 0 means the property sits on the list node itself, as with the SLIDER's
        // position.
        auto node = row.index < 0 ? list : list.getChild (row.index);
        node.setProperty (row.property, row.stored, nullptr);

        ProjectCheck::bringIntoRange (root);
        // The comparison is made on the var itself.
        EXPECT_TRUE (node[row.property] == row.loaded) << node[row.property].toString();
    }
}
