// SPDX-License-Identifier: GPL-3.0-or-later
// The whole application with the controller emulated on its ports: the root processor
// finds the controller and the surface talks to it.
#include "app/MainComponent.h"
#include "PagePrinter.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/ControllerEmulator.h"
#include "support/TestSupport.h"
#include "surface/Remote.h"

#include <gtest/gtest.h>

namespace
{
using Rgb = ControllerEmulator::Rgb;

int countCommand (const std::vector<ControllerEmulator::Message>& messages, int command)
{
    int n = 0;
    for (const auto& m : messages)
        n += m.command == command ? 1 : 0;
    return n;
}

struct RemoteTest : public ::testing::Test
{
    ControllerEmulator controller;
    MainComponent main;

    RemoteTest() { controller.forwardChangesTo (main.getDeviceManager()); }

    // The root processor's device poll enables the controller's input and makes its output
    // the default; the surface then attaches and, at its own poll, sends the dump.
    bool linked()
    {
        return TestSupport::pumpUntil ([this]
                                       {
                                           auto* remote = main.getRemote();
                                           return remote != nullptr && remote->getInput().isAttached() && remote->getOutput().isConnected()
                                                  && countCommand (controller.dialogue(), 0x03) >= 61;
                                       });
    }

    Page page() { return juce::VariantConverter<Page>::fromVar (main.getRoot()[ModelIds::menuFromRemote]); }
};
} // namespace

TEST_F (RemoteTest, TheControllerIsFoundAndReceivesTheDump)
{
    ASSERT_TRUE (linked());

    const auto dump = controller.dialogue();
    EXPECT_EQ (countCommand (dump, 0x07), 14);
    EXPECT_EQ (countCommand (dump, 0x04), 61);
    EXPECT_EQ (countCommand (dump, 0x03), 61);

    // The page-zero colours of the global buttons.
    EXPECT_EQ (controller.buttonColour (0), Rgb::of (colourPalette::offWhite));
    EXPECT_EQ (controller.buttonColour (1), Rgb::of (colourPalette::blue));
    EXPECT_EQ (controller.buttonColour (3), Rgb::of (colourPalette::green));
    EXPECT_EQ (controller.buttonColour (4), Rgb::of (colourPalette::yellow));
    EXPECT_EQ (controller.buttonColour (5), Rgb::of (colourPalette::orange));

    // The note layout as the keyboard computed it.
    const auto notes = main.getRoot().getChildWithName (ModelIds::KEYBOARD).getChildWithName (ModelIds::NOTE_LIST);
    for (int i = 0; i < 61; ++i)
        EXPECT_EQ (controller.noteNumber (i), (int) notes.getChild (i)[ModelIds::noteNumber]) << i;
}

TEST_F (RemoteTest, HoldingTheLoopButtonShowsTheLoopPageUntilReleased)
{
    ASSERT_TRUE (linked());
    controller.clearDialogue();

    controller.pressButton (3);
    EXPECT_EQ (page(), Page::loop);
    EXPECT_EQ (controller.page(), 3);
    // The editor follows the controller's page.
    EXPECT_EQ ((int) main.getRoot()[ModelIds::menu], 3);

    controller.releaseButton (3);
    EXPECT_EQ (page(), Page::keyboard);
    EXPECT_EQ (controller.page(), 0);

    const auto dialogue = controller.dialogue();
    ASSERT_GE (dialogue.size(), 2u);
    EXPECT_EQ (dialogue.front().command, 0x00);
    EXPECT_EQ (dialogue.front().data[0], 3);
}

TEST_F (RemoteTest, ThePlayButtonStartsAndStopsThePlayhead)
{
    ASSERT_TRUE (linked());
    const auto playhead = main.getRoot().getChildWithName (ModelIds::PLAYHEAD);

    controller.pressButton (5);
    controller.releaseButton (5);
    EXPECT_TRUE ((bool) playhead[ModelIds::play]);
    EXPECT_EQ (controller.buttonColour (5), Rgb::of (colourPalette::green));

    controller.pressButton (5);
    controller.releaseButton (5);
    EXPECT_FALSE ((bool) playhead[ModelIds::play]);
    EXPECT_EQ (controller.buttonColour (5), Rgb::of (colourPalette::orange));
}

TEST_F (RemoteTest, TheUndoButtonUndoesAnEditorEdit)
{
    ASSERT_TRUE (linked());
    auto playhead = main.getRoot().getChildWithName (ModelIds::PLAYHEAD);
    auto& undoManager = main.getUndoManager();

    undoManager.beginNewTransaction();
    playhead.setProperty (ModelIds::bpm, 99, &undoManager);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return controller.buttonColour (8) == Rgb::of (colourPalette::offWhite); }));

    controller.pressButton (8);
    controller.releaseButton (8);
    EXPECT_EQ ((int) playhead[ModelIds::bpm], 120);
}

TEST_F (RemoteTest, AfterAProjectSwitchTheNewSurfaceSendsTheDumpAgainAndHearsTheController)
{
    ASSERT_TRUE (linked());
    auto* before = main.getRemote();

    auto project = ModelDefaults::createRoot();
    project.removeChild (project.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    main.loadProject (project);
    ASSERT_NE (main.getRemote(), before);
    controller.clearDialogue();

    // The old root processor lets go of the default output and the new one takes it again:
    // the notification of that change attaches the new input.
    ASSERT_TRUE (linked());
    EXPECT_EQ (page(), Page::keyboard);

    controller.pressButton (0);
    EXPECT_EQ (page(), Page::settings);
    EXPECT_EQ (controller.page(), 1);
    controller.releaseButton (0);
    EXPECT_EQ (controller.page(), 0);
}

TEST_F (RemoteTest, AProjectSwitchWhileTheLoopPageIsShownBringsTheControllerBackToPageZero)
{
    ASSERT_TRUE (linked());
    controller.pressButton (3);
    ASSERT_EQ (controller.page(), 3);

    auto project = ModelDefaults::createRoot();
    project.removeChild (project.getChildWithName (ModelIds::SOUND_LIST), nullptr);
    main.loadProject (project);
    controller.clearDialogue();

    ASSERT_TRUE (linked());
    EXPECT_EQ (page(), Page::keyboard);
    EXPECT_EQ (controller.page(), 0);

    // The button still held from before the switch returns to page 0 on release, as always.
    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 0);
    controller.pressButton (3);
    EXPECT_EQ (controller.page(), 3);
    controller.releaseButton (3);
    EXPECT_EQ (controller.page(), 0);
}
