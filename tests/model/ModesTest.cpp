// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/AtomicWrapper.h"
#include "model/ModelIds.h"
#include "model/Modes.h"

#include <gtest/gtest.h>

// The tree keeps the int a file or a caller wrote, named or not; the typed views read it and
// write it back as the same int.
TEST (Modes, TypedViewsKeepTheTreesInts)
{
    for (const int stored : { 0, 1, 7, -3 })
    {
        juce::ValueTree track (ModelIds::TRACK);
        juce::ValueTree keyboard (ModelIds::KEYBOARD);
        track.setProperty (ModelIds::mode, stored, nullptr);
        keyboard.setProperty (ModelIds::mode, stored, nullptr);

        juce::CachedValue<AtomicWrapper<TrackMode>> trackMode (track, ModelIds::mode, nullptr);
        juce::CachedValue<KeyboardMode> keyboardMode (keyboard, ModelIds::mode, nullptr);
        EXPECT_EQ ((int) static_cast<TrackMode> (trackMode.get()), stored);
        EXPECT_EQ ((int) keyboardMode.get(), stored);
        EXPECT_EQ (trackMode.get() == TrackMode::exclusiveClips, stored == 0);
        EXPECT_EQ (keyboardMode.get() == KeyboardMode::drumBlock, stored == 1);

        trackMode.resetToDefault();
        keyboardMode.resetToDefault();
        trackMode = AtomicWrapper<TrackMode> (static_cast<TrackMode> (stored));
        keyboardMode = static_cast<KeyboardMode> (stored);
        EXPECT_EQ (track[ModelIds::mode], juce::var (stored));
        EXPECT_EQ (keyboard[ModelIds::mode], juce::var (stored));
        EXPECT_TRUE (track[ModelIds::mode].isInt());
    }
}
