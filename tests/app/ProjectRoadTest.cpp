// SPDX-License-Identifier: GPL-3.0-or-later
// A project's whole road in the real main window with real X input: New from the main menu, a
// track added and the tempo dragged, Save As through the real file chooser (the framework's own
// dialog on this machine) with a name typed without its extension, the window closed as the
// application closes it at exit, a new one opened as at the next start, Open through the real
// chooser, and the project is back.
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "model/SoundList.h"
#include "support/TestSupport.h"
#include "WindowTools.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

TEST (ProjectRoad, NewTrackSaveAsQuitStartAgainOpen)
{
    using namespace WindowTools;
    TRELIN_REQUIRE_X_INPUT();

    const auto folder = TestSupport::temporaryHome().getChildFile ("road");
    ASSERT_TRUE (folder.createDirectory());
    const auto saved = folder.getChildFile ("Road.tlnproject");
    int bpm = 0;

    {
        auto window = start();
        auto& main = mainOf (*window);
        juce::Component::SafePointer<RootEditor> first (main.getRootEditor());
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return first->hasKeyboardFocus (true); }, 3000));

        // The fixture synth is known to this machine's plugin list.
        juce::VST3PluginFormat vst3;
        juce::OwnedArray<juce::PluginDescription> found;
        main.getSoundList().getKnownPluginList().scanAndAddFile (TestSupport::fixturePlugin ("PlainSynth").getFullPathName(), true, found, vst3);
        ASSERT_EQ (found.size(), 1);

        // New, from the main menu.
        // Asked again only while the first editor is still there: keys taken late may have
        // switched already.
        bool chosen = false;
        for (int i = 0; i < 3 && ! chosen && first != nullptr; ++i)
            chosen = chooseFromMenu (*window, first->getToolbar().getMenuButton(), { "Down", "Return" }, 1);
        ASSERT_TRUE (chosen || first == nullptr) << "the main menu did not open or did not take its keys: " << windowsShown();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return first == nullptr; }, 10000)) << "New did not switch";
        auto* editor = main.getRootEditor();
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor->hasKeyboardFocus (true); }, 3000));

        // A track (the editor's sound pages that add one are still to come) and a tempo dragged.
        auto root = main.getRoot();
        main.getUndoManager().beginNewTransaction();
        root.getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack (found[0]->name, "VST3"), &main.getUndoManager());
        auto playhead = root.getChildWithName (ModelIds::PLAYHEAD);
        const auto tempo = xCentreOf (*window, editor->getToolbar().getTempoSlider().getKnob());
        run ({ "xdotool", "mousemove", juce::String (tempo.x), juce::String (tempo.y), "mousedown", "1",
                      "mousemove", juce::String (tempo.x), juce::String (tempo.y - 20),
                      "mousemove", juce::String (tempo.x), juce::String (tempo.y - 40), "mouseup", "1" });
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (int) playhead[ModelIds::bpm] != 120; }, 3000));
        bpm = playhead[ModelIds::bpm];

        // Save As through the real chooser, the name typed without its extension.
        focus (*window);
        run ({ "xdotool", "key", "--window", windowId (*window), "ctrl+shift+s" });
        answerChooser ("Save Project As", folder.getChildFile ("Road"), [&] { return saved.existsAsFile(); });
        ASSERT_TRUE (saved.existsAsFile()) << "nothing saved";
        // Quit: the application deletes its window at exit.
    }

    auto window = start();
    auto& main = mainOf (*window);
    juce::Component::SafePointer<RootEditor> first (main.getRootEditor());
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return first->hasKeyboardFocus (true); }, 3000));
    EXPECT_EQ (main.getRoot().getChildWithName (ModelIds::TRACK_LIST).getNumChildren(), 0);

    // A click on the page's empty background first, as a user's hand does.
    focus (*window);
    clickAt (xPositionOf (*window) + window->getLocalPoint (main.getRootEditor(), juce::Point<int> (200, 450)));
    TestSupport::pump (200);
    run ({ "xdotool", "key", "--window", windowId (*window), "ctrl+o" });
    answerChooser ("Open Project", saved, [&] { return first == nullptr; });
    ASSERT_EQ (first.getComponent(), nullptr) << "Open did not switch";

    const auto root = main.getRoot();
    const auto tracks = root.getChildWithName (ModelIds::TRACK_LIST);
    ASSERT_EQ (tracks.getNumChildren(), 1);
    EXPECT_EQ (tracks.getChild (0)[ModelIds::pluginName].toString(), "Trelin Test Synth");
    EXPECT_NE (tracks.getChild (0)[ModelIds::pluginNode].getObject(), nullptr) << "the plugin is loaded again";
    EXPECT_EQ ((int) root.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm], bpm);
    EXPECT_FALSE (main.getUndoManager().canUndo());
}
