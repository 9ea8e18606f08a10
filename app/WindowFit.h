// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where the editor's fixed logical size goes in the main window, and how large the first window
// is: the editor scaled to fit both the width and the height it is given, never cut off.
namespace WindowFit
{
// The scale and offset that fit the editor's logical bounds into a content area of this size,
// centred in it: the spare width or height falls equally to both sides.
juce::AffineTransform editorTransform (int contentWidth, int contentHeight);

// The largest content at the editor's aspect ratio whose window, with this frame around it,
// fits the area.
juce::Point<int> contentSizeWithin (juce::Rectangle<int> area, juce::BorderSize<int> frame);

// What a window manager's frame is taken to add around the content before the window is shown
// (the window system reports it, if at all, only afterwards): a title bar above.
juce::BorderSize<int> assumedFrame();
} // namespace WindowFit
