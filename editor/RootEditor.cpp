// SPDX-License-Identifier: GPL-3.0-or-later
#include "RootEditor.h"

#include "LookAndFeel.h"
#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/Pages.h"

namespace
{
// Sizes of the logical layout: the toolbar strip, the bottom strip for the slider bar and version
// label, how far the pages and tab bar reach up under the toolbar, and the top macro bar's height.
constexpr int toolbarHeight = 110;
constexpr int bottomStrip = 50;
constexpr int tabOverlap = 10;
constexpr int macroBarHeight = 110;
} // namespace

// Members are built in declaration order. The tickers are therefore built before the tabs and bars
// that receive them, and root before the page watch that takes it.
RootEditor::RootEditor (juce::ValueTree r, juce::UndoManager& undoManager, juce::AudioDeviceManager& deviceManager,
                        SoundList& soundList, ProjectHost& host, ChoreTimer& chores)
    : root (std::move (r)),
      pageWatch (root, [this] (PageWatch::Change) { updatePageVisibility(); }),
      meterTicker (chores),
      rings (chores),
      toolbar (root, undoManager, deviceManager, soundList, host),
      settingsTab (root, undoManager),
      soundTab (root, undoManager),
      loopTab (root, undoManager, meterTicker, rings),
      sceneTab (root, undoManager, rings),
      tabBar (root),
      keyboardMacroBar (root.getChildWithName (ModelIds::TRACK_LIST), undoManager),
      settingsMacroBar (root.getChildWithName (ModelIds::KEYBOARD), undoManager),
      loopMacroBar (root.getChildWithName (ModelIds::TRACK_LIST), undoManager, meterTicker),
      sliderBar (root)
{
    playhead = root.getChildWithName (ModelIds::PLAYHEAD);
    // The record flag is cached without the undo manager and is only read here.
    record.referTo (playhead, ModelIds::record, nullptr);
    // Any recorder's record flag counts, not only the transport's.
    root.addListener (this);

    addAndMakeVisible (toolbar);
    addAndMakeVisible (tabBar);
    // Pages are added hidden; updatePageVisibility at the end of the constructor shows the named
    // one.
    for (auto* page : pages())
        addChildComponent (*page);
    // The background is added before the bars, so the bars lie above it.
    addAndMakeVisible (macroBarBackground);
    for (auto* bar : { static_cast<juce::Component*> (&keyboardMacroBar), static_cast<juce::Component*> (&settingsMacroBar), static_cast<juce::Component*> (&loopMacroBar) })
        addChildComponent (*bar);
    addAndMakeVisible (sliderBar);

    versionLabel.setText (JUCE_APPLICATION_VERSION_STRING, juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, colourPalette::darkGrey);
    addAndMakeVisible (versionLabel);

    // The toolbar supplies the commands and is the first target to receive them.
    commandManager.registerAllCommandsForTarget (&toolbar);
    commandManager.setFirstCommandTarget (&toolbar);
    // The key mappings listen on the editor for now. parentHierarchyChanged moves them to the
    // top-level component once the editor sits in a window.
    hearKeysAt (this);

    // The editor takes the keyboard focus whenever it is shown, and back from its window
    // whenever the window itself gets it.
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // Brings visibility and enabled states in line with the model before the editor is first
    // shown.
    updatePageVisibility();
}

RootEditor::~RootEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // Detaches the key mappings from whichever component holds them.
    hearKeysAt (nullptr);
    root.removeListener (this);
}

std::array<juce::Component*, 4> RootEditor::pages() noexcept { return { &settingsTab, &soundTab, &loopTab, &sceneTab }; }

void RootEditor::updatePageVisibility()
{
    // A number that names no page shows no tab and no macro bar.
    const auto* shown = findPage (pageWatch.shown());
    // shown is the page the window shows; remote is the controller's page, whose macro bar is
    // shown.
    const auto* remote = findPage (pageWatch.remote());
    const auto showsTab = [shown] (PageTab tab) { return shown != nullptr && shown->tab == tab; };
    const auto showsBar = [remote] (PageMacroBar bar) { return remote != nullptr && remote->macroBar == bar; };
    settingsTab.setVisible (showsTab (PageTab::settings));
    soundTab.setVisible (showsTab (PageTab::sound));
    loopTab.setVisible (showsTab (PageTab::loop));
    sceneTab.setVisible (showsTab (PageTab::scene));

    keyboardMacroBar.setVisible (showsBar (PageMacroBar::keyboard));
    settingsMacroBar.setVisible (showsBar (PageMacroBar::settings));
    loopMacroBar.setVisible (showsBar (PageMacroBar::loop));

    // The tab bar is locked while recording. The macro bars and slider bar take input only while
    // the window and controller are on one page.
    tabBar.setEnabled (! record.get());
    for (auto* bar : { static_cast<juce::Component*> (&keyboardMacroBar), static_cast<juce::Component*> (&settingsMacroBar), static_cast<juce::Component*> (&loopMacroBar),
                       static_cast<juce::Component*> (&sliderBar) })
        bar->setEnabled (pageWatch.bothShowOnePage());
}

void RootEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A property named record on any tree under root passes, but the value read is the playhead's
    // cached flag.
    if (property != ModelIds::record)
        return;
    record.forceUpdateOfCachedValue();
    // Starting a recording moves to the keyboard page, while stopping leaves the page as it is.
    // The call below covers that second case, so the tab bar lock still follows the flag.
    if (record.get())
        pageWatch.show (Page::keyboard);
    updatePageVisibility();
}

void RootEditor::resized()
{
    const int w = getWidth(), h = getHeight();

    const auto font = getLookAndFeel().getLabelFont (versionLabel);
    // The label is the text width plus 20 pixels wide and 20 high. Centred at w - t/2 - 10, its
    // right and bottom edges meet the editor's. Example: t = 60 gives width 80, spanning w - 80 to
    // w.
    const int t = (int) std::ceil (font.getStringWidthFloat (versionLabel.getText()));
    versionLabel.setSize (t + 20, 20);
    // The justification is set only when it differs, so repeated layouts do not reset it.
    if (versionLabel.getJustificationType() != juce::Justification::centred)
        versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setCentrePosition (w - t / 2 - 10, h - 10);

    // The background and the three macro bars share one box at the top centre, as wide as
    // hexWidth. The slider bar has the same width and is centred in the bottom strip.
    const int barWidth = (int) hexWidth;
    for (auto* bar : { static_cast<juce::Component*> (&macroBarBackground), static_cast<juce::Component*> (&keyboardMacroBar),
                       static_cast<juce::Component*> (&settingsMacroBar), static_cast<juce::Component*> (&loopMacroBar) })
    {
        bar->setSize (barWidth, macroBarHeight);
        bar->setCentrePosition (w / 2, macroBarHeight / 2);
    }
    sliderBar.setSize (barWidth, bottomStrip);
    sliderBar.setCentrePosition (w / 2, h - bottomStrip / 2);

    // Heights are clamped so small editors never get negative sizes. At h 400: b 50, T 110, R 240.
    // At h 120: b 50, T 70, R 0.
    const int b = juce::jmin (h, bottomStrip);
    const int T = juce::jmin (h - b, toolbarHeight);
    const int R = h - b - T;
    toolbar.setBounds (0, 0, w, T);
    // The tab bar and pages start tabOverlap pixels above the toolbar's bottom. The pages fill the
    // space right of the tab bar, and left is clamped to w so their width never goes negative.
    tabBar.setBounds (0, T - tabOverlap, HexTab::tabBarWidth, R + tabOverlap);
    const int left = juce::jmin (w, HexTab::tabBarWidth);
    for (auto* page : pages())
        page->setBounds (left, T - tabOverlap, w - left, R + tabOverlap);
}

void RootEditor::hearKeysAt (juce::Component* c)
{
    // Passing the same component again does nothing, so the mappings are never added twice.
    if (keysHeardBy == c)
        return;
    // keysHeardBy is a SafePointer, so a component already deleted reads as null and is not
    // touched.
    if (keysHeardBy != nullptr)
        keysHeardBy->removeKeyListener (commandManager.getKeyMappings());
    keysHeardBy = c;
    if (c != nullptr)
        c->addKeyListener (commandManager.getKeyMappings());
}

void RootEditor::parentHierarchyChanged()
{
    // The shortcuts are heard by the top-level component: a key reaches it whatever has the
    // focus, also when nothing has (a text box that closes, a typed value taken or dropped,
    // gives the focus to nobody).
    hearKeysAt (getTopLevelComponent());
    // Focus is taken only while the editor is showing.
    if (isShowing())
        grabKeyboardFocus();
}

void RootEditor::focusOfChildComponentChanged (FocusChangeType cause)
{
    controlFocus.focusOfContentChanged (cause);
}

// Focus given to the editor itself, to a component inside it, or to a component outside its
// ancestry is left alone.
void RootEditor::globalFocusChanged (juce::Component* focused)
{
    // The window takes the focus for itself when it is activated; hand it on to the editor.
    if (focused != nullptr && focused != this && focused->isParentOf (this) && isShowing())
        grabKeyboardFocus();
}
