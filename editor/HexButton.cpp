// SPDX-License-Identifier: GPL-3.0-or-later
#include "HexButton.h"

#include "HexGeometry.h"
#include "model/Constants.h"

#include <map>

namespace
{
// The room the framework's shape button keeps free for its drop shadow.
constexpr int shadowMarginPixels = 2;

// The framework's shape-button shadow: black at half alpha, blurred 3 pixels, not offset.
const juce::DropShadow cellShadow { juce::Colours::black.withAlpha (0.5f), 3, {} };

// The shadow image of a cell of each size, made once.
class ShadowCache : private juce::DeletedAtShutdown
{
public:
    ~ShadowCache() override { clearSingletonInstance(); }

    const juce::Image& forHexagon (const juce::Path& painted, int width, int height)
    {
        const auto key = std::make_pair (width, height);
        auto it = images.find (key);
        if (it == images.end())
        {
            juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
            juce::Graphics g (image);
            cellShadow.drawForPath (g, painted);
            it = images.emplace (key, image).first;
        }
        return it->second;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ShadowCache)

private:
    std::map<std::pair<int, int>, juce::Image> images;
};

JUCE_IMPLEMENT_SINGLETON (ShadowCache)

} // namespace

HexButton::HexButton()
    : juce::ShapeButton ({}, colourPalette::transparent, colourPalette::transparent, colourPalette::transparent)
{
    setInterceptsMouseClicks (true, true);
    // The room the framework's shadow would take.
    setBorderSize (juce::BorderSize<int> (shadowMarginPixels));
}

void HexButton::resized()
{
    hexagonPath = HexGeometry::hexagonIn (getLocalBounds());
    setShape (hexagonPath, false, true, false);
    drawnHexagon = HexGeometry::paintedCellHexagon (getLocalBounds());
}

void HexButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The shadow lies outside the hexagon, whose fill covers the rest of it: a repaint inside
    // the hexagon (a ring's turn) needs none.
    const auto clip = g.getClipBounds().toFloat();
    const bool insideHexagon = drawnHexagon.contains (clip.getTopLeft()) && drawnHexagon.contains (clip.getTopRight())
                               && drawnHexagon.contains (clip.getBottomLeft()) && drawnHexagon.contains (clip.getBottomRight());
    if (! insideHexagon)
        g.drawImageAt (ShadowCache::getInstance()->forHexagon (drawnHexagon, getWidth(), getHeight()), 0, 0);
    juce::ShapeButton::paintButton (g, highlighted, down);
}

bool HexButton::hitTest (int x, int y)
{
    // The pixel at (x, y) covers (x, y) to (x + 1, y + 1): test its centre.
    return drawnHexagon.contains ((float) x + 0.5f, (float) y + 0.5f, 1.0f);
}
