// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// A layer of a component's painting kept as an image on the screen's pixel grid. Drawing it is a
// copy of pixels, where painting its paths means building and filling their coverage again: the
// parts of a cell or knob that stay while a ring or meter beside them moves 25 or 33 times a
// second. The image is painted again when its key (what it shows) changes, when the component's
// size, the pixel scale or the component's position within a pixel changes, and after
// invalidate(). Message thread only.
class CachedLayer
{
public:
    // Draws the layer at the component's origin; paintLayer paints it in the component's
    // coordinates when the image must be made again.
    void draw (juce::Graphics& g, const juce::Component& owner, std::uint64_t key,
               const std::function<void (juce::Graphics&)>& paintLayer);

    void invalidate() noexcept { image = {}; }

    // How many times the image was painted; for the tests of what invalidates it.
    int getPaintCount() const noexcept { return paintCount; }

private:
    juce::Image image;
    std::uint64_t shownKey = 0;
    float shownScale = 0.0f;
    juce::Point<float> shownOffset;
    juce::Point<int> shownSize;
    int paintCount = 0;
};

// A component's whole painting (children included) from a CachedLayer: the framework's own
// image cache blurs it by resampling wherever the scaled window puts the component between
// pixels. The framework invalidates it whenever the component or a child repaints.
class CachedComponentLayer : public juce::CachedComponentImage
{
public:
    explicit CachedComponentLayer (juce::Component& owner) : owner (owner) {}

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override;

    int getPaintCount() const noexcept { return layer.getPaintCount(); }

private:
    juce::Component& owner;
    CachedLayer layer;
};
