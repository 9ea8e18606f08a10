// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

#include <gtest/gtest.h>

TEST (ModelDefaults, RootHasSevenChildrenInOrder)
{
    const auto root = ModelDefaults::createRoot();
    ASSERT_EQ (root.getNumChildren(), 7);
    const juce::Identifier expected[] = { ModelIds::PLAYHEAD, ModelIds::METRONOME, ModelIds::TRACK_LIST, ModelIds::SCENE_LIST,
                                          ModelIds::SOUND_LIST, ModelIds::REMOTE, ModelIds::KEYBOARD };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (root.getChild (i).getType(), expected[i]);
}
