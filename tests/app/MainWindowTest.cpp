// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-window checks on a real desktop window (the test script provides Xvfb and twm).
#include "app/Application.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "editor/ProjectFiles.h"
#include "support/AnsweredDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST (MainWindow, OpensTitledTrelinWithTheScaledContentSize)
{
    TRELIN_REQUIRE_DISPLAY();

    orbinApplication::MainWindow window ("Trelin");
    TestSupport::pump (100);

    EXPECT_EQ (window.getName(), "Trelin");
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isUsingNativeTitleBar());

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const float s = (float) (display->userArea.getHeight() - 40) / 830.0f;
    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getHeight(), (int) (s * 830.0f));
    EXPECT_EQ (content->getWidth(), (int) (s * editorWidth));
}

TEST (MainWindow, ConstrainerKeepsTheContentAspectRatioAndMinimum)
{
    TRELIN_REQUIRE_DISPLAY();

    orbinApplication::MainWindow window ("Trelin");
    TestSupport::pump (100);
    auto& constrainer = window.getBoundsConstrainer();
    auto* wrapped = constrainer.getWrappedConstrainer();
    ASSERT_NE (wrapped, nullptr);
    EXPECT_DOUBLE_EQ (wrapped->getFixedAspectRatio(), editorWidth / 830.0);
    EXPECT_EQ (wrapped->getMinimumWidth(), 283);
    EXPECT_EQ (wrapped->getMinimumHeight(), 207);
    EXPECT_EQ (window.getConstrainer(), &constrainer);

    auto* content = window.getContentComponent();
    const auto pos = window.getPosition();

    window.setBoundsConstrained ({ pos.x, pos.y, 100, 50 });
    TestSupport::pump (100);
    EXPECT_GE (content->getWidth(), 283);
    EXPECT_GE (content->getHeight(), 207);

    window.setBoundsConstrained ({ pos.x, pos.y, 900, 900 });
    TestSupport::pump (100);
    const auto ratio = content->getWidth() / (double) content->getHeight();
    EXPECT_NEAR (ratio, editorWidth / 830.0, 0.01);

    // The editor's logical layout never changes with the window.
    auto& main = dynamic_cast<MainComponent&> (*content);
    EXPECT_EQ (main.getRootEditor()->getBounds(), juce::Rectangle<int> (0, 0, 1135, 830));
}

TEST (MainWindow, BorderedConstrainerAppliesLimitsToTheContentInsideTheFrame)
{
    BorderedBoundsConstrainer constrainer;
    constrainer.setAdditionalBorder ({ 20, 4, 4, 4 });

    juce::Rectangle<int> bounds (0, 0, 100, 100);
    constrainer.checkBounds (bounds, { 0, 0, 1000, 800 }, { 0, 0, 5000, 5000 }, false, false, true, true);
    const auto content = constrainer.getAdditionalBorder().subtractedFrom (bounds);
    EXPECT_GE (content.getWidth(), 283);
    EXPECT_GE (content.getHeight(), 207);
    EXPECT_NEAR (content.getWidth() / (double) content.getHeight(), editorWidth / 830.0, 0.01);
    // The window manager is told the outer minimum.
    EXPECT_EQ (constrainer.getMinimumWidth(), 283 + 8);
    EXPECT_EQ (constrainer.getMinimumHeight(), 207 + 24);
}

TEST (MainWindow, RefusalShowsTheDialogWithItsText)
{
    TRELIN_REQUIRE_DISPLAY();

    orbinApplication::MainWindow window ("Trelin");
    auto& main = dynamic_cast<MainComponent&> (*window.getContentComponent());
    auto project = ModelDefaults::createRoot();
    project.getChildWithName (ModelIds::TRACK_LIST).appendChild (ModelDefaults::createTrack ("Nowhere", "VST3"), nullptr);
    main.loadProject (project);

    juce::DialogWindow* dialog = nullptr;
    ASSERT_TRUE (TestSupport::pumpUntil ([&]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* d = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                dialog = d;
        return dialog != nullptr;
    }));

    auto* label = dynamic_cast<juce::Label*> (dialog->getContentComponent());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Some plugins could not be located\nNowhere.VST3");
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    delete dialog;
}

TEST (MainWindow, ClosingAsksBeforeChangesAreLetGo)
{
    TRELIN_REQUIRE_DISPLAY();

    orbinApplication::MainWindow window ("Trelin");
    auto& main = dynamic_cast<MainComponent&> (*window.getContentComponent());
    auto dialogs = std::make_shared<DialogRequests>();
    main.makeFileDialogs = [dialogs] { return std::make_unique<AnsweredDialogs> (dialogs); };
    int quits = 0;
    window.quit = [&] { ++quits; };
    // The window manager's close request, as the window gets it.
    const auto close = [&] { window.getPeer()->handleUserClosingWindow(); TestSupport::pump (20); };
    const auto change = [&] (int bpm)
    {
        main.getUndoManager().beginNewTransaction();
        main.getRoot().getChildWithName (ModelIds::PLAYHEAD).setProperty (ModelIds::bpm, bpm, &main.getUndoManager());
    };

    // Nothing changed: the application quits at once.
    close();
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (dialogs->questions.empty());

    change (130);
    close();
    ASSERT_EQ (dialogs->questions.size(), 1u);
    EXPECT_EQ (quits, 1);
    // A second request while the question is open asks nothing more.
    close();
    EXPECT_EQ (dialogs->questions.size(), 1u);
    dialogs->answerQuestion (SaveAnswer::cancel);
    EXPECT_EQ (quits, 1);
    EXPECT_EQ ((int) main.getRoot().getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm], 130);

    // Save, cancelled in its chooser: still open.
    close();
    dialogs->answerQuestion (SaveAnswer::save);
    dialogs->answer (juce::File());
    EXPECT_EQ (quits, 1);

    close();
    dialogs->answerQuestion (SaveAnswer::dontSave);
    EXPECT_EQ (quits, 2);

    // Saved first, then quit.
    const auto file = TestSupport::temporaryHome().getChildFile ("Closing.tlnproject");
    close();
    dialogs->answerQuestion (SaveAnswer::save);
    dialogs->answer (file);
    EXPECT_EQ (quits, 3);
    EXPECT_EQ ((int) ProjectFiles::readProject (file).tree.getChildWithName (ModelIds::PLAYHEAD)[ModelIds::bpm], 130);
    close();
    EXPECT_EQ (quits, 4);
    EXPECT_TRUE (dialogs->questions.empty());
}
