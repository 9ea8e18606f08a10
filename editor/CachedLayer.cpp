// SPDX-License-Identifier: GPL-3.0-or-later
#include "CachedLayer.h"

#include <cmath>

namespace
{
// Where the component's origin falls within a screen pixel, when its top-level component is
// painted at the given pixel scale (as its window does).
juce::Point<float> offsetWithinPixel (const juce::Component& owner, float pixelScale)
{
    const auto* top = owner.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&owner, juce::Point<float>());
    const auto unit = top->getLocalPoint (&owner, juce::Point<float> (1.0f, 0.0f)) - origin;
    const float ownScale = unit.getDistanceFromOrigin();
    if (! (ownScale > 0.0f))
        return {};
    const auto device = origin * (pixelScale / ownScale);
    return { device.x - std::floor (device.x), device.y - std::floor (device.y) };
}
} // namespace

void CachedLayer::draw (juce::Graphics& g, const juce::Component& owner, std::uint64_t key,
                        const std::function<void (juce::Graphics&)>& paintLayer)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto offset = offsetWithinPixel (owner, scale);
    const juce::Point<int> size (owner.getWidth(), owner.getHeight());
    if (size.x <= 0 || size.y <= 0 || ! (scale > 0.0f))
        return;

    if (image.isNull() || key != shownKey || scale != shownScale || offset != shownOffset || size != shownSize)
    {
        image = juce::Image (juce::Image::ARGB, (int) std::ceil ((float) size.x * scale + offset.x) + 1,
                             (int) std::ceil ((float) size.y * scale + offset.y) + 1, true);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (scale).translated (offset));
        paintLayer (ig);
        shownKey = key;
        shownScale = scale;
        shownOffset = offset;
        shownSize = size;
        ++paintCount;
    }

    // The image's pixels are the screen's: the copy lands on whole pixels, and where the offset
    // was not the screen's (a component painted on its own into an image), the nearest ones.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::translation (-offset).scaled (1.0f / scale));
}

void CachedComponentLayer::paint (juce::Graphics& g)
{
    layer.draw (g, owner, 0, [this] (juce::Graphics& ig) { owner.paintEntireComponent (ig, true); });
}

bool CachedComponentLayer::invalidateAll()
{
    layer.invalidate();
    return true;
}

bool CachedComponentLayer::invalidate (const juce::Rectangle<int>&)
{
    layer.invalidate();
    return true;
}

void CachedComponentLayer::releaseResources() { layer.invalidate(); }
