// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTestSupport.h"
#include "app/WindowTools.h"
#include "editor/ButtonLookAndFeels.h"
#include "editor/ColourRules.h"
#include "editor/DrawableButton.h"
#include "editor/Icons.h"
#include "model/Constants.h"
#include "support/TestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <optional>

using EditorTest::near;

// All four font queries, including the label's own look-and-feel, which falls back to the
// installed default, must come back as the embedded Lekton Bold at 14 points.
TEST (LookAndFeel, ButtonLabelAndPopupTextsGetLektonBoldAtFourteenPoints)
{
    EditorTest::ScopedAppLookAndFeel app;
    juce::TextButton button ("Play");
    juce::Label label ({}, "1.0.1");

    // The button font is asked for at a button height of 30. It still comes back at 14 points, so
    // the text size does not follow the button's height.
    const juce::Font fonts[] = { app.lookAndFeel.getTextButtonFont (button, 30), app.lookAndFeel.getLabelFont (label),
                                 app.lookAndFeel.getPopupMenuFont(), label.getLookAndFeel().getLabelFont (label) };
    for (const auto& font : fonts)
    {
        auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Lekton");
        EXPECT_EQ (typeface->getStyle(), "Bold");
        EXPECT_NEAR (font.getHeightInPoints(), 14.0f, 0.01f);
    }

    // A label paints its text in the embedded font: Lekton's glyphs are narrower than the
    // system's sans-serif at the same height.
    EXPECT_LT (fonts[1].getStringWidthFloat ("Settings Sounds Loops"),
               juce::Font ("DejaVu Sans", fonts[1].getHeight(), juce::Font::bold).getStringWidthFloat ("Settings Sounds Loops"));
}

namespace
{
// A label of the given text painted at the look-and-feel's label size: with the application's
// look-and-feel (the default font), or with a plain one in the given font.
juce::Image paintLabel (const juce::String& text, std::optional<juce::Font> font = {})
{
    // This look-and-feel is set only when a font is given. The comparison renders then use exactly
    // that font, not the application's label font.
    juce::LookAndFeel_V4 plain;
    juce::Label label ({}, text);
    label.setSize (200, 24);
    if (font)
    {
        label.setLookAndFeel (&plain);
        label.setFont (*font);
    }
    auto image = EditorTest::render (label);
    // Detaches the label from the local look-and-feel before the label is returned from and both
    // are destroyed.
    label.setLookAndFeel (nullptr);
    return image;
}

// Counts pixels with any coverage at all. A label that draws its characters as blanks stays near
// zero.
int inkedPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

// Pixels whose coverage differs by more than 16 of 255. This passes small anti-aliasing noise and
// catches different glyph shapes. Both images must be the same size, and paintLabel's 200 x 24
// ensures that.
int pixelsInkedDifferently (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += std::abs (a.getPixelAt (x, y).getAlpha() - b.getPixelAt (x, y).getAlpha()) > 16 ? 1 : 0;
    return n;
}

// A character counts as present in Lekton only when it maps to exactly one glyph whose outline has
// something in it. A character that maps to no glyph, or to an empty one, fails.
bool lektonHasOutline (juce::juce_wchar c)
{
    auto typeface = LookAndFeel::embeddedTypeface();
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    juce::Path outline;
    return glyphs.size() == 1 && typeface->getOutlineForGlyph (glyphs[0], outline) && ! outline.isEmpty();
}
} // namespace

// Names of plugins and presets with letters of both Latin subsets draw in Lekton, not in a
// fallback and not as blanks.
TEST (LookAndFeel, AccentedLettersOfBothSubsetsDrawInLekton)
{
    EditorTest::ScopedAppLookAndFeel app;
    const auto lekton = juce::Font (LookAndFeel::embeddedTypeface()).withPointHeight (14.0f);
    const auto dejaVu = juce::Font ("DejaVu Sans", lekton.getHeight(), juce::Font::bold);
    // Fails unless DejaVu Sans is really installed. Otherwise the check that Lekton draws
    // differently from it would compare a substitute.
    ASSERT_EQ (dejaVu.getTypefacePtr()->getName(), "DejaVu Sans");

    const char* const texts[] = {
        "\xc3\xa9", "\xc3\xbc", "\xc3\x9f", // é ü ß
        "Fl\xc3\xbbte", "B\xc3\xa4renklau", // Flûte Bärenklau
        "\xc5\x81\xc3\xb3" "d\xc5\xba", "Dvo\xc5\x99\xc3\xa1k", // Łódź Dvořák (latin-ext)
        "\xc5\x90r\xc5\x9f\xc4\x81", // Őrşā (latin-ext)
    };
    for (const char* utf8 : texts)
    {
        // The texts are written as UTF-8 bytes and decoded here.
        const auto text = juce::String::fromUTF8 (utf8);
        // Each character is checked on its own, so a single missing accented letter is reported by
        // itself.
        for (auto c : text)
            EXPECT_TRUE (lektonHasOutline (c)) << juce::String::charToString (c);

        const auto drawn = paintLabel (text);
        // More than 20 inked pixels shows the text was drawn, not left blank.
        EXPECT_GT (inkedPixels (drawn), 20) << text;
        // The default rendering matches the one forced to Lekton pixel for pixel, so no character
        // fell back to another typeface.
        EXPECT_EQ (pixelsInkedDifferently (drawn, paintLabel (text, lekton)), 0) << text;
        // It also differs clearly from DejaVu Sans, which shows that the pixel comparison can tell
        // the two fonts apart.
        EXPECT_GT (pixelsInkedDifferently (drawn, paintLabel (text, dejaVu)), 20) << text;
    }

    // Neither subset has the circumflex accent or the backtick as characters, so the font
    // cannot draw them.
    for (const juce::juce_wchar c : { (juce::juce_wchar) '^', (juce::juce_wchar) '`' })
        EXPECT_FALSE (lektonHasOutline (c)) << juce::String::charToString (c);
}

// Windows loads fonts from memory only as TrueType or OpenType, and a second "Lekton Bold" file
// would replace the first in the typeface cache: one TrueType font is embedded.
TEST (LookAndFeel, TheOneEmbeddedFontIsTrueType)
{
    // Finds the embedded resources that are fonts by the extension of their original file name.
    juce::StringArray fonts;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto extension = juce::File (BinaryData::originalFilenames[i]).getFileExtension().toLowerCase();
        if (juce::StringArray { ".ttf", ".otf", ".ttc", ".woff", ".woff2" }.contains (extension))
            fonts.add (BinaryData::namedResourceList[i]);
    }
    ASSERT_EQ (fonts.size(), 1) << fonts.joinIntoString (", ");

    int size = 0;
    // Reads the font's bytes by its resource name. The size comes back through the out parameter.
    const auto* data = reinterpret_cast<const unsigned char*> (BinaryData::getNamedResource (fonts[0].toRawUTF8(), size));
    // At least the four header bytes must be there before the first big-endian word is read.
    ASSERT_GE (size, 4);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (data), 0x00010000u); // the TrueType outline version
}

TEST (LookAndFeel, TheFontIsRegisteredOnceAndNewInstancesLeaveTheTypefaceCacheAlone)
{
    // Takes both typeface pointers before the look-and-feels are made, so later pointers can be
    // compared with these.
    EditorTest::ScopedAppLookAndFeel app;
    const auto embedded = LookAndFeel::embeddedTypeface();
    const auto cachedSystemFace = juce::Font ("DejaVu Sans", 12.0f, juce::Font::plain).getTypefacePtr();

    {
        // The inner scope makes sure all 50 instances are built and destroyed before the checks.
        // Building a look-and-feel must neither load the font again nor disturb the cache's system
        // typeface.
        std::vector<std::unique_ptr<LookAndFeel>> many;
        for (int i = 0; i < 50; ++i)
            many.push_back (std::make_unique<RoundButtonLookAndFeel>());
    }

    // The same typeface pointer shows the font was registered once.
    EXPECT_EQ (LookAndFeel::embeddedTypeface(), embedded);
    EXPECT_EQ (juce::Font ("DejaVu Sans", 12.0f, juce::Font::plain).getTypefacePtr(), cachedSystemFace);
}

TEST (LookAndFeel, ColourScheme)
{
    LookAndFeel lf;
    EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId), colourPalette::background);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), colourPalette::darkGrey);
    EXPECT_EQ (lf.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::UIColour::widgetBackground),
               colourPalette::darkGrey);
    // The ids are cast to int so that enums of different classes fit in one list. Each of these
    // backgrounds and outlines is hidden by being transparent.
    for (const int id : { (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId,
                          (int) juce::ComboBox::outlineColourId, (int) juce::Slider::textBoxOutlineColourId,
                          (int) juce::TextEditor::focusedOutlineColourId, (int) juce::Label::backgroundWhenEditingColourId })
        EXPECT_EQ (lf.findColour (id), colourPalette::transparent) << id;
    EXPECT_EQ (lf.findColour (juce::Slider::rotarySliderOutlineColourId), colourPalette::darkGrey);
}

// The framework's alert windows give their text fields the combo box's outline colour, which
// this look hides, and fill them with the alert's own background colour. The one such field the
// application shows, the name in the file choosers' "New Folder" dialog, is seen as a box.
TEST (LookAndFeel, TheNewFolderNameFieldIsSeenAsABox)
{
    TRELIN_REQUIRE_DISPLAY();
    EditorTest::ScopedAppLookAndFeel app;
    // A fresh folder in the temporary home, so the browser opens on known contents.
    const auto folder = TestSupport::temporaryHome().getChildFile ("chooser");
    ASSERT_TRUE (folder.createDirectory());
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        folder, nullptr, nullptr);
    // Built as the application would build it, with the alert background colour taken from the
    // look-and-feel.
    juce::FileChooserDialogBox chooser ("Save Preset", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));
    chooser.centreWithDefaultSize();
    chooser.setVisible (true);
    auto* newFolder = WindowTools::buttonTitled (chooser, "New Folder");
    ASSERT_NE (newFolder, nullptr);
    // A real click through the window's peer, at the button's centre converted to chooser
    // coordinates, opens the dialog as a user would.
    EditorTest::PeerMouse (chooser).click (chooser.getLocalPoint (newFolder, newFolder->getLocalBounds().getCentre()).toFloat());

    juce::Component::SafePointer<juce::AlertWindow> alert;
    // The dialog appears as the modal component some time after the click. The test polls for up
    // to 3 seconds and keeps it in a SafePointer, which turns null once the window is deleted.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return (alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }, 3000))
        << "no New Folder dialog";
    auto* field = WindowTools::findTextEditor (*alert);
    ASSERT_NE (field, nullptr);
    // Renders the alert and lists the sides of the text field that cannot be told from the alert's
    // background. An empty list means all four sides show.
    const auto notSeen = WindowTools::sidesNotSeen (EditorTest::render (*alert), field->getBounds(),
                                                    alert->findColour (juce::AlertWindow::backgroundColourId));
    EXPECT_TRUE (notSeen.isEmpty()) << "sides lost in the dialog's background: " << notSeen.joinIntoString (", ");

    // Closes the dialog and waits until it is deleted, before the scoped look-and-feel is
    // uninstalled at the end of the test.
    alert->exitModalState (0);
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return alert == nullptr; }, 3000));
}

// The file chooser's name field, with a name in it, is seen as a box whether it has the keys or
// not (this look hides the focused outline the framework draws instead of the box).
TEST (LookAndFeel, TheChoosersNameFieldIsSeenAsABoxWithAndWithoutTheKeys)
{
    // The focus pass uses xdotool, so this test needs X input as well as a display.
    TRELIN_REQUIRE_X_INPUT();
    EditorTest::ScopedAppLookAndFeel app;
    const auto folder = TestSupport::temporaryHome().getChildFile ("chooser-field");
    ASSERT_TRUE (folder.createDirectory());
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        folder, nullptr, nullptr);
    juce::FileChooserDialogBox chooser ("Save Preset", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));
    chooser.centreWithDefaultSize();
    chooser.setVisible (true);
    auto* field = WindowTools::findTextEditor (browser);
    ASSERT_NE (field, nullptr);
    // The field gets a name without a change notification, since the box has to be visible with
    // text in it.
    field->setText ("Sketch", false);
    const auto ground = chooser.findColour (juce::ResizableWindow::backgroundColourId);

    // The pass without the keys must come first. The second pass grabs the focus and never gives
    // it back.
    for (const bool withKeys : { false, true })
    {
        SCOPED_TRACE (withKeys ? "with the keys" : "without the keys");
        if (withKeys)
        {
            // Gives the chooser's X window the input focus and waits for that. Until then the
            // field's grab does not take.
            WindowTools::run ({ "xdotool", "windowfocus", "--sync", WindowTools::windowId (chooser) });
            // Keeps grabbing until the field reports the focus, for up to 3 seconds. The assertion
            // below fails the pass if it never arrives.
            TestSupport::pumpUntil ([&] {
                field->grabKeyboardFocus();
                return field->hasKeyboardFocus (false);
            }, 3000);
        }
        ASSERT_EQ (field->hasKeyboardFocus (false), withKeys);
        // The browser alone on the chooser's ground: the framework's splash covers a corner of
        // every window for its first seconds.
        juce::Image picture (juce::Image::RGB, browser.getWidth(), browser.getHeight(), true);
        {
            juce::Graphics g (picture);
            g.fillAll (ground);
            browser.paintEntireComponent (g, true);
        }
        const auto notSeen = WindowTools::sidesNotSeen (picture, field->getBounds(), ground);
        EXPECT_TRUE (notSeen.isEmpty()) << "sides lost in the chooser's background: " << notSeen.joinIntoString (", ");
    }
}

// Each channel is multiplied and truncated while alpha stays as it is. For example, 0xa4 (164) x
// 0.714 = 117.1 gives 117, and 0xda (218) gives 155.7 truncated to 155, not rounded to 156. The
// second case shows this again: 0xfe gives 181.4, so 0xb5.
TEST (ColourRules, TruncatingChannelScalesKeepAlpha)
{
    struct Case { juce::uint32 in; float factor; juce::uint32 out; };
    // In the last two cases, 0xff x 0.625 = 159.4 gives 0x9f, 0x80 x 0.625 = 80 gives 0x50, and
    // alpha 0x80 stays.
    const Case cases[] = {
        { 0xff00a4da, 0.71428573f, 0xff00759b }, // blue's off state: (0, 117, 155)
        { 0xfffffffe, 0.71428573f, 0xffb6b6b5 },
        { 0x80ff0000, 0.625f, 0x809f0000 },
        { 0xff008000, 0.625f, 0xff005000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ColourRules::scaledRgb (juce::Colour (c.in), c.factor), juce::Colour (c.out)) << std::hex << c.in;
}

TEST (Icons, EveryIconParsesAndIsDrawnOnlyInTheInk)
{
    // Walks every value of the Icon enum up to its count, so a newly added icon is checked without
    // changing the test.
    for (int i = 0; i < (int) Icon::count; ++i)
    {
        const auto icon = (Icon) i;
        auto inked = Icons::create (icon, juce::Colours::white);
        ASSERT_NE (inked, nullptr) << Icons::name (icon);
        const auto drawn = EditorTest::renderDrawable (*inked, 100, 100);
        bool any = false;
        // Stops at the first inked pixel. One pixel is enough to show the icon drew something.
        for (int y = 0; y < 100 && ! any; ++y)
            for (int x = 0; x < 100 && ! any; ++x)
                any = drawn.getPixelAt (x, y).getAlpha() > 0;
        EXPECT_TRUE (any) << Icons::name (icon);

        // With the ink made invisible only the redo outline may remain.
        auto hidden = Icons::create (icon, colourPalette::transparent);
        const auto none = EditorTest::renderDrawable (*hidden, 100, 100);
        int visible = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                visible += none.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        if (icon == Icon::redoIcon)
            EXPECT_GT (visible, 0);
        else
            EXPECT_EQ (visible, 0) << Icons::name (icon);
    }
}

// Each icon's content area must match its expected width and height. The 0.01 tolerance covers the
// fractional sizes of the play and plus icons.
TEST (Icons, ViewBoxes)
{
    struct Case { Icon icon; float w, h; };
    const Case cases[] = {
        { Icon::settingsIconFilled, 50, 50 }, { Icon::panicIcon, 50, 50 }, { Icon::undoIcon, 40, 50 },
        { Icon::redoIcon, 40, 50 }, { Icon::undoRedoDividerIcon, 80, 50 }, { Icon::halfStadiumLeftIcon, 40, 50 },
        { Icon::arrowUpIcon, 20, 20 }, { Icon::playIcon, 12.46f, 12.46f }, { Icon::plusIcon, 12.47f, 12.47f },
        { Icon::sliderBarIcon, 330, 50 },
    };
    for (const auto& c : cases)
    {
        auto d = Icons::create (c.icon);
        auto* composite = dynamic_cast<juce::DrawableComposite*> (d.get());
        ASSERT_NE (composite, nullptr) << Icons::name (c.icon);
        const auto box = composite->getContentArea();
        EXPECT_NEAR (box.getWidth(), c.w, 0.01f) << Icons::name (c.icon);
        EXPECT_NEAR (box.getHeight(), c.h, 0.01f) << Icons::name (c.icon);
    }
}

namespace
{
// A record button with its own round look-and-feel, the filled form as the on image and, if asked,
// the ring as the off image. A null off image gives the button without one. The 50 x 50 size
// matches the points below.
std::unique_ptr<DrawableButton> recordButton (juce::Colour on, juce::Colour off, bool withOffImage)
{
    auto b = std::make_unique<DrawableButton> (std::make_unique<RoundButtonLookAndFeel>(),
                                               Icons::create (Icon::recordIconFilled), on,
                                               withOffImage ? Icons::create (Icon::recordIconRing) : nullptr, off);
    b->setSize (50, 50);
    return b;
}

// Points of the 50 x 50 record icons: on the outer ring, in the central dot, and between them.
const juce::Point<int> ringPoint { 25, 1 }, centrePoint { 25, 25 }, betweenPoint { 25, 10 };
} // namespace

// The expected 0xff00759b is blue darkened by 5/7, the same value ColourRules gives for
// 0xff00a4da. The ring point allows 8 levels because it lies on the thin, anti-aliased ring.
TEST (DrawableButton, OffImageWithoutOffColourIsTheOnColourDarkenedToFiveSevenths)
{
    auto b = recordButton (colourPalette::blue, colourPalette::transparent, true);
    auto image = EditorTest::render (*b);
    EXPECT_TRUE (near (image.getPixelAt (ringPoint.x, ringPoint.y), juce::Colour (0xff00759b), 8));
    EXPECT_TRUE (near (image.getPixelAt (centrePoint.x, centrePoint.y), juce::Colour (0xff00759b)));
    EXPECT_EQ (image.getPixelAt (betweenPoint.x, betweenPoint.y).getAlpha(), 0);

    // Changes state without a notification, so only the drawing changes. The on state draws the
    // filled form instead of the ring.
    b->setToggleState (true, juce::dontSendNotification);
    image = EditorTest::render (*b);
    EXPECT_TRUE (near (image.getPixelAt (betweenPoint.x, betweenPoint.y), colourPalette::blue));
    EXPECT_EQ (image.getPixelAt (centrePoint.x, centrePoint.y).getAlpha(), 0); // the filled form's hole
}

TEST (DrawableButton, WithoutOffImageShowsTheOnImageInBothStatesInTheirColours)
{
    // Orange off, green on, and the same image in both states. The between point shows the colour
    // alone.
    auto b = recordButton (colourPalette::green, colourPalette::orange, false);
    EXPECT_TRUE (near (EditorTest::render (*b).getPixelAt (betweenPoint.x, betweenPoint.y), colourPalette::orange));
    b->setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (EditorTest::render (*b).getPixelAt (betweenPoint.x, betweenPoint.y), colourPalette::green));
}

TEST (DrawableButton, SetColoursWithEqualColoursKeepsTheShapesApart)
{
    // Starts with two different colours and an off image, then makes both colours the same.
    auto b = recordButton (colourPalette::blue, colourPalette::navy, true);
    b->setColours (colourPalette::darkGrey, colourPalette::darkGrey);
    auto off = EditorTest::render (*b);
    b->setToggleState (true, juce::dontSendNotification);
    auto on = EditorTest::render (*b);
    EXPECT_TRUE (near (off.getPixelAt (centrePoint.x, centrePoint.y), colourPalette::darkGrey));
    EXPECT_TRUE (near (on.getPixelAt (betweenPoint.x, betweenPoint.y), colourPalette::darkGrey));
    // With equal colours the states still differ in shape: the ring has a central dot, and the
    // filled form has a hole there.
    EXPECT_EQ (on.getPixelAt (centrePoint.x, centrePoint.y).getAlpha(), 0);
}

TEST (ButtonLookAndFeels, BackgroundsFillTheirShapeWithTheButtonColourRule)
{
    struct Case { bool highlighted, down; int alpha; };
    // Transparent button colours: invisible at rest, white 0.05 under the mouse, 0.2 pressed.
    const Case cases[] = { { false, false, 0 }, { true, false, 13 }, { false, true, 51 } };
    juce::TextButton button;
    button.setSize (80, 50);
    RoundButtonLookAndFeel round;
    HalfStadiumLeftButtonLookAndFeel left;
    HalfStadiumRightButtonLookAndFeel right;
    for (const auto& c : cases)
    {
        juce::Image img (juce::Image::ARGB, 80, 50, true);
        juce::Graphics g (img);
        round.drawButtonBackground (g, button, colourPalette::transparent, c.highlighted, c.down);
        EXPECT_NEAR (img.getPixelAt (40, 25).getAlpha(), c.alpha, 1);
        EXPECT_EQ (img.getPixelAt (14, 25).getAlpha(), 0); // outside the centred circle
    }

    // The half stadia: the round side's extreme point is filled, the opposite corners too.
    for (auto* lf : { (HalfStadiumButtonLookAndFeel*) &left, (HalfStadiumButtonLookAndFeel*) &right })
    {
        juce::Image img (juce::Image::ARGB, 80, 50, true);
        juce::Graphics g (img);
        lf->drawButtonBackground (g, button, juce::Colours::red, false, false);
        const bool isLeft = lf == &left;
        // The 40 x 50 shape fits the centred 49 x 49 square: 39.2 wide, from x = 20.4 to 59.6.
        EXPECT_GT (img.getPixelAt (isLeft ? 22 : 57, 25).getAlpha(), 200);
        // The round side's top corner stays empty.
        EXPECT_EQ (img.getPixelAt (isLeft ? 22 : 57, 2).getAlpha(), 0);
        // The far corner, on the straight side, is filled.
        EXPECT_GT (img.getPixelAt (isLeft ? 58 : 21, 2).getAlpha(), 200);
    }
}

// Every icon in off-white, blue and green, written to <build>/editor-screenshots/icons.png for
// reviewing by eye; each drawing shows in its colour.
TEST (Icons, SheetForReview)
{
    // Cells of 90 pixels, ten icons across. Each band of ten icons takes three rows, one per ink,
    // so nine rows hold three bands.
    constexpr int cell = 90;
    const juce::Colour inks[] = { colourPalette::offWhite, colourPalette::blue, colourPalette::green };
    juce::Image sheet (juce::Image::ARGB, cell * 10, cell * 9, true);
    juce::Graphics g (sheet);
    g.fillAll (colourPalette::background);
    for (int i = 0; i < (int) Icon::count; ++i)
    {
        const int col = i % 10, row = (i / 10) * 3;
        for (int k = 0; k < 3; ++k)
            Icons::create ((Icon) i, inks[k])->drawWithin (g, juce::Rectangle<int> (col * cell, (row + k) * cell, cell, cell).reduced (15).toFloat(),
                                                           juce::RectanglePlacement::centred, 1.0f);
    }
    // A second pass reads each cell back from the finished sheet.
    for (int i = 0; i < (int) Icon::count; ++i)
    {
        const int col = i % 10, row = (i / 10) * 3;
        for (int k = 0; k < 3; ++k)
        {
            // Thin outlines drawn small are all anti-aliased: count what is drawn at all, and
            // check that the most strongly drawn pixel is a blend of the background towards
            // this ink rather than towards one of the others.
            const auto fromBackground = [] (juce::Colour c)
            {
                const auto bg = colourPalette::background;
                return std::array<float, 3> { (float) (c.getRed() - bg.getRed()), (float) (c.getGreen() - bg.getGreen()),
                                              (float) (c.getBlue() - bg.getBlue()) };
            };
            // The cosine between the pixel's and an ink's offsets from the background. A blend of
            // the background towards an ink at any fraction t has the offset t x (ink -
            // background), so its cosine with its own ink is 1 whatever t is.
            const auto direction = [&] (juce::Colour pixel, juce::Colour ink)
            {
                const auto a = fromBackground (pixel), b = fromBackground (ink);
                const auto dot = [] (const auto& u, const auto& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
                return dot (a, b) / std::sqrt (dot (a, a) * dot (b, b));
            };
            int drawn = 0;
            float strongest = 0.0f;
            juce::Colour strongestPixel;
            for (int y = (row + k) * cell; y < (row + k + 1) * cell; ++y)
                for (int x = col * cell; x < (col + 1) * cell; ++x)
                {
                    const auto c = sheet.getPixelAt (x, y);
                    const auto v = fromBackground (c);
                    // The pixel's distance from the background colour. More than 16 counts as
                    // drawn.
                    const float d = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                    drawn += d > 16.0f ? 1 : 0;
                    // Keeps the strongest pixel of the cell. Faint edge pixels carry little of the
                    // ink's direction.
                    if (d > strongest)
                        std::tie (strongest, strongestPixel) = std::make_tuple (d, c);
                }
            EXPECT_GT (drawn, 10) << "icon " << i << " in colour " << k;
            // The strongest pixel must point more towards its own ink than towards either of the
            // other two.
            for (int other = 0; other < 3; ++other)
                if (other != k)
                    EXPECT_GT (direction (strongestPixel, inks[k]), direction (strongestPixel, inks[other])) << "icon " << i << " in colour " << k;
        }
    }
    // The sheet goes two folders above the executable, under editor-screenshots.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory()
                            .getParentDirectory().getChildFile ("editor-screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile ("icons.png");
    // The old file is deleted first, since FileOutputStream writes at the end of an existing file
    // rather than replacing it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
