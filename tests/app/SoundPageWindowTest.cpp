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

TEST (SoundPageWindow, ADoubleClickedPluginBecomesATrackThatIsHeard)
{
    using namespace WindowTools;
    TRELIN_REQUIRE_X_INPUT();
    ControllerEmulator controller; // installed before the engine
    JackCapture capture;
    auto started = start ([&] (MainComponent& m) { controller.forwardChangesTo (m.getDeviceManager()); });
    auto& window = *started;
    auto& main = mainOf (window);
    TRELIN_REQUIRE_AUDIO_DEVICE (main.getDeviceManager());
    ASSERT_TRUE (capture.isOpen());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return capture.connectToThisProcess(); }, 3000));
    ASSERT_TRUE (addFixtureSynth (main.getSoundList()));
    ASSERT_TRUE (TestSupport::pumpUntil ([&]
                                         {
                                             auto* remote = main.getRemote();
                                             return remote != nullptr && remote->getInput().isAttached()
                                                    && remote->getOutput().isConnected() && controller.page() == 0;
                                         }));

    auto* editor = main.getRootEditor();
    ASSERT_NE (editor, nullptr);
    // The sounds page, chosen with the tab bar.
    clickAt (xCentreOf (window, editor->getTabBar().getButton (1)));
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

    clickAt (xCentreOf (window, *list.getFormatButton (1)));
    auto& plugin = *fixtureButton();
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return ! list.isLayoutPending() && plugin.isShowing(); }, 3000));
    TestSupport::pump (600); // past the double-click time of the format's click
    clickAt (xCentreOf (window, plugin), 1, 2);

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

    EXPECT_TRUE (screenshot (window, screenshotFolder().getChildFile ("sound-page-window.png")).isValid());
}
