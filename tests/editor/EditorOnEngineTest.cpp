// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds and settings pages and the bars in the whole application, on the JACK device with
// an emulated controller: real fixture plugins added from the window, preset files from the
// sound library, macro names from "Surge XT" through the engine, and the window following what
// the controller changes. Screenshots of the pages and bars go to <build>/editor-screenshots.
#include "EditorTestSupport.h"
#include "editor/RootEditor.h"
#include "model/Pages.h"
#include "model/SoundList.h"
#include "surface/SurfaceRoad.h"

namespace
{
// Returns <build>/editor-screenshots by going up two folders from the running test binary. The
// folder is created only when a screenshot is written.
juce::File screenshotFolder()
{
    // The test binary lives in <build>/tests.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory()
        .getChildFile ("editor-screenshots");
}

// Extends the PlainSynthRoad fixture by putting its main component on screen in a desktop window.
// Its helpers act on that window as a user would: clicks at a component's centre, page switches
// that wait for layout, PNG snapshots, and state taken from separate plugin instances.
class EditorOnEngine : public PlainSynthRoad
{
protected:
    void SetUp() override
    {
        PlainSynthRoad::SetUp();
        // If the base setup skipped or failed, no window is made. TearDown can still reset the
        // empty pointer.
        if (IsSkipped() || HasFailure())
            return;
        // The component gets its size before the window is built around it.
        main->setSize (1135, 830);
        window = std::make_unique<EditorTest::OnDesktop> (*main);
    }

    // The window was built around *main, so it is destroyed first, before the base fixture tears
    // down. This is the reverse of SetUp's order.
    void TearDown() override
    {
        window.reset();
        PlainSynthRoad::TearDown();
    }

    // Dereferences without a check, so the main component must have a root editor at the time of
    // the call.
    RootEditor& editor() { return *main->getRootEditor(); }

    // Each click waits a second first, so a click that follows another arrives a second later
    // rather than straight after it. The target is the component's centre, converted by window->at
    // into window coordinates.
    void click (juce::Component& c)
    {
        window->input().pause (1000);
        window->input().click (window->at (c, c.getLocalBounds().getCentre()));
    }

    // Waits a second like click, then sends both clicks of a double-click at the component's
    // centre.
    void doubleClick (juce::Component& c)
    {
        window->input().pause (1000);
        window->input().doubleClick (window->at (c, c.getLocalBounds().getCentre()));
    }

    // Switches pages through the model rather than the UI, then waits until the sound tab's matrix
    // and plugin list have no layout pending. It waits for both even when another page is shown.
    // The pumpUntil result is ignored, so a layout that never finishes does not fail here.
    void showPage (Page page)
    {
        // The undo manager is null, so page switches never enter the undo history that later tests
        // clear and check.
        root().setProperty (ModelIds::menu, juce::VariantConverter<Page>::toVar (page), nullptr);
        auto& sounds = editor().getSoundTab();
        TestSupport::pumpUntil ([&] { return ! sounds.getMatrix().isLayoutPending() && ! sounds.getPluginList().isLayoutPending(); });
    }

    // The editor's area as the window shows it, written for review.
    void screenshot (juce::Component& c, const juce::String& name)
    {
        // Paints at once so the snapshot shows the state the test has just produced, not the last
        // repaint.
        window->paintNow();
        // The area is c's bounds mapped into main's coordinates, so main takes the snapshot and it
        // includes whatever main draws over c.
        const auto image = main->createComponentSnapshot (main->getLocalArea (&c, c.getLocalBounds()));
        const auto folder = screenshotFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        // JUCE's FileOutputStream appends to an existing file, so the old PNG is removed first.
        // Without this, the new image would be written after the old bytes.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // EXPECT rather than ASSERT: a failed write is reported, but the test goes on.
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << name;
    }

    // Loads a fresh VST3 instance of the named plugin through the sound list, separate from any
    // track. It applies the optional change and returns the instance's state. On a failed load it
    // records a failure and returns an empty block, which the caller still uses.
    juce::MemoryBlock stateOf (const juce::String& plugin, const std::function<void (juce::AudioPluginInstance&)>& change = {})
    {
        auto instance = main->getSoundList().createPluginInstance (plugin, "VST3");
        juce::MemoryBlock state;
        if (instance == nullptr)
        {
            ADD_FAILURE() << plugin << " did not load";
            return state;
        }
        if (change)
            change (*instance);
        instance->getStateInformation (state);
        return state;
    }

    // Returns the first parameter whose name, cut to 32 characters, equals the given text, or
    // nullptr. A name longer than 32 characters can never match.
    static juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (32) == name)
                return parameter;
        return nullptr;
    }

    // Empty until SetUp succeeds; every helper that uses the window dereferences it without a
    // check.
    std::unique_ptr<EditorTest::OnDesktop> window;
};
} // namespace

namespace
{
// A plugin's button in the plugin list, found by its text.
PluginButton* pluginButton (PluginButtonList& list, int format, const juce::String& name)
{
    // The loop stops at the first index with no button, so only buttons numbered contiguously from
    // 0 are searched. It returns the first one whose text matches, or nullptr.
    for (int i = 0; auto* b = list.getPluginButton (format, i); ++i)
        if (b->getButtonText() == name)
            return b;
    return nullptr;
}
} // namespace

// One track is added from each plugin format by double-clicking its button. Each must get an
// engine plugin, be armed and sound on both channels. Filling the list to 11 tracks then disables
// both the list and the matrix.
TEST_F (EditorOnEngine, PluginDoubleClicksOnTheSoundsPageAddTracksThatPlay)
{
    // Debian's amsynth, a VST, beside the fixture synth, a VST3.
    const juce::File amsynthFile ("/usr/lib/vst/amsynth_vst.so");
    // The test needs this system package; without it the test fails here instead of being skipped.
    ASSERT_TRUE (amsynthFile.existsAsFile());
    // amsynth keeps its files below this folder of a user's home.
    TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
    {
        juce::VSTPluginFormat vst;
        juce::KnownPluginList scanned;
        juce::OwnedArray<juce::PluginDescription> found;
        // Scans into a throwaway list just to obtain the plugin's description. Only the
        // descriptions in found are used.
        scanned.scanAndAddFile (amsynthFile.getFullPathName(), true, found, vst);
        ASSERT_FALSE (found.isEmpty());
        auto& known = main->getSoundList().getKnownPluginList();
        // The description goes into the main component's own list. Pending change messages are
        // dispatched and the sound list's timer callback is called directly, so the plugin list
        // updates now instead of on later timer ticks.
        known.addType (*found[0]);
        known.dispatchPendingMessages();
        main->getSoundList().timerCallback();
    }
    ASSERT_TRUE (linked());
    showPage (Page::sound);
    auto& list = editor().getSoundTab().getPluginList();
    // Two formats are expected: index 0 holds the VST (amsynth), index 1 the VST3 fixture. The
    // format check below relies on this order.
    ASSERT_EQ (list.getNumFormats(), 2);

    struct Case
    {
        int format;
        juce::String name;
    };
    // The VST3 fixture comes first, so the screenshot of the sound page shows a single added
    // track.
    const Case cases[] { { 1, description.name }, { 0, "amsynth_vst" } };
    for (const auto& c : cases)
    {
        // Selecting a format relays out the list, so the wait is needed before its buttons can be
        // found and checked as showing.
        click (*list.getFormatButton (c.format));
        TestSupport::pumpUntil ([&] { return ! list.isLayoutPending(); });
        auto* plugin = pluginButton (list, c.format, c.name);
        ASSERT_NE (plugin, nullptr) << c.name;
        ASSERT_TRUE (plugin->isShowing()) << c.name;
        // The new track is expected at index before, the end of the list.
        const int before = trackList().getNumChildren();
        doubleClick (*plugin);
        ASSERT_EQ (trackList().getNumChildren(), before + 1) << c.name;
        const auto track = trackList().getChild (before);
        EXPECT_EQ (track[ModelIds::pluginName].toString(), c.name);
        EXPECT_EQ (track[ModelIds::pluginFormat].toString(), c.format == 0 ? "VST" : "VST3");
        // The model gains the track at once, but the engine builds it asynchronously, so the
        // plugin is looked up only after the engine's count catches up.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return engine().getTrackList().getNumTracks() == before + 1; })) << c.name;
        EXPECT_NE (pluginOf (track), nullptr) << c.name;
        if (c.format == 1)
            screenshot (editor().getSoundTab(), "sound-page");

        // The new track is armed (the engine disarms the others): the controller's notes play its synth.
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (bool) track[ModelIds::arm]; }));
        ASSERT_TRUE (measure());
        engine().timerCallback();
        controller.noteOn (60, 110);
        // Both channel peaks must pass the audible threshold. The peaks are printed so a failure
        // shows how loud the track was.
        EXPECT_TRUE (bothAbove (audible)) << c.name << " " << capture.peak (0) << " " << capture.peak (1);
        controller.noteOff (60);
        measure (100);
    }

    // Full: the list and the matrix stop taking double-clicks.
    while (trackList().getNumChildren() < 11)
        trackList().appendChild (ModelDefaults::createTrack (description.name, "VST3"), nullptr);
    // With 11 tracks the list must be disabled, and the double-click below must leave the count at
    // 11.
    EXPECT_FALSE (list.isEnabled());
    EXPECT_FALSE (editor().getSoundTab().getMatrix().isEnabled());
    // The list still shows format 0 from the last case, so the amsynth button is there to be
    // double-clicked.
    doubleClick (*pluginButton (list, 0, "amsynth_vst"));
    EXPECT_EQ (trackList().getNumChildren(), 11);
}

// Two preset files written to the user library must show in the sound matrix. A double-click on
// one adds a track carrying its state. A click in the armed track's own matrix then swaps in the
// other preset as a single undo step.
TEST_F (EditorOnEngine, PresetFilesFromTheLibraryAddATrackWithTheirState)
{
    // Two presets saved from the fixture synth: as it is, and with its level at 0.
    const auto quietState = stateOf (description.name, [] (juce::AudioPluginInstance& p)
                                     {
                                         // If the plugin has no parameter called Level, the quiet
                                         // state is left the same as the loud one, and the level
                                         // checks below fail.
                                         if (auto* level = parameterNamed (p, "Level"))
                                             level->setValueNotifyingHost (0.0f);
                                     });
    const auto loudState = stateOf (description.name);
    // The folder names give the bank (Road Bank) and the category (Pads) that the matrix and the
    // track's presetBank report.
    const auto folder = main->getSoundList().getPresetRoots().user.getChildFile ("Road Bank").getChildFile ("Pads");
    ASSERT_TRUE (folder.createDirectory());
    for (const auto& [name, state] : { std::make_pair ("Loud", loudState), std::make_pair ("Quiet", quietState) })
    {
        juce::FileOutputStream out (folder.getChildFile (juce::String (name) + ".tlnpreset"));
        ModelDefaults::createPresetFromPlugin (description.name, "VST3", state).writeToStream (out);
    }
    // The presets are scanned only after both files are written, so a single scan finds them both.
    main->getSoundList().scanPresets();
    showPage (Page::sound);
    auto& matrix = editor().getSoundTab().getMatrix();
    ASSERT_EQ (matrix.getNumBanks(), 1);
    // The bank must be selected before its category, and the category before its preset cells
    // exist.
    click (*matrix.getBankCell (0));
    click (*matrix.getCategoryCell (0, 0));
    // Index 1 is expected to be Quiet and index 0 Loud, as the name checks after the clicks
    // confirm.
    ASSERT_NE (matrix.getPresetCell (0, 0, 1), nullptr);
    EXPECT_TRUE (matrix.getPresetCell (0, 0, 1)->isShowing());
    screenshot (editor().getSoundTab(), "sound-page-presets");

    doubleClick (*matrix.getPresetCell (0, 0, 1));
    ASSERT_EQ (trackList().getNumChildren(), 1);
    const auto track = trackList().getChild (0);
    EXPECT_EQ (track[ModelIds::presetName].toString(), "Quiet");
    EXPECT_EQ (track[ModelIds::presetBank].toString(), "Road Bank");
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return pluginOf (track) != nullptr; }));
    auto* level = parameterNamed (*pluginOf (track), "Level");
    ASSERT_NE (level, nullptr);
    // The state reaches the plugin after it loads, so the Level is polled until it falls below
    // 0.01.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return level->getValue() < 0.01f; })) << level->getValue();
    EXPECT_TRUE ((bool) matrix.getPresetCell (0, 0, 1)->getNode()[ModelIds::select]);

    // The armed track's sound matrix (the loops page's, shown here in a window of its own): a
    // click loads the other preset into the armed track, one undo step.
    TrackSoundHexMatrix trackSound (root().getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST),
                                    main->getUndoManager());
    trackSound.setSize (415, 680);
    EditorTest::OnDesktop own (trackSound);
    // With the history cleared, the one undo below can only reverse the click. canUndo being false
    // afterwards proves the click was exactly one step.
    main->getUndoManager().clearUndoHistory();
    own.input().pause (1000);
    auto& loud = *trackSound.getPresetCell (0, 0, 0);
    ASSERT_TRUE (loud.isVisible());
    own.input().click (own.at (loud, loud.getLocalBounds().getCentre()));
    EXPECT_EQ (track[ModelIds::presetName].toString(), "Loud");
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return pluginOf (track) != nullptr && parameterNamed (*pluginOf (track), "Level")->getValue() > 0.5f; }));
    EXPECT_TRUE (main->getUndoManager().undo());
    EXPECT_EQ (track[ModelIds::presetName].toString(), "Quiet");
    EXPECT_FALSE (main->getUndoManager().canUndo());
}

// A Surge XT fixture's macro names come from the plugin through the engine into the model, and the
// keyboard bar's row shows them. A drag on a knob reaches the plugin's first parameter as one undo
// step, and clearing the preset name hides the row.
TEST_F (EditorOnEngine, TheKeyboardBarShowsTheSurgeTracksMacrosFromThePlugin)
{
    ASSERT_EQ (addFixture ("MacroSynth", "Surge XT").name, "Surge XT");
    ASSERT_TRUE (linked());
    // A preset of its program 2, which names the macros.
    const auto state = stateOf ("Surge XT", [] (juce::AudioPluginInstance& p) { p.setCurrentProgram (2); });
    trackList().appendChild (ModelDefaults::createTrackWithPreset ("Lead", "Leads", "Bank", "Surge XT", "VST3", state), nullptr);
    const auto macros = trackList().getChild (0).getChildWithName (ModelIds::MACRO_LIST);
    // The macro names arrive asynchronously from the engine, so the test waits for the first name
    // before it checks the bar.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return macros.getChild (0)[ModelIds::name].toString() == "Cutoff"; }));

    auto& bar = editor().getKeyboardMacroBar();
    ASSERT_TRUE (bar.isShowing());
    auto& row = *bar.getRow (0);
    EXPECT_TRUE (row.isVisible());
    const char* names[] { "Cutoff", "Spread", "Growl", "Crunch" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (row.getLabel (i).getText(), names[i]) << i;
        // The knob shows the model's macro value rounded; for example, a stored 49.6 is expected
        // as 50.
        EXPECT_EQ (row.getKnob (i).getValue(), std::round ((double) macros.getChild (i)[ModelIds::value])) << i;
    }
    screenshot (bar, "keyboard-macro-bar");

    // A drag on the first knob moves the plugin's parameter, one undo step.
    main->getUndoManager().clearUndoHistory();
    auto& knob = row.getKnob (0);
    const auto centre = window->at (knob, { 25, 25 });
    // Drags 40 pixels upward from a point inside the knob. The model value is read after the drag,
    // whatever amount it moved by.
    window->input().drag (centre, centre.translated (0.0f, -40.0f));
    const double value = macros.getChild (0)[ModelIds::value];
    auto* plugin = pluginOf (trackList().getChild (0));
    ASSERT_NE (plugin, nullptr);
    // Macro values run 0 to 100 and the parameter 0 to 1, so the value is divided by 100: a macro
    // at 62 must reach the plugin as 0.62, within 0.001.
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return std::abs (plugin->getParameters()[0]->getValue() - (float) value / 100.0f) < 1.0e-3f; }))
        << value << " " << plugin->getParameters()[0]->getValue();
    EXPECT_TRUE (main->getUndoManager().undo());
    EXPECT_FALSE (main->getUndoManager().canUndo());

    // Without a preset the row goes.
    trackList().getChild (0).setProperty (ModelIds::presetName, "", nullptr);
    EXPECT_FALSE (row.isVisible());
}

// Holding controller button 0 opens its settings page. Knob, slider and octave-button changes made
// on the controller must show in the window's bars and selectors. Holding button 3 opens the loop
// page, which disables the plugin list until release.
TEST_F (EditorOnEngine, TheWindowFollowsTheControllersPages)
{
    ASSERT_TRUE (linked());
    auto& e = editor();
    auto& settings = e.getSettingsTab();

    // The settings page on both sides.
    controller.pressButton (0);
    ASSERT_EQ (controller.page(), 1);
    showPage (Page::settings);
    EXPECT_TRUE (e.getSettingsMacroBar().isShowing());
    EXPECT_EQ (e.getSliderBar().getTitleLabel().getText(), "Arpeggiator Pattern");
    EXPECT_TRUE (e.getSliderBar().getPatternLabel().isShowing());
    // The root selector stays disabled while the controller is off its keyboard page.
    EXPECT_FALSE (settings.getSlider (SettingsTab::rootSelector).isEnabled()) << "the controller is off its keyboard page";

    // After one step down, the assert expects root 11, which the selector shows as B and the bar
    // colours with rootColours[11].
    controller.turnKnob (1, -1);
    ASSERT_EQ ((int) keyboard()[ModelIds::root], 11);
    EXPECT_EQ (e.getSettingsMacroBar().getRootKnob().getValue(), 11.0);
    EXPECT_EQ (e.getSettingsMacroBar().getRootLabel().findColour (juce::Label::textColourId), rootColours[11]);
    EXPECT_EQ (settings.getSlider (SettingsTab::rootSelector).getTextFromValue (settings.getSlider (SettingsTab::rootSelector).getValue()), "B");
    controller.turnKnob (2, 14);
    const int scale = keyboard()[ModelIds::scale];
    EXPECT_EQ (e.getSettingsMacroBar().getScaleKnob().getValue(), (double) scale);
    // Scales are coloured by family, seven scales to a family: scale 14 gives index 2, and scale
    // 20 also gives 2.
    EXPECT_EQ (e.getSettingsMacroBar().getScaleLabel().findColour (juce::Label::textColourId), scaleFamilyColours[(size_t) scale / 7]);

    const int mode = keyboard()[ModelIds::arpMode];
    // Moving the slider out and back must step the arpeggiator mode. The test checks only that the
    // mode changed, not its new value.
    controller.moveSlider (30);
    controller.moveSlider (0);
    const int next = keyboard()[ModelIds::arpMode];
    EXPECT_NE (next, mode);
    EXPECT_EQ (e.getSliderBar().getPatternLabel().getText(), SettingsTab::arpModeName (next));
    EXPECT_EQ (settings.getSlider (SettingsTab::arpSelector).getTextFromValue (settings.getSlider (SettingsTab::arpSelector).getValue()),
               SettingsTab::arpModeName (next));
    screenshot (e.getSettingsMacroBar(), "settings-macro-bar");
    screenshot (e.getSliderBar(), "slider-bar-settings");

    controller.releaseButton (0);
    ASSERT_EQ (controller.page(), 0);
    showPage (Page::settings);
    EXPECT_TRUE (settings.getSlider (SettingsTab::rootSelector).isEnabled());
    EXPECT_TRUE (e.getKeyboardMacroBar().isShowing());
    EXPECT_EQ (e.getSliderBar().getTitleLabel().getText(), "Arpeggiator Rate");
    EXPECT_TRUE (e.getSliderBar().getZoneLabel (0).isShowing());
    screenshot (settings, "settings-page");
    screenshot (e.getSliderBar(), "slider-bar-keyboard");

    // The octave buttons of the keyboard page move the octave stepper and the notes.
    const int octave = keyboard()[ModelIds::octave];
    const auto noteText = settings.getKeyboardMatrix().getCell (0)->getOctaveLabel().getText();
    // A press and release of button 7 raises the octave by one. The selector and the octave label
    // of cell 0 must both go up by one.
    controller.pressButton (7);
    controller.releaseButton (7);
    ASSERT_EQ ((int) keyboard()[ModelIds::octave], octave + 1);
    EXPECT_EQ (settings.getSlider (SettingsTab::octaveSelector).getValue(), octave + 1.0);
    EXPECT_EQ (settings.getKeyboardMatrix().getCell (0)->getOctaveLabel().getText(), juce::String (noteText.getIntValue() + 1));

    // The loop page: the loop bar with the armed track's knobs; the sounds page's plugin list waits.
    trackList().appendChild (ModelDefaults::createTrack (description.name, "VST3"), nullptr);
    showPage (Page::sound);
    controller.pressButton (3);
    ASSERT_EQ (controller.page(), 3);
    auto& loopBar = e.getLoopMacroBar();
    EXPECT_TRUE (loopBar.isShowing());
    EXPECT_TRUE (loopBar.getGainSlider (0)->isShowing());
    EXPECT_FALSE (e.getSliderBar().getTitleLabel().isVisible());
    // The controller is on its loop page here, so the sound page's plugin list is expected to be
    // disabled.
    EXPECT_FALSE (e.getSoundTab().getPluginList().isEnabled());
    controller.turnKnob (0, -3);
    EXPECT_EQ (loopBar.getGainSlider (0)->getKnob().getValue(), std::round ((double) trackList().getChild (0)[ModelIds::gain]));
    EXPECT_NE ((double) trackList().getChild (0)[ModelIds::gain], 0.0);
    // Switches to the loop page without the layout wait in showPage, because only the loop bar is
    // captured.
    root().setProperty (ModelIds::menu, juce::VariantConverter<Page>::toVar (Page::loop), nullptr);
    screenshot (loopBar, "loop-macro-bar");
    // On release the controller returns to page 0, and the plugin list must be enabled again.
    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 0);
    showPage (Page::sound);
    EXPECT_TRUE (e.getSoundTab().getPluginList().isEnabled());
}

// Builds a library of one bank, one category and one preset (Warm, with no state). It then walks
// the controller's sound page pad by pad, with the window's matrix selecting each step. Releasing
// the page button adds the preset's track.
TEST_F (EditorOnEngine, TheSoundMatrixFollowsTheControllersSoundPage)
{
    auto bankList = root().getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST);
    auto bank = ModelDefaults::createBank ("Road Bank");
    auto category = ModelDefaults::createCategory ("Pads");
    category.getChildWithName (ModelIds::PRESET_LIST)
        .appendChild (ModelDefaults::createPreset ("Warm", "Pads", "Road Bank", description.name, "VST3", {}), nullptr);
    bank.getChildWithName (ModelIds::CATEGORY_LIST).appendChild (category, nullptr);
    bankList.appendChild (bank, nullptr);
    ASSERT_TRUE (linked());
    showPage (Page::sound);
    auto& matrix = editor().getSoundTab().getMatrix();

    controller.pressButton (1);
    ASSERT_EQ (controller.page(), 2);
    tapPad (0);
    EXPECT_TRUE (matrix.getBankCell (0)->getToggleState());
    EXPECT_TRUE (matrix.getCategoryCell (0, 0)->isShowing());
    tapPad (11);
    EXPECT_TRUE (matrix.getCategoryCell (0, 0)->getToggleState());
    tapPad (33);
    EXPECT_TRUE (matrix.getPresetCell (0, 0, 0)->getToggleState());
    EXPECT_FALSE (editor().getSoundTab().getPluginList().isEnabled()) << "the controller is on its sound page";
    controller.releaseButton (1);
    // The track is added on release of the page button, not by the pad that selected the preset.
    ASSERT_EQ (trackList().getNumChildren(), 1) << "the controller's release adds the preset's track";
    showPage (Page::sound);
    EXPECT_TRUE (editor().getSoundTab().getPluginList().isEnabled());
}
