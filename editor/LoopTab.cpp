// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopTab.h"

#include "ColourRules.h"
#include "PageWires.h"
#include "model/Constants.h"
#include "model/ModelIds.h"
#include "surface/KeyboardKnobList.h"

namespace
{
constexpr int changeSoundY = 400; // the middle of grid row 6
// Number of knobs in a track's macro row.
constexpr int macroKnobs = 4;

// A track offers macros while it hosts the macro plugin with a preset chosen, armed or not.
bool offersMacros (const juce::ValueTree& track)
{
    return track[ModelIds::pluginName].toString() == KeyboardKnobList::macroPluginName
           && track[ModelIds::presetName].toString().isNotEmpty();
}
// The macro row is at most this wide: one PageWires column per knob.
constexpr int macroRowWidth = macroKnobs * PageWires::columnWidth;
// Under the grid the macro wire runs this far inside its edges.
constexpr int underGridInset = 45;
} // namespace

LoopTab::TrackControls::TrackControls (juce::ValueTree t, juce::UndoManager& um, MeterRepaintTicker& meterTicker)
    : track (std::move (t)), gain (track, um, meterTicker), pan (track, um), macros (track, um)
{
}

LoopTab::TrackControlList::TrackControlList (LoopTab& t, juce::ValueTree list)
    : ValueTreeObjectList<TrackControls> (std::move (list)), tab (t)
{
    rebuildObjects();
}

bool LoopTab::TrackControlList::isSuitableType (const juce::ValueTree& node) const { return node.hasType (ModelIds::TRACK); }

std::unique_ptr<LoopTab::TrackControls> LoopTab::TrackControlList::createObject (const juce::ValueTree& node)
{
    auto c = std::make_unique<TrackControls> (node, tab.undoManager, tab.meters);
    // The controls become children of the tab, not of the list, so the tab lays them out and
    // paints their wires.
    for (auto* control : std::initializer_list<juce::Component*> { &c->gain, &c->pan, &c->macros })
        tab.addAndMakeVisible (*control);
    return c;
}

void LoopTab::TrackControlList::objectRemoved (std::unique_ptr<TrackControls>& c, int)
{
    // They are taken off the tab before being destroyed; then the tab is told its rows changed.
    for (auto* control : std::initializer_list<juce::Component*> { &c->gain, &c->pan, &c->macros })
        tab.removeChildComponent (control);
    c.reset();
    tab.rowsChanged();
}

LoopTab::LoopTab (juce::ValueTree r, juce::UndoManager& um, MeterRepaintTicker& meterTicker, RingTicker& rings)
    : RowControlsTab (r),
      trackList (r.getChildWithName (ModelIds::TRACK_LIST)),
      undoManager (um),
      meters (meterTicker),
      loopMatrix (trackList, undoManager, rings),
      trackSoundMatrix (r.getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST), undoManager),
      changeSound (*this, pageWatch, Page::loop, Page::trackSound, Icon::soundIconFilled, Icon::soundIconRing, colourPalette::blue, "Change Sound"),
      controls (*this, trackList)
{
    trackList.addListener (this);
    addAndMakeVisible (loopMatrix);
    addChildComponent (trackSoundMatrix);
    // Raised so the button stays above the loop matrix.
    changeSound.getButton().toFront (false);
    finishBuilding();
}

LoopTab::~LoopTab() { trackList.removeListener (this); }

void LoopTab::update()
{
    // The sound page replaces the loop grid with the sound matrix and hides every row control.
    const bool sound = pageWatch.shown() == Page::trackSound;
    // While the controller leads, the row controls stay visible but disabled.
    const bool controllerLeads = pageWatch.controllerLeads();
    loopMatrix.setVisible (! sound);
    trackSoundMatrix.setVisible (sound);

    bool anyArmed = false;
    for (auto& c : controls.getObjects())
    {
        anyArmed = anyArmed || (bool) c->track[ModelIds::arm];
        c->gain.setVisible (! sound);
        c->pan.setVisible (! sound);
        // The macros show only for a track that offersMacros accepts, and never on the sound page.
        c->macros.setVisible (! sound && offersMacros (c->track));
        for (auto* control : std::initializer_list<juce::Component*> { &c->gain, &c->pan, &c->macros })
            control->setEnabled (! controllerLeads);
    }
    changeSound.update (anyArmed);
}

void LoopTab::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener on TRACK_LIST also hears nested trees; only these three TRACK properties change
    // visibility or wire colours.
    if (! (tree.hasType (ModelIds::TRACK) && (property == ModelIds::arm || property == ModelIds::pluginName || property == ModelIds::presetName)))
        return;
    update();
    // The wires in paint take their colours from the arm state, so they must be redrawn.
    repaint();
}

void LoopTab::resized()
{
    centreMatrix (loopMatrix);
    centreMatrix (trackSoundMatrix);
    const auto columns = leftColumns();
    changeSound.place (columns.switchCentreX, changeSoundY, columns.switchWidth);
    const auto right = getRightArea();
    int j = 0;
    for (auto& c : controls.getObjects())
    {
        placeRowControls (j, c->gain, c->pan);
        // Row j's macros start at the right area's left edge, at y rowStep * j, and are capped at
        // four columns wide.
        c->macros.setBounds (right.getX(), HexGeometry::rowStep * j++, juce::jmin (right.getWidth(), macroRowWidth), HexGeometry::cellBoxHeight);
    }
}

void LoopTab::paint (juce::Graphics& g)
{
    // The sound page draws no wires.
    if (pageWatch.shown() == Page::trackSound)
        return;
    const int L = getLeftArea().getWidth();
    const int R = getRightArea().getX();
    int j = 0;
    for (auto& c : controls.getObjects())
    {
        const auto armColour = trackAccent ((bool) c->track[ModelIds::arm]);
        const float y = PageWires::rowMiddle (j);

        // The wire is in the arm colour, or its disabled form while the controller leads.
        g.setColour (c->gain.isEnabled() ? armColour : ColourRules::disabled (armColour));
        drawRowWires (g, j, c->gain, c->pan);

        if (c->macros.isVisible())
        {
            g.setColour (c->macros.isEnabled() ? armColour : ColourRules::disabled (armColour));
            // The macro wire first runs under the grid, 45 px inside each of its edges.
            PageWires::draw (g, L + underGridInset, R - underGridInset, y);
            // It then chains from the right edge to the first knob's left side, and from each
            // knob's right side to the next knob.
            int from = PageWires::fromRightEdge (R, j);
            for (int k = 0; k < macroKnobs; ++k)
            {
                // The macros component sits at x = R, so adding R gives the knob's x in the tab's
                // coordinates; only x is used.
                const auto knob = c->macros.getKnob (k).getBounds().translated (R, 0);
                PageWires::draw (g, from, knob.getX(), y);
                from = knob.getRight();
            }
        }
        ++j;
    }
}
