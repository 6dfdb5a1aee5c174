/*
 * Checks the embedded SVG pictures and the embedded font. Each document must parse as an svg root
 * whose view box starts at the origin, and fitted pictures must report the content bounds that the
 * panels stretch. Pixel probes on rendered images check where the frame, dividers and knob
 * pointers land. A table of documents with their view-box sizes drives most tests. Small helpers
 * render the fitted background or a turned knob into a cleared ARGB image, then classify colours
 * or average matching pixel positions. The last test writes every picture as a PNG through the
 * test output helper for inspection by eye.
 */
#include "Assets.h"
#include "Design.h"

#include "TestOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
    namespace assets = vobrak::gui::assets;

    // One table row: a name for SCOPED_TRACE, the embedded asset, and the view-box size that both
    // the XML attribute and the drawable's content area are checked against.
    struct Document
    {
        const char* name;
        const assets::Asset* asset;
        float width, height; // the view box
    };

    // The first test rebuilds the expected viewBox text from these floats, so each pair must print
    // exactly as the document's attribute reads.
    const Document documents[] = {
        { "mainBackground", &assets::mainBackgroundSvg, 1024.0f, 437.0f },
        { "knob",           &assets::knobSvg,             90.0f,  90.0f },
        { "bigKnob",        &assets::bigKnobSvg,         144.0f, 144.0f },
        { "smallKnob",      &assets::smallKnobSvg,        36.0f,  36.0f },
        { "logo",           &assets::logoSvg,             23.0f,  19.0f },
        { "logoHover",      &assets::logoHoverSvg,        23.0f,  19.0f },
        { "hiddenPanel",    &assets::hiddenPanelSvg,     392.0f, 206.0f },
        { "infoPanel",      &assets::infoPanelSvg,       770.0f, 531.0f },
    };

    // Colour classes are loose channel bands, not exact values, so blended edge pixels still pass;
    // with exclusive bounds, coral needs red of at least 231 and green and blue each between 96
    // and 154.
    bool isCoral (juce::Colour c)    { return c.getRed() > 230 && c.getGreen() > 95 && c.getGreen() < 155 && c.getBlue() > 95 && c.getBlue() < 155; }
    // Panel blue: red at most 89, green 76 to 109, blue at least 121.
    bool isPanelBlue (juce::Colour c) { return c.getRed() < 90 && c.getGreen() > 75 && c.getGreen() < 110 && c.getBlue() > 120; }
    // Any pixel with all three channels above 195, which white also satisfies.
    bool isLightGrey (juce::Colour c) { return c.getRed() > 195 && c.getGreen() > 195 && c.getBlue() > 195; }

    juce::Image blankImage (int width, int height)
    {
        // The true flag clears the image, so every unpainted pixel reads as zero alpha; the logo
        // test relies on this to separate ink from background.
        return juce::Image (juce::Image::ARGB, width, height, true);
    }

    /** The main background as the main panel paints it: its visible content stretched onto 1024 x 432. */
    juce::Image renderFittedBackground (float scale)
    {
        // The canvas is the design size times the scale, rounded; for example, scale 2 gives 2048
        // x 864, and the transform lets the drawing below work in design units at every scale.
        auto image = blankImage (juce::roundToInt (1024 * scale), juce::roundToInt (432 * scale));
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        // White under the picture, so any area the artwork leaves transparent cannot pass the
        // coral or blue tests.
        g.fillAll (juce::Colours::white);
        auto background = assets::createDrawable (assets::mainBackgroundSvg);
        // The fit maps the drawable's bounds, which the next test pins to y 2.08 to 434.09 rather
        // than the 437-high view box, onto 1024 x 432; this is why rows 0 and 431 land on the
        // frame.
        background->setTransformToFit ({ 0.0f, 0.0f, 1024.0f, 432.0f }, juce::RectanglePlacement::stretchToFit);
        background->draw (g, 1.0f);
        return image;
    }

    /** A knob picture in its own coordinates, turned about its centre, magnified. */
    juce::Image renderKnob (const assets::Asset& asset, float size, float degrees, float scale)
    {
        // The canvas is a square of the view box's side times the scale; for example, a 90 knob at
        // scale 4 gives 360 x 360 pixels.
        auto image = blankImage (juce::roundToInt (size * scale), juce::roundToInt (size * scale));
        juce::Graphics g (image);
        auto knob = assets::createDrawable (asset);
        // The rotation is set in the drawable's own units about its view-box centre, and the scale
        // is applied only at draw time, so the pivot ends up at the image centre (180, 180 in the
        // example).
        knob->setTransform (juce::AffineTransform::rotation (juce::degreesToRadians (degrees), size * 0.5f, size * 0.5f));
        knob->draw (g, 1.0f, juce::AffineTransform::scale (scale));
        return image;
    }

    /** Average position of the pixels that pass the test, relative to the image centre. */
    juce::Point<float> centroidFromCentre (const juce::Image& image, const std::function<bool (juce::Colour)>& test, int& count)
    {
        // Sums are kept as doubles because a 360-pixel square has almost 130,000 pixels whose
        // coordinates are added up.
        double sx = 0, sy = 0;
        count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (test (image.getPixelAt (x, y)))
                {
                    // Pixel centres are used, so a blob symmetric about the image centre averages
                    // to an offset of exactly zero.
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++count;
                }
        // With no match the result is the origin, which looks like a perfectly centred pointer, so
        // callers must check count.
        if (count == 0)
            return {};
        // The offset has y growing downwards, as in the image.
        return { (float) (sx / count - image.getWidth() * 0.5), (float) (sy / count - image.getHeight() * 0.5) };
    }
}

// Verifies the raw bytes, the XML root attributes and the parsed drawable for every document in
// the table.
TEST (AssetsTest, EveryDocumentIsAnSvgWhoseViewBoxStartsAtTheOrigin)
{
    for (const auto& doc : documents)
    {
        SCOPED_TRACE (doc.name);
        // This must stop the test here, since the next line reads index size - 1.
        ASSERT_GT (doc.asset->size, 0);
        // The parser is given exactly the document's text: no terminating zero among the bytes.
        EXPECT_NE (doc.asset->data[doc.asset->size - 1], '\0');

        // The explicit length lets the bytes be decoded without any terminator.
        auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (doc.asset->data, doc.asset->size));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        EXPECT_EQ (xml->getStringAttribute ("width"), "100%");
        EXPECT_EQ (xml->getStringAttribute ("height"), "100%");
        // For example, the knob row expects the attribute to read as "0 0 " followed by its 90
        // width and 90 height.
        EXPECT_EQ (xml->getStringAttribute ("viewBox"),
                   "0 0 " + juce::String (doc.width) + " " + juce::String (doc.height));

        auto drawable = assets::createDrawable (*doc.asset);
        ASSERT_NE (drawable, nullptr);
        // The cast and its null check stop the test before getContentArea is called on anything
        // but a composite.
        auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
        ASSERT_NE (composite, nullptr);
        EXPECT_EQ (composite->getContentArea(), juce::Rectangle<float> (0.0f, 0.0f, doc.width, doc.height));
    }
}

// Pins the content bounds that stretching uses, and keeps the information panel's artwork hugging
// its view box.
TEST (AssetsTest, FittedPicturesAreBoundedByTheirVisibleContent)
{
    // The main panel and the pop-up panel stretch these bounds, not the view box, onto themselves.
    struct Case { const assets::Asset* asset; juce::Rectangle<float> bounds; };
    // The background's content runs from 2.08 to 434.09, a height of 432.01, so stretching it onto
    // 432 barely distorts it; the tolerance of 0.005 is below the two-decimal values given here.
    const Case cases[] = {
        { &assets::mainBackgroundSvg, juce::Rectangle<float>::leftTopRightBottom (0.0f, 2.08f, 1024.0f, 434.09f) },
        { &assets::hiddenPanelSvg,    juce::Rectangle<float>::leftTopRightBottom (0.0f, 0.0f, 391.93f, 205.96f) },
    };
    for (const auto& c : cases)
    {
        // The drawable is a temporary; only its bounds outlive the statement.
        const auto bounds = assets::createDrawable (*c.asset)->getDrawableBounds();
        SCOPED_TRACE (bounds.toString());
        EXPECT_NEAR (bounds.getX(), c.bounds.getX(), 0.005f);
        EXPECT_NEAR (bounds.getY(), c.bounds.getY(), 0.005f);
        EXPECT_NEAR (bounds.getRight(), c.bounds.getRight(), 0.005f);
        EXPECT_NEAR (bounds.getBottom(), c.bounds.getBottom(), 0.005f);
    }

    // The wordmark is fitted into half its size: its strokes fill the view box almost exactly.
    const auto wordmark = assets::createDrawable (assets::infoPanelSvg)->getDrawableBounds();
    // The content must reach to within 1.5 units of every view-box edge: expanded by 0.5, it must
    // cover 1 to 769 across and 1 to 530 down.
    EXPECT_TRUE (wordmark.expanded (0.5f).contains (juce::Rectangle<float> (1.0f, 1.0f, 768.0f, 529.0f))) << wordmark.toString();
    // The content may also overhang the 770 x 531 view box by at most half a unit on any side.
    EXPECT_TRUE (juce::Rectangle<float> (-0.5f, -0.5f, 771.0f, 532.0f).contains (wordmark)) << wordmark.toString();
}

TEST (AssetsTest, PicturesDrawnInTheirOwnCoordinatesStayInsideTheirViewBox)
{
    // Knobs and logos are drawn unscaled into components of their view box's size:
    // anything outside it would be clipped.
    for (const auto& doc : documents)
    {
        SCOPED_TRACE (doc.name);
        const auto bounds = assets::createDrawable (*doc.asset)->getDrawableBounds();
        // The tolerance of 0.01 allows only floating-point noise at the view-box edges.
        EXPECT_TRUE (juce::Rectangle<float> (doc.width, doc.height).expanded (0.01f).contains (bounds)) << bounds.toString();
    }
}

TEST (AssetsTest, FittedBackgroundPutsFrameAndDividersWhereThePanelExpectsThem)
{
    // At scale 1 each pixel column is one design unit, so the probes below are in panel
    // coordinates.
    const auto image = renderFittedBackground (1.0f);

    // The columns span the width, including points 5 units from either end.
    for (int x : { 5, 80, 500, 900, 1018 })
    {
        SCOPED_TRACE (x);
        EXPECT_TRUE (isCoral (image.getPixelAt (x, 0)));   // frame at the top edge
        EXPECT_TRUE (isCoral (image.getPixelAt (x, 431))); // and at the bottom edge
        // Row 8 must already be blue, so the coral band starting at row 0 ends before row 8.
        EXPECT_TRUE (isPanelBlue (image.getPixelAt (x, 8))) << "the frame band is about four units wide";
    }
    // The left and right frame edges, probed at mid-height.
    EXPECT_TRUE (isCoral (image.getPixelAt (0, 200)));
    EXPECT_TRUE (isCoral (image.getPixelAt (1023, 200)));

    // Dividers, probed where no caption, icon or wave crosses them.
    struct Divider { float x; int y; };
    // Divider positions are fractional; the lower row omits 474 because that divider is expected
    // to end above it, as checked below.
    for (const auto& d : { Divider { 157.98f, 160 }, Divider { 316.02f, 160 }, Divider { 474.0f, 160 }, Divider { 632.0f, 160 },
                           Divider { 157.98f, 420 }, Divider { 316.02f, 420 }, Divider { 632.0f, 420 } })
    {
        SCOPED_TRACE (juce::String (d.x) + ", " + juce::String (d.y));
        // Flooring gives the pixel column that holds the line, for example 157.98 gives 157 and
        // 316.02 gives 316; blue at plus and minus 5 keeps each line under 10 pixels wide.
        const int x = (int) std::floor (d.x);
        EXPECT_TRUE (isCoral (image.getPixelAt (x, d.y)));
        EXPECT_TRUE (isPanelBlue (image.getPixelAt (x - 5, d.y)));
        EXPECT_TRUE (isPanelBlue (image.getPixelAt (x + 5, d.y)));
    }
    // The MOD section starts below the horizontal divider; the TONE divider stops there.
    EXPECT_TRUE (isCoral (image.getPixelAt (400, 289)));
    // The column at 474, below the horizontal divider at row 380, must be panel blue.
    EXPECT_TRUE (isPanelBlue (image.getPixelAt (474, 380)));
}

// Renders each knob turned to several angles and checks that its pointer's centroid lies along the
// turned vertical.
TEST (AssetsTest, KnobPicturesTurnAboutTheirCentreFromStraightUp)
{
    struct Knob { const char* name; const assets::Asset* asset; float size; std::function<bool (juce::Colour)> isPointer; };
    const Knob knobs[] = {
        { "knob",      &assets::knobSvg,      90.0f,  isLightGrey },
        { "bigKnob",   &assets::bigKnobSvg,   144.0f, isLightGrey },
        { "smallKnob", &assets::smallKnobSvg, 36.0f,  [] (juce::Colour c) { return c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240; } },
    };

    for (const auto& knob : knobs)
    {
        // The view box is the component: its centre is the pivot.
        const auto viewBox = dynamic_cast<juce::DrawableComposite&> (*assets::createDrawable (*knob.asset)).getContentArea();
        EXPECT_EQ (viewBox, juce::Rectangle<float> (knob.size, knob.size)) << knob.name;

        // Centred value, both ends of the travel, and a quarter turn for good measure.
        for (float degrees : { 0.0f, -135.0f, 135.0f, 90.0f })
        {
            SCOPED_TRACE (juce::String (knob.name) + " turned by " + juce::String (degrees));
            // Every knob renders into a 360-pixel square, so the fixed fractions below compare
            // alike: the scale is 4 for 90, 2.5 for 144 and 10 for 36.
            const float scale = 360.0f / knob.size;
            const auto image = renderKnob (*knob.asset, knob.size, degrees, scale);

            int count = 0;
            const auto pointer = centroidFromCentre (image, knob.isPointer, count);
            // More than 50 matching pixels rules out the empty-match origin and stray anti-aliased
            // specks.
            ASSERT_GT (count, 50);

            // The pointer runs from near the rim towards the centre along the turned vertical.
            const auto radians = juce::degreesToRadians (degrees);
            // This is the unit vector of a clockwise turn from straight up, with y pointing down:
            // 0 degrees gives (0, -1) and 90 gives (1, 0).
            const juce::Point<float> direction (std::sin (radians), -std::cos (radians));
            // "along" projects the centroid onto the pointer direction, and "across" is its
            // perpendicular component; for a centroid at (0, -100) at 0 degrees, along is 100 and
            // across is 0.
            const float along = pointer.x * direction.x + pointer.y * direction.y;
            const float across = pointer.x * direction.y - pointer.y * direction.x;
            const auto width = static_cast<float> (image.getWidth());
            // At 360 pixels, the centroid must lie more than 54 pixels out from the pivot and
            // within 7.2 pixels of the turned line.
            EXPECT_GT (along, width * 0.15f);
            EXPECT_LT (std::abs (across), width * 0.02f);
        }
    }
}

TEST (AssetsTest, LogoPicturesDifferOnlyInColour)
{
    auto render = [] (const assets::Asset& asset)
    {
        // An 8x render of the 23 x 19 view box gives 184 x 152 pixels, enough opaque ink to count.
        auto image = blankImage (23 * 8, 19 * 8);
        juce::Graphics g (image);
        assets::createDrawable (asset)->draw (g, 1.0f, juce::AffineTransform::scale (8.0f));
        return image;
    };
    const auto normal = render (assets::logoSvg);
    const auto hover = render (assets::logoHoverSvg);

    int inked = 0;
    for (int y = 0; y < normal.getHeight(); ++y)
        for (int x = 0; x < normal.getWidth(); ++x)
        {
            const auto a = normal.getPixelAt (x, y), b = hover.getPixelAt (x, y);
            // Identical alpha everywhere means identical shapes; ASSERT ends the test at the first
            // differing pixel instead of reporting thousands.
            ASSERT_EQ (a.getAlpha(), b.getAlpha()) << x << ", " << y;
            // Only fully opaque pixels have their colour checked, because edge pixels are blended
            // with transparency.
            if (a.getAlpha() == 255)
            {
                ++inked;
                EXPECT_TRUE (isCoral (a));
                EXPECT_EQ (b, juce::Colours::white);
            }
        }
    // Requiring more than 1000 inked pixels stops a blank pair of renders from passing trivially.
    EXPECT_GT (inked, 1000);
}

TEST (AssetsTest, EmbeddedFontIsNunitoBold)
{
    const auto typeface = assets::nunitoBold();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Nunito");
    EXPECT_EQ (typeface->getStyle(), "Bold");
    // Repeated calls must return the same pointer, not a fresh typeface.
    EXPECT_EQ (assets::nunitoBold(), typeface) << "the typeface is made once and shared";

    // It really carries outlines: a word set in it has ink of about the expected width.
   #if JUCE_MAJOR_VERSION >= 8
    const juce::Font font (juce::FontOptions (typeface).withHeight (20.0f));
   #else
    // Older JUCE builds the font from the typeface directly; the JUCE 8 branch goes through
    // FontOptions.
    const juce::Font font = juce::Font (typeface).withHeight (20.0f);
   #endif
    juce::GlyphArrangement glyphs;
    // The text is laid out at the origin; a typeface without outlines would yield an empty path of
    // zero width and fail the lower bound.
    glyphs.addLineOfText (font, "KORVANE", 0.0f, 0.0f);
    juce::Path word;
    glyphs.createPath (word);
    EXPECT_GT (word.getBounds().getWidth(), 60.0f);
    EXPECT_LT (word.getBounds().getWidth(), 120.0f);
}

// Writes PNGs of every picture; the only assertion is that each file was written.
TEST (AssetsTest, RendersEveryPictureForReview)
{
    const auto save = [] (const juce::Image& image, const juce::String& name)
    {
        // savePng returns the written file, so its existence confirms the write.
        EXPECT_TRUE (testOutput::savePng (image, "assets-" + name).existsAsFile()) << name;
    };

    save (renderFittedBackground (1.0f), "mainBackground-1x");
    save (renderFittedBackground (2.0f), "mainBackground-2x");

    // The background with the knobs where the main panel puts them, to judge the captions' arcs.
    for (float scale : { 1.0f, 2.0f })
    {
        auto panel = renderFittedBackground (scale);
        juce::Graphics g (panel);
        g.addTransform (juce::AffineTransform::scale (scale));
        // Each knob picture is parsed once and drawn at every position.
        auto knob = assets::createDrawable (assets::knobSvg), bigKnob = assets::createDrawable (assets::bigKnobSvg);
        for (const auto& k : design::knobs::all)
            (k.width == 90 ? knob : bigKnob)->draw (g, 1.0f, juce::AffineTransform::translation ((float) k.x, (float) k.y));
        save (panel, "mainPanelWithKnobs-" + juce::String ((int) scale) + "x");
    }

    // Pictures drawn at their own size, at 1x and magnified; the pop-up panel stretched as the panel does.
    for (const auto& doc : documents)
    {
        // The background was already saved above.
        if (juce::String (doc.name) == "mainBackground")
            continue;
        for (float scale : { 1.0f, 4.0f })
        {
            const bool stretched = juce::String (doc.name) == "hiddenPanel";
            // Only the width follows the pop-up's design bounds; the image height stays the
            // document's own height.
            const auto popupSize = design::bounds (design::mainPanel::popup).withZeroOrigin().toFloat();
            const float w = stretched ? popupSize.getWidth() : doc.width;
            auto image = blankImage (juce::roundToInt (w * scale), juce::roundToInt (doc.height * scale));
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff202020)); // dark, so white and grey artwork shows
            g.addTransform (juce::AffineTransform::scale (scale));
            auto drawable = assets::createDrawable (*doc.asset);
            if (stretched)
                drawable->setTransformToFit (popupSize, juce::RectanglePlacement::stretchToFit);
            drawable->draw (g, 1.0f);
            save (image, juce::String (doc.name) + "-" + juce::String ((int) scale) + "x");
        }
    }
}
