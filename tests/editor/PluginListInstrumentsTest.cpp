// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin list after a scan of real binaries, effects among them: the project's fixture
// instruments (VST3), Debian's amsynth and the DPF plugins' Kars (VST instruments) and
// MaBitcrush and MVerb (VST effects), read through the window.
#include "EditorTestSupport.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct ScannedLibrary
{
    ScannedLibrary()
    {
        // amsynth keeps its files below this folder of the (temporary) home.
        TestSupport::temporaryHome().getChildFile (".local/share").createDirectory();
        main.setBounds (0, 0, 1135, 830);
        window = std::make_unique<EditorTest::OnDesktop> (main);
    }

    SoundList& library() { return main.getSoundList(); }
    PluginButtonList& pluginList() { return main.getRootEditor()->getSoundTab().getPluginList(); }

    juce::AudioPluginFormat* format (const juce::String& name)
    {
        for (auto* f : library().getFormatManager().getFormats())
            if (f->getName() == name)
                return f;
        return nullptr;
    }

    // Scans one plugin file into the known-plugin list, as the plugin-list dialog's scanner does.
    void scan (const juce::File& file, const juce::String& formatName)
    {
        ASSERT_TRUE (file.exists()) << file.getFullPathName() << " (installed by scripts/setup.sh)";
        auto* f = format (formatName);
        ASSERT_NE (f, nullptr);
        juce::OwnedArray<juce::PluginDescription> found;
        library().getKnownPluginList().scanAndAddFile (file.getFullPathName(), true, found, *f);
        ASSERT_FALSE (found.isEmpty()) << file.getFullPathName();
    }

    void click (juce::Component& c)
    {
        window->input().pause (1000);
        window->input().click (window->at (c, c.getLocalBounds().getCentre()));
        TestSupport::pumpUntil ([this] { return ! pluginList().isLayoutPending(); });
    }

    // The texts of the plugin buttons the list shows once the format button with this text is
    // clicked.
    juce::StringArray shownAfterClicking (const juce::String& formatText)
    {
        auto& list = pluginList();
        for (int f = 0; f < list.getNumFormats(); ++f)
        {
            if (list.getFormatButton (f)->getButtonText() != formatText)
                continue;
            click (*list.getFormatButton (f));
            juce::StringArray shown;
            for (int p = 0; list.getPluginButton (f, p) != nullptr; ++p)
                if (list.getPluginButton (f, p)->isVisible())
                    shown.add (list.getPluginButton (f, p)->getButtonText());
            return shown;
        }
        ADD_FAILURE() << "no format button " << formatText;
        return {};
    }

    juce::StringArray known (const juce::String& formatName)
    {
        juce::StringArray names;
        for (const auto& d : library().getKnownPluginList().getTypesForFormat (*format (formatName)))
            names.add (d.name);
        names.sort (true);
        return names;
    }

    MainComponent main;
    std::unique_ptr<EditorTest::OnDesktop> window;
};
} // namespace

TEST (PluginList, OffersTheScannedInstrumentsAndNoEffect)
{
    TRELIN_REQUIRE_DISPLAY();
    ScannedLibrary app;
    // Only what this test scans: another test of this process may have left plugins known.
    app.library().getKnownPluginList().clear();
    for (const auto* fixture : { "PlainSynth", "DrumSynth", "MacroSynth" })
        app.scan (TestSupport::fixturePlugin (fixture), "VST3");
    for (const auto* vst : { "amsynth_vst.so", "Kars-vst.so", "MaBitcrush-vst.so", "MVerb-vst.so" })
        app.scan (juce::File ("/usr/lib/vst").getChildFile (vst), "VST");
    if (::testing::Test::HasFatalFailure())
        return;
    // The library takes the scan into its lists on its next timer tick after the list's change
    // message.
    TestSupport::pump (50);
    app.library().timerCallback();

    app.click (app.main.getRootEditor()->getTabBar().getButton (1));
    ASSERT_TRUE (app.main.getRootEditor()->getSoundTab().isVisible());
    EXPECT_EQ (app.shownAfterClicking ("VST").joinIntoString (", "), "amsynth_vst, Kars-vst");
    EXPECT_EQ (app.shownAfterClicking ("VST3").joinIntoString (", "), "Speedrum Lite, Surge XT, Trelin Test Synth");

    // The known-plugin list keeps the effects: a project's track may host one.
    EXPECT_EQ (app.known ("VST").joinIntoString (", "), "amsynth_vst, Kars-vst, MaBitcrush-vst, MVerb-vst");
    EXPECT_TRUE (app.library().hasPlugin ("MVerb-vst", "VST"));
}
