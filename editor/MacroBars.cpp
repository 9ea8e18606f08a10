// SPDX-License-Identifier: GPL-3.0-or-later
#include "MacroBars.h"

#include "TrackSliders.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"

namespace
{
// The radius and stroke width of each of the four grey arcs that MacroBar::paint draws behind the
// knob columns.
constexpr float backgroundArcRadius = 23.5f, backgroundArcThickness = 3.0f;
// How far below a knob's bottom edge placeLabelUnder centres its caption; the keyboard row also
// uses it as its labelOffset.
constexpr int labelGap = 10;
// showsMacros compares a track's pluginName against this with an exact, case-sensitive string
// match.
const juce::String macroPluginName ("Surge XT");

// Callers give a knob's centre, not its corner; every knob takes the same square knobSize.
void placeBarKnob (juce::Component& knob, juce::Point<int> centre)
{
    knob.setSize (MacroBar::knobSize, MacroBar::knobSize);
    knob.setCentrePosition (centre);
}

// Reads the knob's bounds, so the knob must be placed first; the caption is centred on the knob
// horizontally and labelGap below its bottom edge.
void placeLabelUnder (juce::Label& label, const juce::Component& knob, int width = MacroBar::labelWidth)
{
    label.setSize (width, MacroBar::labelHeight);
    label.setCentrePosition (knob.getBounds().getCentreX(), knob.getBottom() + labelGap);
}

void setUpLabel (juce::Label& label, const juce::String& text, juce::Colour colour,
                 juce::Justification justification = juce::Justification::centredTop)
{
    // dontSendNotification, so setting up a caption fires no Label listeners.
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, colour);
}

// Returns the same knob so that it can be configured inline as the argument of a SliderBinding in
// a member initialiser.
template <typename Knob>
Knob& ranged (Knob& knob, double low, double high)
{
    knob.setRange (low, high, 1.0);
    return knob;
}

// Bindings made from these round to whole numbers; only the scale binding passes true for
// eachChangeIsAStep.
SliderBinding::Options wholeNumberOptions (bool eachChangeIsAStep = false)
{
    SliderBinding::Options options;
    options.wholeNumber = true;
    options.eachChangeIsAStep = eachChangeIsAStep;
    return options;
}

// A knob that shows a name for each value and takes no typing.
RoundSlider& named (RoundSlider& knob, const juce::StringArray& names)
{
    // Step 1 from 0 to the last index, so each value picks exactly one name; the lambda below
    // captures the names by value and keeps its own copy.
    ranged (knob, 0.0, names.size() - 1);
    knob.textFromValueFunction = [names] (double v)
    {
        const int i = (int) v;
        // A value outside the list shows an empty text rather than reading past the array.
        return juce::isPositiveAndBelow (i, names.size()) ? names[i] : juce::String();
    };
    knob.setTextBoxIsEditable (false);
    return knob;
}
} // namespace

juce::Rectangle<int> MacroBar::getMacroArea() const
{
    // Centres a 360 × 110 rectangle in the bar; for example, a 500 × 150 bar gives (70, 20, 360,
    // 110).
    return { getWidth() / 2 - areaWidth / 2, getHeight() / 2 - areaHeight / 2, areaWidth, areaHeight };
}

void MacroBar::paint (juce::Graphics& g)
{
    const auto area = getMacroArea();
    g.setColour (colourPalette::darkGrey);
    // One arc per column, centred at area.x + 90k + 45, that is area.x + 45, 135, 225 and 315, at
    // the bar's vertical middle.
    for (int k = 0; k < 4; ++k)
    {
        juce::Path arc;
        arc.addCentredArc ((float) (area.getX() + column * k + column / 2), (float) (getHeight() / 2), backgroundArcRadius, backgroundArcRadius, 0.0f,
                           KnobAngles::limitedStart, KnobAngles::limitedEnd, true);
        g.strokePath (arc, juce::PathStrokeType (backgroundArcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// ---------------------------------------------------------------------------------------------

TrackMacroKnobs::TrackMacroKnobs (juce::ValueTree t, juce::UndoManager& um, std::function<std::unique_ptr<RoundSlider>()> makeKnob,
                                  int offset)
    : track (std::move (t)), macroList (track.getChildWithName (ModelIds::MACRO_LIST)), labelOffset (offset)
{
    // A listener on the track also hears property changes on its descendants, which is how a
    // renamed MACRO under macroList reaches valueTreePropertyChanged.
    track.addListener (this);
    for (int i = 0; i < ModelDefaults::numMacros; ++i)
    {
        // Every slot gets a knob, even those without a MACRO, because setAccent and getKnob
        // dereference all four; only the binding stays null for those.
        auto& knob = *(knobs[(size_t) i] = makeKnob());
        knob.setTextValueSuffix ("%");
        ranged (knob, 0.0, 100.0);
        auto& label = labels[(size_t) i];
        setUpLabel (label, {}, colourPalette::blue);
        // getChild past the end returns an invalid tree whose hasType is false, so a missing or
        // short MACRO_LIST skips the remaining slots.
        const auto macro = macroList.getChild (i);
        // A short list from a file: no MACRO, no knob.
        if (! macro.hasType (ModelIds::MACRO))
            continue;
        bindings[(size_t) i] = std::make_unique<SliderBinding> (knob, macro, ModelIds::value, um, SliderBinding::Options {});
        label.setText (macro[ModelIds::name].toString(), juce::dontSendNotification);
        // Only bound knobs are added as children, so an unbound knob and its label are never
        // shown.
        addAndMakeVisible (knob);
        addAndMakeVisible (label);
    }
}

TrackMacroKnobs::~TrackMacroKnobs()
{
    // Stops listening before the bindings go, so no name change reaches a half-destroyed object.
    track.removeListener (this);
    for (auto& b : bindings)
        b.reset();
}

void TrackMacroKnobs::setAccent (juce::Colour c)
{
    // Colours all four slots, bound or not, so a knob keeps the right accent however the list
    // changes.
    for (int i = 0; i < ModelDefaults::numMacros; ++i)
    {
        knobs[(size_t) i]->setAccentColour (c);
        labels[(size_t) i].setColour (juce::Label::textColourId, c);
    }
}

void TrackMacroKnobs::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Because the listener sits on the whole track, this filters out everything except a name
    // change on a direct child of macroList.
    if (property != ModelIds::name || node.getParent() != macroList)
        return;
    // indexOf gives -1 for an unknown child; the check also ignores a fifth or later MACRO, which
    // has no label.
    const int i = macroList.indexOf (node);
    if (juce::isPositiveAndBelow (i, ModelDefaults::numMacros))
        labels[(size_t) i].setText (node[ModelIds::name].toString(), juce::dontSendNotification);
}

void TrackMacroKnobs::resized()
{
    const int w = getWidth(), h = getHeight();
    int start = 0;
    for (int k = 0; k < ModelDefaults::numMacros; ++k)
    {
        // Columns are 90 px wide from the left and clipped at the right edge; for w = 300 the
        // widths are 90, 90, 90, 30 and the centres 45, 135, 225, 285.
        const int width = juce::jmin (juce::jmax (0, w - start), MacroBar::column);
        auto& knob = *knobs[(size_t) k];
        placeBarKnob (knob, { start + width / 2, h / 2 });
        auto& label = labels[(size_t) k];
        label.setSize (width, MacroBar::labelHeight);
        // Uses the subclass's labelOffset, not placeLabelUnder: 10 puts the keyboard row's
        // captions below the knobs, while -7 centres the loops page's captions 7 px above the
        // knobs' bottom.
        label.setCentrePosition (knob.getBounds().getCentreX(), knob.getBottom() + labelOffset);
        start += width;
    }
}

TrackMacroBar::TrackMacroBar (juce::ValueTree t, juce::UndoManager& um)
    : TrackMacroKnobs (std::move (t), um, [] { return std::make_unique<RoundSlider> (colourPalette::blue, true); }, labelGap)
{
}

TrackMacroSliders::TrackMacroSliders (juce::ValueTree t, juce::UndoManager& um)
    : TrackMacroKnobs (std::move (t), um, [] { return std::make_unique<RoundSlider> (colourPalette::blue, knobInset); }, -7)
{
    // These captions overlap the knobs, so they must let clicks through or the knobs could not be
    // dragged there.
    for (int i = 0; i < ModelDefaults::numMacros; ++i)
        getLabel (i).setInterceptsMouseClicks (false, false);
    // Sets the first accent from the arm flag; later arm changes arrive through
    // valueTreePropertyChanged.
    setAccent (trackAccent ((bool) track[ModelIds::arm]));
}

void TrackMacroSliders::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Only arm on the track itself re-colours; every other change falls through to the base
    // class's name handling.
    if (node == track && property == ModelIds::arm)
        setAccent (trackAccent ((bool) track[ModelIds::arm]));
    else
        TrackMacroKnobs::valueTreePropertyChanged (node, property);
}

// ---------------------------------------------------------------------------------------------

class KeyboardMacroBar::Rows : public ValueTreeObjectList<TrackMacroBar>
{
public:
    // Builds the rows in the body, after bar is bound, because createObject uses bar.
    Rows (KeyboardMacroBar& b, juce::ValueTree trackList) : ValueTreeObjectList (std::move (trackList)), bar (b) { rebuildObjects(); }
    ~Rows() override { freeObjects(); }

private:
    bool isSuitableType (const juce::ValueTree& node) const override { return node.hasType (ModelIds::TRACK); }
    std::unique_ptr<TrackMacroBar> createObject (const juce::ValueTree& node) override
    {
        auto row = std::make_unique<TrackMacroBar> (node, bar.undoManager);
        // Added hidden; objectAdded then decides visibility through updateMacroBarVisibility.
        bar.addChildComponent (*row);
        row->setBounds (bar.getMacroArea());
        return row;
    }
    juce::ValueTree nodeOf (const TrackMacroBar& row) const override { return row.getNode(); }
    // Any added, removed or reordered row re-evaluates every row, not just the one that changed.
    void objectAdded (TrackMacroBar&) override { bar.updateMacroBarVisibility(); }
    void objectRemoved (std::unique_ptr<TrackMacroBar>&, int) override { bar.updateMacroBarVisibility(); }
    void objectOrderChanged() override { bar.updateMacroBarVisibility(); }

    KeyboardMacroBar& bar;
};

KeyboardMacroBar::KeyboardMacroBar (juce::ValueTree trackList, juce::UndoManager& um) : tree (std::move (trackList)), undoManager (um)
{
    // While Rows is being built, objectAdded already calls updateMacroBarVisibility, but rows is
    // still null then, hence the early return there.
    rows = std::make_unique<Rows> (*this, tree);
    tree.addListener (this);
    // The first real visibility pass, run once all rows exist.
    updateMacroBarVisibility();
}

KeyboardMacroBar::~KeyboardMacroBar()
{
    // Stops listening before the rows are freed, so no property change reaches a freed row.
    tree.removeListener (this);
    rows.reset();
}

int KeyboardMacroBar::getNumRows() const { return rows != nullptr ? rows->size() : 0; }

TrackMacroBar* KeyboardMacroBar::getRow (int track) const { return rows != nullptr ? (*rows)[track] : nullptr; }

bool KeyboardMacroBar::showsMacros (const juce::ValueTree& track)
{
    // All three must hold: the track is armed, its plugin name matches exactly, and a preset name
    // is set.
    return (bool) track[ModelIds::arm] && track[ModelIds::pluginName].toString() == macroPluginName
           && track[ModelIds::presetName].toString().isNotEmpty();
}

void KeyboardMacroBar::updateMacroBarVisibility()
{
    if (rows == nullptr)
        return; // still being built
    for (auto& row : rows->getObjects())
        row->setVisible (showsMacros (row->getNode()));
}

void KeyboardMacroBar::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The track-list listener hears every change below it; only these three properties of a direct
    // TRACK child can change what showsMacros returns.
    if (node.getParent() == tree && node.hasType (ModelIds::TRACK)
        && (property == ModelIds::arm || property == ModelIds::pluginName || property == ModelIds::presetName))
        updateMacroBarVisibility();
}

void KeyboardMacroBar::resized()
{
    // No null check, unlike getNumRows: the constructor always creates rows.
    for (auto& row : rows->getObjects())
        row->setBounds (getMacroArea());
}

// ---------------------------------------------------------------------------------------------

juce::Colour SettingsMacroBar::rootColour (int r) { return rootColours[(size_t) juce::jlimit (0, (int) rootColours.size() - 1, r)]; }

juce::Colour SettingsMacroBar::scaleColour (int s)
{
    // Scales come in families of seven; for example, s = 15 gives family 2, and s = -3 truncates
    // to 0, so negatives take the first family.
    return scaleFamilyColours[(size_t) juce::jlimit (0, (int) scaleFamilyColours.size() - 1, s / 7)];
}

// Members are built in header order (tree, sliders, labels, then the three bindings), so each
// binding wraps a slider that already exists and has its range set.
SettingsMacroBar::SettingsMacroBar (juce::ValueTree keyboard, juce::UndoManager& um)
    : tree (std::move (keyboard)),
      tempoSlider (tree.getRoot().getChildWithName (ModelIds::PLAYHEAD), um),
      rootSlider (rootColours[0], false),
      scaleSlider (scaleFamilyColours[0], false),
      luminositySlider (colourPalette::offWhite, true),
      root (named (rootSlider, noteNames), tree, ModelIds::root, um,
            [] {
                auto options = wholeNumberOptions();
                // Turns a typed note name into its index with a case-sensitive lookup; an unknown
                // name yields nullopt.
                options.parse = [] (const juce::String& text) -> std::optional<double>
                {
                    const int i = noteNames.indexOf (text);
                    return i >= 0 ? std::optional<double> (i) : std::nullopt;
                };
                return options;
            }()),
      scale ([this]() -> RoundSlider& {
                 // Called at once, so the scale knob's range and text are in place before its
                 // binding is made.
                 ranged (scaleSlider, 0.0, scaleNames.size() - 1);
                 // The scale's place within its family of seven; the colour names the family.
                 scaleSlider.textFromValueFunction = [] (double v) { return juce::String ((int) v % 7); };
                 scaleSlider.setTextBoxIsEditable (false);
                 return scaleSlider;
             }(),
             tree, ModelIds::scale, um, wholeNumberOptions (true)),
      luminosity (ranged (luminositySlider, 5.0, 100.0), tree, ModelIds::luminosity, um, wholeNumberOptions())
{
    tree.addListener (this);
    addAndMakeVisible (tempoSlider);
    setUpLabel (tempoLabel, "Tempo", colourPalette::offWhite);
    setUpLabel (metronomeLabel, "Metronome", colourPalette::offWhite, juce::Justification::centredBottom);
    setUpLabel (rootLabel, "Root", colourPalette::offWhite);
    setUpLabel (scaleLabel, "Scale", colourPalette::offWhite);
    setUpLabel (luminosityLabel, "Luminosity", colourPalette::offWhite);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &tempoLabel, &metronomeLabel, &rootSlider, &rootLabel, &scaleSlider,
                                                                          &scaleLabel, &luminositySlider, &luminosityLabel })
        addAndMakeVisible (c);
    // Colours the root and scale knobs from the values already in the tree; later changes go
    // through valueTreePropertyChanged.
    updateColours();
}

SettingsMacroBar::~SettingsMacroBar() { tree.removeListener (this); }

void SettingsMacroBar::updateColours()
{
    // A stored root or scale out of range is clamped by rootColour and scaleColour, never indexed
    // raw.
    const auto r = rootColour ((int) tree[ModelIds::root]);
    rootSlider.setAccentColour (r);
    rootLabel.setColour (juce::Label::textColourId, r);
    const auto s = scaleColour ((int) tree[ModelIds::scale]);
    scaleSlider.setAccentColour (s);
    scaleLabel.setColour (juce::Label::textColourId, s);
}

void SettingsMacroBar::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (node == tree && (property == ModelIds::root || property == ModelIds::scale))
        updateColours();
}

void SettingsMacroBar::resized()
{
    const int cx = getWidth() / 2, cy = getHeight() / 2;
    // Knob centres at cx - 135, -45, +45 and +135 are 90 apart, matching the background arcs when
    // the macro area is centred (area.x + 45 = cx - 135).
    placeBarKnob (tempoSlider, { cx - 135, cy });
    placeLabelUnder (tempoLabel, tempoSlider);
    metronomeLabel.setSize (labelWidth, labelHeight);
    // Sits 15 px above the tempo knob's top edge; bottom justification keeps its text close to the
    // knob.
    metronomeLabel.setCentrePosition (cx - 135, tempoSlider.getY() - 15);
    placeBarKnob (rootSlider, { cx - 45, cy });
    placeLabelUnder (rootLabel, rootSlider);
    placeBarKnob (scaleSlider, { cx + 45, cy });
    placeLabelUnder (scaleLabel, scaleSlider);
    placeBarKnob (luminositySlider, { cx + 135, cy });
    placeLabelUnder (luminosityLabel, luminositySlider);
}

void SettingsMacroBar::paint (juce::Graphics& g)
{
    // The arcs are the background bar's; this bar marks the tempo knob's 12 o'clock.
    const float cx = (float) (getWidth() / 2 - 135), cy = (float) (getHeight() / 2);
    g.setColour (colourPalette::offWhite);
    // Runs from 25 to 30 px above the centre, just outside the arc, whose radius 23.5 plus half
    // its 3 px stroke reaches 25.
    g.drawLine (cx, cy - 25.0f, cx, cy - 30.0f, 3.0f);
}
