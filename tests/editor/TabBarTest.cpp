// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "app/MainComponent.h"
#include "editor/RootEditor.h"
#include "model/Constants.h"
#include "model/ModelDefaults.h"
#include "model/ModelIds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The main component in a window of its own at the editor's logical size.
struct TabApp
{
    TabApp()
    {
        // The bounds are set before the window wraps the component, so the window opens at the
        // editor's logical size of 1135 by 830.
        main.setBounds (0, 0, 1135, 830);
        window = std::make_unique<EditorTest::OnDesktop> (main);
    }

    TabBar& bar() { return main.getRootEditor()->getTabBar(); }
    juce::ValueTree root() { return main.getRoot(); }
    int menu() { return root()[ModelIds::menu]; }
    void setMenu (int m) { root().setProperty (ModelIds::menu, m, nullptr); }
    // The tests below show that a value other than 0 here hands the bar to the controller.
    // Captions go blank, colours follow that page, and clicks are ignored. Writing 0 gives the bar
    // back to the editor.
    void setRemote (int r) { root().setProperty (ModelIds::menuFromRemote, r, nullptr); }

    void clickTab (int tab)
    {
        auto& button = bar().getButton (tab);
        // The click goes through the window's input at the button's centre rather than calling the
        // button, so it is hit-tested as a user's click would be.
        window->input().click (window->at (button, button.getLocalBounds().getCentre()));
    }

    // Which tabs are lit, by their initials: upper case lit, lower case not.
    juce::String lit()
    {
        // Builds one letter per tab from its caption's initial. With Loops lit this gives "ssLs".
        // Settings and Sounds share the letter s, so only the position tells them apart.
        juce::String s;
        for (int i = 0; i < 4; ++i)
        {
            const juce::String letter = juce::String::charToString (TabBar::tabs[(size_t) i].caption[0]);
            s << (bar().getButton (i).getToggleState() ? letter.toUpperCase() : letter.toLowerCase());
        }
        return s;
    }

    juce::String captions()
    {
        juce::StringArray texts;
        for (int i = 0; i < 4; ++i)
            texts.add (bar().getLabel (i).getText());
        return texts.joinIntoString ("|");
    }

    // Which tabs are drawn in their own colour (upper case) or dark grey (lower case).
    juce::String coloured()
    {
        // The bar is rendered off screen, and each button's pixels are compared with a tolerance
        // of 8. A tab showing both colours or neither yields "?", so any mix fails the comparison.
        const auto image = EditorTest::render (bar());
        juce::String s;
        for (int i = 0; i < 4; ++i)
        {
            const auto area = bar().getButton (i).getBounds();
            bool own = false, grey = false;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    own |= EditorTest::near (pixel, TabBar::tabs[(size_t) i].colour, 8);
                    grey |= EditorTest::near (pixel, colourPalette::darkGrey, 8);
                }
            const juce::String letter = juce::String::charToString (TabBar::tabs[(size_t) i].caption[0]);
            s << (own && ! grey ? letter.toUpperCase() : grey && ! own ? letter.toLowerCase() : juce::String ("?"));
        }
        return s;
    }

    // Nests preset in category in bank under the sound list's bank list. The preset is returned so
    // a test can toggle its select property.
    juce::ValueTree addPreset()
    {
        auto bank = ModelDefaults::createBank ("Bank");
        auto category = ModelDefaults::createCategory ("Category");
        auto preset = ModelDefaults::createPreset ("Pad", "Category", "Bank", "Synth", "VST3", {});
        category.getChildWithName (ModelIds::PRESET_LIST).appendChild (preset, nullptr);
        bank.getChildWithName (ModelIds::CATEGORY_LIST).appendChild (category, nullptr);
        root().getChildWithName (ModelIds::SOUND_LIST).getChildWithName (ModelIds::BANK_LIST).appendChild (bank, nullptr);
        return preset;
    }

    // The window is declared after main, so it is destroyed first and never outlives the component
    // it shows.
    MainComponent main;
    std::unique_ptr<EditorTest::OnDesktop> window;
};
} // namespace

TEST (TabBar, Layout)
{
    MainComponent main;
    main.setSize (1135, 830);
    auto& bar = main.getRootEditor()->getTabBar();
    for (int i = 0; i < 4; ++i)
    {
        // Rows are 120 px apart. Tab 2's button spans y 375 to 425, and its label starts at 423,
        // 48 px below the button's top.
        EXPECT_EQ (bar.getButton (i).getBounds(), juce::Rectangle<int> (20, 135 + 120 * i, 50, 50));
        EXPECT_EQ (bar.getLabel (i).getBounds(), juce::Rectangle<int> (0, 183 + 120 * i, 90, 25));
        EXPECT_EQ (bar.getLabel (i).getJustificationType(), juce::Justification::centredTop);
        EXPECT_EQ (bar.getLabel (i).findColour (juce::Label::textColourId), TabBar::tabs[(size_t) i].colour);
    }
}

TEST (TabBar, ClicksChooseThePageAndASecondClickPageZero)
{
    TRELIN_REQUIRE_DISPLAY();
    TabApp app;
    EXPECT_EQ (app.lit(), "ssls");
    EXPECT_EQ (app.captions(), "Settings|Sounds|Loops|Snaps");

    struct Case { int menuBefore, tab, menuAfter; const char* lit; };
    // Each tab opens one page: 0 opens 1, 1 opens 2, 2 opens 3 and 3 opens 5. A click on the tab
    // already lit returns to page 0. Sub-pages 4 and 6 light no tab here, so a click from them
    // goes back to 0 only for the tab tied to that sub-page.
    const Case cases[] = {
        { 0, 1, 2, "sSls" }, { 2, 1, 0, "ssls" }, { 0, 0, 1, "Ssls" }, { 1, 3, 5, "sslS" },
        { 5, 3, 0, "ssls" }, { 0, 2, 3, "ssLs" }, { 4, 2, 0, "ssls" }, { 6, 3, 0, "ssls" }, { 4, 1, 2, "sSls" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.menuBefore) + " " + TabBar::tabs[(size_t) c.tab].caption);
        app.setMenu (c.menuBefore);
        app.clickTab (c.tab);
        EXPECT_EQ (app.menu(), c.menuAfter);
        EXPECT_EQ (app.lit(), c.lit);
    }

    // A sub-page keeps the tab it was entered from lit; entered directly, none.
    app.setMenu (3);
    // Page 4 entered from 3 keeps Loops lit. The next lines enter it from 0 and expect no tab lit.
    app.setMenu (4);
    EXPECT_EQ (app.lit(), "ssLs");
    app.setMenu (0);
    app.setMenu (4);
    EXPECT_EQ (app.lit(), "ssls");
    app.setMenu (6);
    EXPECT_EQ (app.lit(), "ssls");

    // Recording locks the bar: a click does nothing.
    app.setMenu (0);
    auto playhead = app.root().getChildWithName (ModelIds::PLAYHEAD);
    playhead.setProperty (ModelIds::recordEnable, true, nullptr);
    playhead.setProperty (ModelIds::record, true, nullptr);
    app.clickTab (1);
    // With record set, the click on Sounds leaves the page at 0 instead of 2.
    EXPECT_EQ (app.menu(), 0);
    playhead.setProperty (ModelIds::record, false, nullptr);
}

TEST (TabBar, FollowsTheControllersPage)
{
    TRELIN_REQUIRE_DISPLAY();
    TabApp app;
    // While the editor leads, every tab is drawn in its own colour.
    EXPECT_EQ (app.coloured(), "SSLS");

    app.setRemote (2);
    EXPECT_EQ (app.captions(), "|||");
    EXPECT_EQ (app.coloured(), "sSls");
    // The page is read after the controller takes over. The click is then checked against that
    // value, not against a fixed page.
    const int menuBefore = app.menu(); // the engine may have followed the controller there
    app.clickTab (2);
    EXPECT_EQ (app.menu(), menuBefore) << "no clicks while the controller leads";

    // The controller's sound page: "New Track" once a preset is chosen.
    auto preset = app.addPreset();
    // Selecting a preset under the controller's sound page captions only the Sounds tab "New
    // Track".
    preset.setProperty (ModelIds::select, true, nullptr);
    EXPECT_EQ (app.captions(), "|New Track||");
    preset.setProperty (ModelIds::select, false, nullptr);
    EXPECT_EQ (app.captions(), "|||");

    // A sub-page keeps the colours; back on the keyboard page everything returns.
    app.setRemote (4);
    EXPECT_EQ (app.coloured(), "sSls");
    // Remote page 5 colours Snaps, just as page 5 lights Snaps from the editor. Page 4 keeps
    // Sounds coloured, as page 2 does.
    app.setRemote (5);
    EXPECT_EQ (app.coloured(), "sslS");
    app.setRemote (1);
    EXPECT_EQ (app.coloured(), "Ssls");
    app.setRemote (0);
    EXPECT_EQ (app.coloured(), "SSLS");
    EXPECT_EQ (app.captions(), "Settings|Sounds|Loops|Snaps");
    app.clickTab (2);
    // Once the controller lets go with 0, clicks work again: Loops opens page 3.
    EXPECT_EQ (app.menu(), 3);

    // A preset chosen while the editor leads leaves the caption alone.
    preset.setProperty (ModelIds::select, true, nullptr);
    EXPECT_EQ (app.captions(), "Settings|Sounds|Loops|Snaps");
}
