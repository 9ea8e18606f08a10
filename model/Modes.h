// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// TRACK mode: whether a track's clips take turns or play side by side (the drum plugin's).
enum class TrackMode
{
    exclusiveClips = 0,
    independentClips = 1
};

// KEYBOARD mode: the pads play the note layout or the drum block.
enum class KeyboardMode
{
    noteLayout = 0,
    drumBlock = 1
};

// The tree stores modes as ints. A value outside the named ones is kept as it stands and
// matches none of them, so a file or a caller that writes one changes nothing it did not before.
template <typename Mode>
struct ModeVariantConverter
{
    static Mode fromVar (const juce::var& v) { return static_cast<Mode> (static_cast<int> (v)); }
    static juce::var toVar (Mode m) { return static_cast<int> (m); }
};

namespace juce
{
template <>
struct VariantConverter<TrackMode> : ModeVariantConverter<TrackMode>
{
};

template <>
struct VariantConverter<KeyboardMode> : ModeVariantConverter<KeyboardMode>
{
};
} // namespace juce
