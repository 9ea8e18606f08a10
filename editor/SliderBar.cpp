// SPDX-License-Identifier: GPL-3.0-or-later
#include "SliderBar.h"

#include "Icons.h"
#include "SettingsTab.h"
#include "model/Constants.h"
#include "model/ModelIds.h"

namespace
{
// Captions of the slider's six zones, left to right; the constructor and resized index this by
// zone up to numZones, so it needs at least numZones entries.
const char* const zoneRates[] = { "1/4", "1/6", "1/8", "1/12", "1/16", "1/24" };
// Pixels: the picture's greatest height, each caption's height, the title's centre below the
// picture's top, and the gap between neighbouring zones.
constexpr int pictureHeight = 25, captionHeight = 25, titleCentreY = 10, zoneGap = 2;
} // namespace

SliderBar::SliderBar (juce::ValueTree root)
    : tree (std::move (root)), keyboard (tree.getChildWithName (ModelIds::KEYBOARD)), picture (Icons::create (Icon::sliderBarIcon, colourPalette::darkGrey))
{
    // One listener on the root also hears the KEYBOARD child's properties, since a tree's listener
    // is told of changes anywhere beneath it.
    tree.addListener (this);
    addAndMakeVisible (*picture);

    const auto setUp = [this] (juce::Label& label, const juce::String& text, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setColour (juce::Label::textColourId, colourPalette::offWhite);
        // Labels start hidden; showControllerPage decides which of them are seen.
        addChildComponent (label);
    };
    setUp (titleLabel, "Arpeggiator Rate", juce::Justification::centredTop);
    // This may be empty when the current mode has no name; a later change to an unnamed mode keeps
    // the last shown name instead.
    setUp (patternLabel, SettingsTab::arpModeName ((int) keyboard[ModelIds::arpMode]), juce::Justification::centredBottom);
    for (int k = 0; k < numZones; ++k)
        setUp (zoneLabels[(size_t) k], zoneRates[k], juce::Justification::centred);
    // Shows the controller's page as it is now, not only after its next change.
    showControllerPage (juce::VariantConverter<Page>::fromVar (tree[ModelIds::menuFromRemote]));
}

SliderBar::~SliderBar() { tree.removeListener (this); }

void SliderBar::showControllerPage (Page page)
{
    titleLabel.setText (page == Page::settings ? "Arpeggiator Pattern" : "Arpeggiator Rate", juce::dontSendNotification);
    titleLabel.setVisible (page == Page::keyboard || page == Page::settings);
    patternLabel.setVisible (page == Page::settings);
    for (auto& zone : zoneLabels)
        zone.setVisible (page == Page::keyboard);
}

void SliderBar::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node == tree && property == ModelIds::menuFromRemote)
    {
        showControllerPage (juce::VariantConverter<Page>::fromVar (tree[ModelIds::menuFromRemote]));
    }
    else if (node == keyboard && property == ModelIds::arpMode)
    {
        const auto name = SettingsTab::arpModeName ((int) keyboard[ModelIds::arpMode]);
        if (name.isNotEmpty())
            patternLabel.setText (name, juce::dontSendNotification);
    }
}

void SliderBar::resized()
{
    const int w = getWidth(), h = getHeight();
    // The picture is at most 25 high and sits at the bottom: with h 40 it takes y 15 to 40, and
    // with h 20 it takes the whole height.
    const int a = juce::jmin (h, pictureHeight);
    const juce::Rectangle<int> area (0, h - a, w, a);
    if (! area.isEmpty())
        picture->setTransformToFit (area.toFloat(), juce::RectanglePlacement::stretchToFit);

    const int width = (int) hexWidth;
    titleLabel.setSize (width, captionHeight);
    titleLabel.setCentrePosition (w / 2, picture->getY() + titleCentreY);
    // The middle of the picture's area: h 40 and a 25 give 15 + 12 = 27.
    const int zoneY = h - a + a / 2;
    patternLabel.setSize (width, captionHeight);
    patternLabel.setCentrePosition (w / 2, zoneY);

    // Zone width: six zones and five gaps of 2 share hexWidth, so a hexWidth of 70 would give (70
    // - 10) / 6 = 10.
    const double z = (hexWidth - zoneGap * (numZones - 1)) / numZones;
    for (int k = 0; k < numZones; ++k)
    {
        auto& label = zoneLabels[(size_t) k];
        label.setSize ((int) z, captionHeight);
        // Zone k's centre lies half a zone plus k whole zones and k gaps from the picture's left:
        // with z 10, zone 0 is at x + 5 and zone 1 at x + 17.
        label.setCentrePosition ((int) (picture->getX() + z * (2 * k + 1) / 2 + zoneGap * k), zoneY);
    }
}
