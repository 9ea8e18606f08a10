// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFit.h"

#include "model/Constants.h"

namespace WindowFit
{
juce::AffineTransform editorTransform (int contentWidth, int contentHeight)
{
    // Negative sizes count as zero, which gives a scale of zero.
    const float w = (float) juce::jmax (0, contentWidth), h = (float) juce::jmax (0, contentHeight);
    const float logicalWidth = (float) (int) editorWidth, logicalHeight = (float) editorHeight;
    // The smaller ratio lets the whole editor fit. The spare room on the other axis is split
    // evenly: content twice the logical width at equal height gives a scale of 1 and a left offset
    // of half the logical width.
    const float scale = juce::jmin (w / logicalWidth, h / logicalHeight);
    return juce::AffineTransform::scale (scale).translated ((w - logicalWidth * scale) * 0.5f, (h - logicalHeight * scale) * 0.5f);
}

juce::Point<int> contentSizeWithin (juce::Rectangle<int> area, juce::BorderSize<int> frame)
{
    // The side that limits is taken whole, the other follows the aspect ratio.
    const auto room = frame.subtractedFrom (area);
    const int w = juce::jmax (0, room.getWidth()), h = juce::jmax (0, room.getHeight());
    // Cross-multiplied ratios: true when the room is narrower than the editor's shape, so the
    // width limits. Sizes truncate toward zero.
    if (w * (double) editorHeight < h * editorWidth)
        return { w, (int) (w * (double) editorHeight / editorWidth) };
    return { (int) (h * editorWidth / editorHeight), h };
}

// A title bar of 40 pixels on top and nothing on the other sides.
juce::BorderSize<int> assumedFrame() { return { 40, 0, 0, 0 }; }

juce::Point<int> centredFrameOrigin (juce::Rectangle<int> area, juce::Point<int> frameSize)
{
    // For example, a width of 1920 and a frame width of 1000 give an x of 460. A frame larger than
    // the area is clamped to the area's origin.
    return { area.getX() + juce::jmax (0, (area.getWidth() - frameSize.x) / 2),
             area.getY() + juce::jmax (0, (area.getHeight() - frameSize.y) / 2) };
}

std::optional<juce::Point<int>> positionForFrameAt (juce::Point<int> wanted, std::optional<Ask> last, juce::Point<int> landed,
                                                    juce::Point<int> contentInFrame, juce::BorderSize<int> knownNow)
{
    juce::Point<int> managersOffset;
    if (last)
    {
        const juce::Point<int> sentThen (last->position.x - last->knownFrame.getLeft(), last->position.y - last->knownFrame.getTop());
        // For example, an ask at y 140 with a known top of 40 sent 100. Landing at 60 gives an
        // offset of -40, which passes when the content sits 40 down in its frame.
        managersOffset = landed - sentThen;
        const auto between = [] (int v, int low, int high) { return low <= v && v <= high; };
        if (! between (managersOffset.x, -contentInFrame.x, 0) || ! between (managersOffset.y, -contentInFrame.y, 0))
            return {};
    }
    const auto toSend = wanted - managersOffset;
    // With no earlier ask the offset is zero, and the result is the wanted point plus the frame
    // known now.
    return juce::Point<int> { toSend.x + knownNow.getLeft(), toSend.y + knownNow.getTop() };
}
} // namespace WindowFit
