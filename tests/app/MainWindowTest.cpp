// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-window checks on a real desktop window (the test script provides Xvfb and twm).
#include "WindowTools.h"
#include "app/Application.h"
#include "app/MainComponent.h"
#include "app/WindowFit.h"
#include "editor/RootEditor.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "editor/ProjectFiles.h"
#include "support/AnsweredDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
// Resizes the window as the window manager does when the user drags its corner; fails, saying
// what the X server and the window show, unless the window takes that size and keeps it.
::testing::AssertionResult resizeByWindowManager (orbinApplication::MainWindow& window, int w, int h)
{
    WindowTools::run ({ "xdotool", "windowsize", WindowTools::windowId (window), juce::String (w), juce::String (h) });
    auto& content = *window.getContentComponent();
    const auto sized = [&] { return content.getWidth() == w && content.getHeight() == h; };
    const auto kept = TestSupport::pumpUntil (sized, 10000) && (TestSupport::pump (300), sized());
    if (kept)
        return ::testing::AssertionSuccess();
    const auto x = WindowTools::xGeometryOf (window);
    return ::testing::AssertionFailure() << "asked for " << w << "x" << h << ": the content is " << content.getWidth() << "x" << content.getHeight()
                                         << ", the X window " << x.getWidth() << "x" << x.getHeight() << " at " << x.getPosition().toString();
}
} // namespace

TEST (MainWindow, OpensTitledTrelinWithTheScaledContentSize)
{
    TRELIN_REQUIRE_DISPLAY();

    orbinApplication::MainWindow window ("Trelin");
    TestSupport::pump (100);

    EXPECT_EQ (window.getName(), "Trelin");
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isUsingNativeTitleBar());

    // On the test screen, wider than the editor, the height decides: the work area's less a
    // title bar's allowance.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    ASSERT_GT (display->userArea.getWidth() / (double) display->userArea.getHeight(), editorWidth / 830.0);
    auto* content = window.getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getHeight(), display->userArea.getHeight() - 40);
    EXPECT_NEAR (content->getWidth() / (double) content->getHeight(), editorWidth / 830.0, 0.002);
}

TEST (MainWindow, FirstSizeFitsTheWorkAreasWidthAndHeightWithTheFrame)
{
    struct Case { juce::Rectangle<int> area; juce::BorderSize<int> frame; juce::Point<int> content; };
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, { 40, 0, 0, 0 }, { 1423, 1040 } },
        { { 0, 0, 1280, 1024 }, { 40, 0, 0, 0 }, { 1280, 935 } },      // narrow: the width decides
        { { 100, 50, 1000, 1000 }, { 19, 1, 1, 1 }, { 998, 729 } },
        { { 0, 0, 800, 600 }, { 40, 0, 0, 0 }, { 766, 560 } },
    };
    for (const auto& c : cases)
    {
        const auto size = WindowFit::contentSizeWithin (c.area, c.frame);
        EXPECT_EQ (size, c.content) << c.area.toString();
    }
}

// Where the frame goes, and what the window asks for to get it there: the offsets of twm (its
// frame's border outside the position it is asked for, its title bar below) and of openbox (the
// frame at the position asked for, its size reported once the window is framed), as measured.
TEST (MainWindow, TheFrameIsCentredWhateverTheWindowManagerDoesWithThePositionAskedFor)
{
    struct Centred { juce::Rectangle<int> area; juce::Point<int> frameSize, origin; };
    const Centred centred[] = {
        { { 0, 0, 1920, 1080 }, { 1423, 1080 }, { 248, 0 } },     // the assumed frame, as first asked
        { { 0, 0, 1920, 1080 }, { 1425, 1065 }, { 247, 7 } },     // openbox
        { { 0, 0, 1920, 1080 }, { 1427, 1071 }, { 246, 4 } },     // twm
        { { 100, 50, 1000, 800 }, { 600, 400 }, { 300, 250 } },
        { { 0, 30, 800, 600 }, { 900, 700 }, { 0, 30 } },         // larger than the area: its top-left corner shows
    };
    for (const auto& c : centred)
        EXPECT_EQ (WindowFit::centredFrameOrigin (c.area, c.frameSize), c.origin) << c.area.toString() << " " << c.frameSize.toString();

    // Nothing where the frame landed as no window manager puts it for the last ask: another ask
    // placed it (the framework's own, with a position it believed in), and a move worked out
    // from the last ask would put the frame elsewhere, off the screen even.
    const juce::BorderSize<int> none, openbox { 20, 1, 5, 1 };
    const juce::Point<int> twmContent { 2, 29 }, openboxContent { 1, 20 };
    using Last = std::optional<WindowFit::Ask>;
    struct Case { juce::Point<int> wanted; Last last; juce::Point<int> landed, contentInFrame; juce::BorderSize<int> knownNow; std::optional<juce::Point<int>> position; };
    const Case asks[] = {
        { { 246, 4 }, Last ({ { 248, 0 }, none }), { 246, -2 }, twmContent, none, juce::Point<int> { 248, 6 } },                 // twm
        { { 247, 7 }, Last ({ { 248, 0 }, none }), { 248, 0 }, openboxContent, openbox, juce::Point<int> { 248, 27 } },          // openbox, its frame reported after the first ask
        { { 247, 7 }, Last ({ { 300, 300 }, openbox }), { 299, 280 }, openboxContent, openbox, juce::Point<int> { 248, 27 } },   // openbox, its frame known all along
        { { 247, 7 }, Last ({ { 248, 27 }, openbox }), { 247, 7 }, openboxContent, openbox, juce::Point<int> { 248, 27 } },      // in place: the same ask again
        { { 247, 7 }, std::nullopt, { 247, -20 }, openboxContent, openbox, juce::Point<int> { 248, 27 } },                       // openbox's first showing: no ask to go by
        { { 246, 4 }, Last ({ { 248, 0 }, none }), { 246, 25 }, twmContent, none, std::nullopt },       // twm, after the framework asked for where the content went
        { { 247, 7 }, Last ({ { 248, 0 }, none }), { 0, 0 }, openboxContent, openbox, std::nullopt },   // openbox, after the framework asked for another place
        { { 247, 7 }, Last ({ { 248, 0 }, none }), { 228, 0 }, openboxContent, openbox, std::nullopt }, // left of anything the ask could give
    };
    for (const auto& a : asks)
        EXPECT_EQ (WindowFit::positionForFrameAt (a.wanted, a.last, a.landed, a.contentInFrame, a.knownNow), a.position) << a.landed.toString();
}

TEST (MainWindow, TheWindowAndItsFrameLieOnTheScreen)
{
    TRELIN_REQUIRE_X_INPUT();

    orbinApplication::MainWindow window ("Trelin");
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return window.isShowing(); }));
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto area = display->userArea;
    // The window manager's whole frame, its border included, centred in the work area (a pixel
    // of rounding either way), once the window manager has framed the window and it has been
    // placed; the title bar above the content.
    juce::Rectangle<int> frame;
    juce::StringArray seen;
    const auto centred = [&] {
        frame = WindowTools::xFrameOf (window);
        if (seen.isEmpty() || seen[seen.size() - 1] != frame.toString())
            seen.add (frame.toString());
        return area.contains (frame) && std::abs ((frame.getX() - area.getX()) - (area.getRight() - frame.getRight())) <= 2
               && std::abs ((frame.getY() - area.getY()) - (area.getBottom() - frame.getBottom())) <= 2;
    };
    EXPECT_TRUE (WindowTools::pollUntil (centred, 10000)) << "frames seen: " << seen.joinIntoString (" -> ") << " in " << area.toString();
    const auto client = WindowTools::xPositionOf (window);
    const juce::Rectangle<int> content (client.x, client.y, window.getWidth(), window.getHeight());
    EXPECT_LT (frame.getY(), content.getY()) << "the title bar above the content";
    EXPECT_TRUE (area.contains (content)) << content.toString() << " in " << area.toString();
}

// A place or a size that someone else gives the window as it shows (the user, a window manager)
// is the one it keeps: the placing of its frame never moves it back, nor gives it its old size.
TEST (MainWindow, APlaceOrSizeGivenAsTheWindowShowsIsKept)
{
    TRELIN_REQUIRE_X_INPUT();

    struct Case
    {
        const char* what;
        const char* command;
        int a, b;
    };
    const Case cases[] = { { "moved", "windowmove", 100, 100 }, { "sized", "windowsize", 1000, 732 } };
    for (const auto& c : cases)
    {
        orbinApplication::MainWindow window ("Trelin");
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return window.isShowing(); }));
        const auto before = WindowTools::xGeometryOf (window);
        WindowTools::run ({ "xdotool", c.command, WindowTools::windowId (window), juce::String (c.a), juce::String (c.b) });
        // What the window system shows once the change has arrived, then once nothing has changed
        // for a second (the placing ends within seconds).
        juce::Rectangle<int> given, last;
        ASSERT_TRUE (WindowTools::pollUntil ([&] { given = WindowTools::xGeometryOf (window); return given != before; }, 10000))
            << c.what << ": the window stayed at " << before.toString();
        juce::StringArray seen { given.toString() };
        int still = 0;
        WindowTools::pollUntil ([&] {
            const auto now = WindowTools::xGeometryOf (window);
            still = now == last ? still + 1 : 0;
            if (now != last && now != given)
                seen.add (now.toString());
            last = now;
            return still >= 10;
        }, 15000);
        if (std::string (c.command) == "windowmove")
            EXPECT_EQ (last.getPosition(), given.getPosition()) << c.what << ": the content seen at " << seen.joinIntoString (" -> ");
        EXPECT_EQ (last.getWidth(), given.getWidth()) << c.what << ": the content seen at " << seen.joinIntoString (" -> ");
        EXPECT_EQ (last.getHeight(), given.getHeight()) << c.what << ": the content seen at " << seen.joinIntoString (" -> ");
    }
}

// On a loaded machine each turn of the message loop takes long, so timers fire far less often
// than asked while the clock runs on; the framework lets go of a window's paint buffer after 3 s
// without a paint, and as it makes a new one it asks the window system for the window's place
// again, which twm takes as the frame's: the window drops by its title bar. An idle window
// keeps its place through such a stretch, through holds of the message thread longer than 3 s,
// and through the paint after them.
TEST (MainWindow, AnIdleWindowKeepsItsPlaceWhileTheMessageLoopIsSlow)
{
    TRELIN_REQUIRE_X_INPUT();

    auto window = WindowTools::start();
    const auto before = WindowTools::xGeometryOf (*window);

    // Every turn of the loop held up for 50 ms, for 8 s.
    struct SlowLoop : juce::Timer
    {
        void timerCallback() override
        {
            for (const auto until = juce::Time::getMillisecondCounterHiRes() + 50.0; juce::Time::getMillisecondCounterHiRes() < until;)
            {
            }
        }
    } slow;
    slow.startTimer (1);
    TestSupport::pump (8000);
    slow.stopTimer();

    // The message thread held up for longer than 3 s at once (a round trip to a slow X server,
    // the process left unscheduled), a few times: as the loop comes back, the framework's check
    // of its buffer may come before any other timer's turn.
    for (int stall = 0; stall < 4; ++stall)
    {
        juce::MessageManager::callAsync ([] { juce::Thread::sleep (3300); });
        TestSupport::pump (300);
    }

    window->getContentComponent()->repaint();
    juce::Rectangle<int> after;
    WindowTools::pollUntil ([&] { after = WindowTools::xGeometryOf (*window); return after != before; }, 1000);
    EXPECT_EQ (after, before) << "the window moved from " << before.toString() << " to " << after.toString();
}

// The whole editor shows in any window: scaled to fit the width and the height, and centred.
TEST (MainWindow, TheEditorFitsAndIsCentredInWindowsOfEveryShape)
{
    TRELIN_REQUIRE_X_INPUT();

    orbinApplication::MainWindow window ("Trelin");
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return window.isShowing(); }));
    TestSupport::pump (300);
    auto& main = WindowTools::mainOf (window);
    auto* editor = main.getRootEditor();
    auto& toolbar = editor->getToolbar();

    for (const auto size : { juce::Point<int> (800, 700), juce::Point<int> (1400, 500), juce::Point<int> (1000, 732) })
    {
        ASSERT_TRUE (resizeByWindowManager (window, size.x, size.y));
        WindowTools::screenshot (window, WindowTools::screenshotFolder().getChildFile ("window-" + juce::String (size.x) + "x" + juce::String (size.y) + ".png"));

        // A pixel of slack: the scaled bounds are rounded outwards.
        const auto content = main.getScreenBounds().expanded (1);
        const auto shown = editor->getScreenBounds();
        EXPECT_TRUE (content.contains (shown)) << shown.toString() << " in " << content.toString();
        for (auto* c : { static_cast<juce::Component*> (&toolbar.getRecordButton()), static_cast<juce::Component*> (&toolbar.getMasterGainSlider()),
                         static_cast<juce::Component*> (&toolbar.getPanicButton()), static_cast<juce::Component*> (&editor->getSliderBar()),
                         static_cast<juce::Component*> (&toolbar.getMenuButton()) })
            EXPECT_TRUE (content.contains (c->getScreenBounds())) << size.toString() << ": " << c->getScreenBounds().toString();
        // One side touches the window, the other is split evenly.
        EXPECT_TRUE (shown.getWidth() >= size.x - 1 || shown.getHeight() >= size.y - 1) << shown.toString();
        EXPECT_NEAR (shown.getX() - content.getX(), content.getRight() - shown.getRight(), 1) << size.toString();
        EXPECT_NEAR (shown.getY() - content.getY(), content.getBottom() - shown.getBottom(), 1) << size.toString();
        // The logical layout stays as it is.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1135, 830));
    }

    // A real click lands on the record button's menu where it shows, in the narrow window too.
    ASSERT_TRUE (resizeByWindowManager (window, 800, 700));
    auto playhead = main.getRoot().getChildWithName (ModelIds::PLAYHEAD);
    playhead.setProperty (ModelIds::recordEnable, true, nullptr);
    TestSupport::pump (5000); // past the framework's splash screen
    WindowTools::focus (window);
    WindowTools::clickAt (WindowTools::xCentreOf (window, toolbar.getRecordButton()));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return (bool) playhead[ModelIds::record]; }, 3000));
    playhead.setProperty (ModelIds::record, false, nullptr);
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
