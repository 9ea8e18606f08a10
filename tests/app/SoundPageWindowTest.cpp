// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds page in the real main window on the test display, with real X input: a plugin
// chosen and double-clicked in the plugin list becomes a track whose synth is heard on the JACK
// device when the controller plays.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "engine/RootProcessor.h"
#include "engine/TrackList.h"
#include "model/Constants.h"
#include "model/ModelIds.h"
#include "model/Pages.h"
#include "model/SoundList.h"
#include "support/ControllerEmulator.h"
#include "support/JackCapture.h"
#include "WindowTools.h"
#include "support/TestSupport.h"
#include "surface/Remote.h"

#include <gtest/gtest.h>

namespace
{
// Makes the fixture synth known to the library, as a scan would.
bool addFixtureSynth (SoundList& library)
{
    juce::VST3PluginFormat vst3;
    juce::KnownPluginList scanned;
    juce::OwnedArray<juce::PluginDescription> found;
    scanned.scanAndAddFile (TestSupport::fixturePlugin ("PlainSynth").getFullPathName(), true, found, vst3);
    for (const auto* d : found)
    {
        if (d->name != "Trelin Test Synth")
            continue;
        auto& known = library.getKnownPluginList();
        known.addType (*d);
        known.dispatchPendingMessages();
        library.timerCallback();
        return true;
    }
    return false;
}
} // namespace

TEST (SoundPageWindow, ADoubleClickedPluginBecomesATrackThatIsHeard)
{
    TRELIN_REQUIRE_DISPLAY();
    if (WindowTools::run ({ "xdotool", "version" }).isEmpty())
        GTEST_SKIP() << "needs xdotool";
    ControllerEmulator controller; // installed before the engine
    JackCapture capture;
    orbinApplication::MainWindow window ("Trelin");
    auto& main = dynamic_cast<MainComponent&> (*window.getContentComponent());
    TRELIN_REQUIRE_AUDIO_DEVICE (main.getDeviceManager());
    controller.forwardChangesTo (main.getDeviceManager());
    ASSERT_TRUE (capture.isOpen());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return capture.connectToThisProcess(); }, 3000));
    ASSERT_TRUE (addFixtureSynth (main.getSoundList()));
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return window.isShowing(); }));
    // The framework's splash screen covers the window, and takes its clicks, for its first seconds.
    TestSupport::pump (5000);
    ASSERT_TRUE (TestSupport::pumpUntil ([&]
                                         {
                                             auto* remote = main.getRemote();
                                             return remote != nullptr && remote->getInput().isAttached()
                                                    && remote->getOutput().isConnected() && controller.page() == 0;
                                         }));

    auto* editor = main.getRootEditor();
    ASSERT_NE (editor, nullptr);
    const auto id = WindowTools::windowId (window);
    WindowTools::run ({ "xdotool", "windowfocus", "--sync", id });
    const auto centreOf = [] (juce::Component& c) { return c.localPointToGlobal (c.getLocalBounds().getCentre()); };
    // The sounds page, chosen with the tab bar.
    const auto soundsTab = centreOf (editor->getTabBar().getButton (1));
    WindowTools::run ({ "xdotool", "mousemove", juce::String (soundsTab.x), juce::String (soundsTab.y), "click", "1" });
    ASSERT_TRUE (TestSupport::pumpUntil ([&] {
        return juce::VariantConverter<Page>::fromVar (main.getRoot()[ModelIds::menu]) == Page::sound;
    }, 3000));
    ASSERT_TRUE (editor->getSoundTab().isShowing());
    TestSupport::pump (600); // past the double-click time of the tab's click
    auto& list = editor->getSoundTab().getPluginList();
    // The fixture synth's button among the VST3 plugins the library knows.
    const auto fixtureButton = [&]() -> PluginButton*
    {
        for (int i = 0; auto* b = list.getPluginButton (1, i); ++i)
            if (b->getButtonText() == "Trelin Test Synth")
                return b;
        return nullptr;
    };
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! list.isLayoutPending() && fixtureButton() != nullptr; }));

    const auto format = centreOf (*list.getFormatButton (1));
    WindowTools::run ({ "xdotool", "mousemove", juce::String (format.x), juce::String (format.y), "click", "1" });
    auto& plugin = *fixtureButton();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! list.isLayoutPending() && plugin.isShowing(); }, 3000));
    TestSupport::pump (600); // past the double-click time of the format's click
    const auto at = centreOf (plugin);
    WindowTools::run ({ "xdotool", "mousemove", juce::String (at.x), juce::String (at.y), "click", "--repeat", "2", "--delay", "80", "1" });

    auto trackList = main.getRoot().getChildWithName (ModelIds::TRACK_LIST);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return trackList.getNumChildren() == 1; }, 3000));
    EXPECT_EQ (trackList.getChild (0)[ModelIds::pluginName].toString(), "Trelin Test Synth");
    EXPECT_TRUE ((bool) plugin.getNode()[ModelIds::select]);
    auto& engine = *main.getRootProcessor();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return engine.getTrackList().getNumTracks() == 1; }));

    // Heard: the armed track's synth plays the controller's note on the JACK device.
    engine.timerCallback();
    capture.resetPeaks();
    controller.noteOn (60, 110);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return capture.peak (0) > 0.01f && capture.peak (1) > 0.01f; }))
        << capture.peak (0) << " " << capture.peak (1);
    controller.noteOff (60);

    const auto file = WindowTools::screenshotFolder().getChildFile ("sound-page-window.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    WindowTools::run ({ "import", "-window", id, file.getFullPathName() });
    EXPECT_TRUE (file.existsAsFile());
}
