// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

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

// Where the top-left corner of a window manager's frame of this size goes in the area: centred,
// and never above or left of the area when the frame is the larger.
juce::Point<int> centredFrameOrigin (juce::Rectangle<int> area, juce::Point<int> frameSize);

// An ask for a window's position, and the frame the framework knew as it asked.
struct Ask
{
    juce::Point<int> position;
    juce::BorderSize<int> knownFrame;
};

// The position to give a window so that its frame lands at `wanted`. The framework takes a
// window's position for its content's and asks the window system for it less what it knows of
// the frame (nothing, until the window manager reports it); the window manager puts the frame at
// an offset of its own from what it is asked for: between the frame's corner at that position
// and the content's there. The last ask put the frame at `landed`, the content at
// `contentInFrame` within it; the framework now knows the frame as `knownNow`. Nothing if no
// window manager puts a frame there for that ask: another ask placed the window. Without a last
// ask to go by, the frame goes where it is asked to, as window managers that report their
// frame put it.
std::optional<juce::Point<int>> positionForFrameAt (juce::Point<int> wanted, std::optional<Ask> last, juce::Point<int> landed,
                                                    juce::Point<int> contentInFrame, juce::BorderSize<int> knownNow);
} // namespace WindowFit
