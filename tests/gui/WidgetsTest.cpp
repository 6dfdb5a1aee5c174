/*
 * Tests, pixel by pixel, what the vobrak::gui looks and the meter LED draw in their idle, hovered,
 * pressed and dragged states. Single pixels are probed in snapshots taken at the widget's design
 * size, while whole renders at four times that size are compared with reference pictures painted
 * through juce::Graphics in widget coordinates and saved as PNGs for a person to inspect. Hover
 * and press come from a pointerStage::Stage, which holds a reference to its widget; each test
 * therefore declares the Stage after the widget, so the Stage is destroyed first and releases the
 * pointer while the widget still exists. Colour probes allow a few levels per channel, and image
 * comparisons allow more to absorb anti-aliasing.
 */
#include "Design.h"
#include "DrawableKnobLookAndFeel.h"
#include "InvisibleButtonLookAndFeel.h"
#include "LogoButtonLookAndFeel.h"
#include "MeterLED.h"
#include "SliderLookAndFeel.h"
#include "ToggleButtonLookAndFeel.h"
#include "VButtonLookAndFeel.h"

#include "PointerStage.h"
#include "TestOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
    using pointerStage::Stage;

    // The colour the tests give the looks for outlines, strokes and pictures, and the colour that
    // expected pixels are built from.
    const juce::Colour accent = design::colour (design::colours::accent);
    const juce::Colour tint (0x33ffffffu);
    // Matches the fill of the circle in makeKnobPicture, so it is what an unpointed part of the
    // dial reads as.
    const juce::Colour knobBody (0xff455b88u);
    // Set as the fader's thumbColourId in setUpFader and used for the thumb in the fader's
    // reference picture.
    const juce::Colour thumbGreen (0xff30c050u);

    // Widgets are probed at their design size; a person looks at them four times larger.
    constexpr float viewScale = 4.0f;

    // The snapshot is clipped to the component's own bounds, so the image is width × scale by
    // height × scale pixels and its origin is the widget's top-left corner.
    juce::Image render (juce::Component& c, float scale = 1.0f)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }

    // Renders twice: the PNG saved for viewing is at viewScale, while the returned image is at
    // scale 1 so that pixel probes can use widget coordinates directly.
    juce::Image renderAndSave (juce::Component& c, const juce::String& name)
    {
        testOutput::savePng (render (c, viewScale), "widgets-" + name);
        return render (c);
    }

    std::unique_ptr<juce::Drawable> parseSvg (const char* svg)
    {
        return juce::Drawable::createFromImageData (svg, std::strlen (svg));
    }

    // A dial with a white pointer from near the rim to the centre, straight up when unturned.
    std::unique_ptr<juce::Drawable> makeKnobPicture()
    {
        // A 90-unit picture. The circle has radius 40 about (45, 45), and the 6-wide bar runs from
        // y 8 down to the centre at y 45, centred on x 45.
        return parseSvg (R"(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="90" viewBox="0 0 90 90">
                              <circle cx="45" cy="45" r="40" fill="#455B88"/>
                              <rect x="42" y="8" width="6" height="37" fill="#FFFFFF"/>
                            </svg>)");
    }

    // Returns a 25 × 20 picture filled entirely with one colour. That is the logo button's size,
    // so the picture covers every pixel unless the look scales it.
    std::unique_ptr<juce::Drawable> makeFullRect (const char* fill)
    {
        const auto svg = juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" width="25" height="20" viewBox="0 0 25 20">)")
                       + R"(<rect x="0" y="0" width="25" height="20" fill=")" + fill + R"("/></svg>)";
        return parseSvg (svg.toRawUTF8());
    }

    ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
    {
        // Applied to each of alpha, red, green and blue. A single channel off by more than the
        // tolerance fails the check and prints both colours.
        const auto differs = [tolerance] (int a, int b) { return std::abs (a - b) > tolerance; };

        if (differs (actual.getAlpha(), expected.getAlpha()) || differs (actual.getRed(), expected.getRed())
            || differs (actual.getGreen(), expected.getGreen()) || differs (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true)
                                                 << ", expected " << expected.toDisplayString (true);
        return ::testing::AssertionSuccess();
    }

    // Treats only fully transparent pixels as clear. A faint anti-aliased edge counts as drawn.
    bool isClear (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getAlpha() == 0;
    }

    bool isEntirelyClear (const juce::Image& image)
    {
        // Stops at the first pixel that is not clear, so on an empty image of any size it returns
        // true.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! isClear (image, x, y))
                    return false;
        return true;
    }

    /** Compares premultiplied pixels; anti-aliasing of the same geometry drawn by other
        calls differs by a few levels, a shift of a quarter pixel by far more. */
    ::testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& expected, int tolerance = 6)
    {
        // Compares images of different sizes no further, so the pixel loops below never index
        // outside either image.
        if (actual.getBounds() != expected.getBounds())
            return ::testing::AssertionFailure() << "sizes differ";

        int mismatches = 0;
        juce::String first;

        for (int y = 0; y < actual.getHeight(); ++y)
        {
            for (int x = 0; x < actual.getWidth(); ++x)
            {
                const auto a = actual.getPixelAt (x, y).getPixelARGB();
                const auto e = expected.getPixelAt (x, y).getPixelARGB();
                // Both channels are widened to int before subtracting, so a smaller actual value
                // gives a negative difference instead of wrapping around as an unsigned byte.
                const auto differs = [tolerance] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) > tolerance; };

                if (differs (a.getAlpha(), e.getAlpha()) || differs (a.getRed(), e.getRed())
                    || differs (a.getGreen(), e.getGreen()) || differs (a.getBlue(), e.getBlue()))
                {
                    // Counts every differing pixel but describes only the first one, which keeps
                    // the failure message short on a large mismatch.
                    if (mismatches++ == 0)
                        first << "first at (" << x << ", " << y << "): got "
                              << actual.getPixelAt (x, y).toDisplayString (true) << ", expected "
                              << expected.getPixelAt (x, y).toDisplayString (true);
                }
            }
        }

        if (mismatches > 0)
            return ::testing::AssertionFailure() << mismatches << " pixels differ, " << first;
        return ::testing::AssertionSuccess();
    }

    /** Paints a reference picture in widget coordinates at the viewing scale. */
    template <typename Painter>
    juce::Image drawReference (int width, int height, Painter&& paint)
    {
        // The image is created cleared to transparent, and the sizes are rounded because width ×
        // viewScale need not be whole for other scales; 18 × 4 gives 72 here.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * viewScale),
                           juce::roundToInt ((float) height * viewScale), true);
        juce::Graphics g (image);
        // With this transform the painter works in widget units, so a reference is written in the
        // same numbers as the widget's layout.
        g.addTransform (juce::AffineTransform::scale (viewScale));
        paint (g);
        return image;
    }

    void setUpKnob (juce::Slider& slider, juce::LookAndFeel& lookAndFeel, int size)
    {
        // With NoTextBox the whole square is the knob's area. A range of 0 to 1 in steps of 0.01
        // makes 0.5 an exact position.
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 20);
        slider.setRange (0.0, 1.0, 0.01);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSize (size, size);
    }

    void setUpFader (juce::Slider& slider, vobrak::gui::SliderLookAndFeel& lookAndFeel)
    {
        // The thickness and colours are set on the look before it is attached, so the first paint
        // already uses them.
        lookAndFeel.lineThickness = 2;
        lookAndFeel.setColour (juce::Slider::trackColourId, accent);
        lookAndFeel.setColour (juce::Slider::thumbColourId, thumbGreen);

        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 20);
        slider.setRange (0.0, 1.0, 0.01);
        slider.setLookAndFeel (&lookAndFeel);
        // 18 × 99 is the size that the fader's layout numbers below are worked out for.
        slider.setSize (18, 99);
    }
}

//==============================================================================
TEST (KnobLook, TurnsThePictureAboutItsCentreByTheSliderPosition)
{
    vobrak::gui::DrawableKnobLookAndFeel look;
    look.knobDrawable = makeKnobPicture();

    juce::Slider knob;
    setUpKnob (knob, look, 90);
    // The knob's own rotary travel must play no part.
    knob.setRotaryParameters (0.0f, juce::MathConstants<float>::pi, true);

    // Points 30 units from the centre: straight up, and 135 degrees either way of it.
    const juce::Point<int> up (45, 15), lowerLeft (23, 66), lowerRight (66, 66);

    struct Case { double value; const char* name; juce::Point<int> pointer; };
    // The cases show the picture turning from −135° at value 0, through upright at 0.5, to +135°
    // at value 1. The pointer therefore lies over a different probe point in each case.
    for (const auto& c : { Case { 0.0, "knob-min", lowerLeft }, Case { 0.5, "knob-centre", up }, Case { 1.0, "knob-max", lowerRight } })
    {
        SCOPED_TRACE (c.name);
        knob.setValue (c.value, juce::dontSendNotification);
        const auto image = renderAndSave (knob, c.name);

        // Exactly one probe, the one the pointer should cover, must be white. The other two must
        // show the dial's body.
        for (auto probe : { up, lowerLeft, lowerRight })
            EXPECT_TRUE (coloursNear (image.getPixelAt (probe.x, probe.y), probe == c.pointer ? juce::Colours::white : knobBody))
                << "at " << probe.toString();

        // Turned about any other point the dial would leave its place.
        for (auto rim : { juce::Point<int> (45, 6), juce::Point<int> (6, 45), juce::Point<int> (83, 45), juce::Point<int> (45, 83) })
            EXPECT_EQ (image.getPixelAt (rim.x, rim.y).getAlpha(), 255) << "at " << rim.toString();

        // The corners lie about 63 units from the centre, beyond the dial's radius of 40, so they
        // stay transparent however the picture is turned.
        EXPECT_TRUE (isClear (image, 0, 0));
        EXPECT_TRUE (isClear (image, 89, 89));
    }
}

TEST (KnobLook, LaysTheHoverDiscOverThePicture)
{
    vobrak::gui::DrawableKnobLookAndFeel look;
    look.knobDrawable = makeKnobPicture();

    juce::Slider knob;
    setUpKnob (knob, look, 90);
    knob.setValue (0.5, juce::dontSendNotification);

    Stage stage (knob);
    stage.hover ({ 45, 45 });
    // Confirms the premise of the test. If the stage failed to place the pointer, the colour
    // checks below would fail for the wrong reason.
    ASSERT_TRUE (knob.isMouseOver());

    const auto image = renderAndSave (knob, "knob-hovered");
    EXPECT_TRUE (coloursNear (image.getPixelAt (45, 15), juce::Colours::white));
    // Where the pointer is not drawn, the body shows the tint laid over it, so the disc is painted
    // after the picture rather than beneath it.
    EXPECT_TRUE (coloursNear (image.getPixelAt (23, 66), knobBody.overlaidWith (tint)));
    EXPECT_TRUE (isClear (image, 0, 0)) << "the disc is the slider's ellipse, not its square";
}

TEST (KnobLook, WithoutAPictureDrawsOnlyTheHoverDisc)
{
    vobrak::gui::DrawableKnobLookAndFeel look;

    juce::Slider knob;
    setUpKnob (knob, look, 90);
    knob.setValue (0.3, juce::dontSendNotification);

    // Without a pointer over it and without a picture, the knob paints nothing at all.
    EXPECT_TRUE (isEntirelyClear (renderAndSave (knob, "knob-without-picture")));

    Stage stage (knob);
    stage.hover ({ 45, 45 });
    const auto image = renderAndSave (knob, "knob-without-picture-hovered");

    EXPECT_TRUE (coloursNear (image.getPixelAt (45, 45), tint));
    // A pixel two units in from the edge is tinted, so the disc spans the whole 90-unit square
    // rather than a smaller inset circle.
    EXPECT_TRUE (coloursNear (image.getPixelAt (2, 45), tint));
    EXPECT_TRUE (isClear (image, 0, 0));
}

TEST (KnobLook, KeepsTheDiscWhileADragLeavesTheKnob)
{
    vobrak::gui::DrawableKnobLookAndFeel look;

    juce::Slider knob;
    setUpKnob (knob, look, 90);

    Stage stage (knob);
    stage.press ({ 45, 45 });
    // x = 150 lies beyond the 90-wide knob and also beyond the stage's margin. The button is still
    // held, as in a drag that has left the knob.
    stage.movePointerTo ({ 150, 45 });
    ASSERT_FALSE (knob.isMouseOver());
    // The disc stays while the button is down even though isMouseOver() is false, so the look must
    // also react to the button being held.
    EXPECT_TRUE (coloursNear (render (knob).getPixelAt (45, 45), tint));

    stage.release();
    // Once the button comes up away from the knob, the disc goes, and with no picture set the knob
    // is empty again.
    EXPECT_TRUE (isEntirelyClear (render (knob)));
}

TEST (KnobLook, OpensTheValueBubbleBesideTheKnobInItsOwnFont)
{
    vobrak::gui::DrawableKnobLookAndFeel look;
    juce::Slider knob;
    setUpKnob (knob, look, 90);

    // In JUCE's BubbleComponent flags, left is 4 and right is 8.
    EXPECT_EQ (look.getSliderPopupPlacement (knob), juce::BubbleComponent::left | juce::BubbleComponent::right);
    // Pins the same placement as a plain number, 4 + 8.
    EXPECT_EQ (look.getSliderPopupPlacement (knob), 12);

    const auto font = look.getSliderPopupFont (knob);
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);

    // popupFont is a public member that getSliderPopupFont reads on every call, so a change to it
    // shows on the next call.
    look.popupFont = look.popupFont.withHeight (20.0f);
    EXPECT_FLOAT_EQ (look.getSliderPopupFont (knob).getHeight(), 20.0f);
}

//==============================================================================
TEST (FaderLook, ThumbRadiusIsHalfTheWidthTruncatedLessTheLine)
{
    struct Case { int width; int thickness; int radius; };
    // Worked through: width 18 gives 18 / 2 = 9, less a line of 2, for 7. Width 19 also gives 9
    // after truncation, so 7 again. A line of 1 gives 8, and width 37 with a line of 3 gives 18 −
    // 3 = 15.
    for (const auto& c : { Case { 18, 2, 7 }, Case { 19, 2, 7 }, Case { 18, 1, 8 }, Case { 37, 3, 15 } })
    {
        vobrak::gui::SliderLookAndFeel look;
        look.lineThickness = c.thickness;
        juce::Slider fader;
        fader.setSize (c.width, 99);
        EXPECT_EQ (look.getSliderThumbRadius (fader), c.radius) << "width " << c.width << ", thickness " << c.thickness;
    }
}

TEST (FaderLook, DrawsTheCapsuleWithItsCrossBarAndTheThumbAtBothEnds)
{
    vobrak::gui::SliderLookAndFeel look;
    juce::Slider fader;
    setUpFader (fader, look);

    // 18 x 99 with a 2-unit line: the outline is a capsule of radius 8 on the stroke's centre
    // line, the bar lies at 34.65, and the thumb of radius 7 sits at (9, 90.25) at the bottom
    // and at (9, 2 + 88 * 7 / 92 + 0.25) at the top.
    struct Case { double value; const char* name; float thumbY; };
    // Both cases end the thumb's centre 0.25 below a value worked from the layout. At the top, 2 +
    // 88 × 7 / 92 + 0.25 comes to about 8.95.
    for (const auto& c : { Case { 0.0, "fader-bottom", 90.25f }, Case { 1.0, "fader-top", 2.0f + 88.0f * 7.0f / 92.0f + 0.25f } })
    {
        SCOPED_TRACE (c.name);
        fader.setValue (c.value, juce::dontSendNotification);

        const auto image = render (fader, viewScale);
        testOutput::savePng (image, "widgets-" + juce::String (c.name));

        const auto expected = drawReference (18, 99, [&] (juce::Graphics& g)
        {
            g.setColour (accent);
            // The outline rectangle is inset by half of the 2-unit line, so the stroke's outer
            // edge touches the widget's edge. The corner radius of 8 makes the ends semicircular
            // on the 16-wide centre line.
            g.drawRoundedRectangle (1.0f, 1.0f, 16.0f, 97.0f, 8.0f, 2.0f);
            // The cross bar lies at 34.65, which is 0.35 of the 99-unit height, and runs between
            // the centres of the two side strokes.
            g.drawLine (1.0f, 34.65f, 17.0f, 34.65f, 2.0f);
            g.setColour (thumbGreen);
            // A 14-unit disc is twice the thumb radius of 7, centred at x = 9 and at the case's
            // thumbY.
            g.fillEllipse (2.0f, c.thumbY - 7.0f, 14.0f, 14.0f);
        });

        // The outline joins its straight and round parts at other places than a rounded
        // rectangle does, which shows as faint seams; a misplaced shape differs far more.
        EXPECT_TRUE (imagesMatch (image, expected, 40));

        const auto small = render (fader);
        // Subtracting 0.5 picks the pixel row whose centre is nearest the thumb's centre. At the
        // bottom, 90.25 − 0.5 = 89.75 rounds to row 90, which covers 90 to 91.
        EXPECT_TRUE (coloursNear (small.getPixelAt (9, juce::roundToInt (c.thumbY - 0.5f)), thumbGreen));
        EXPECT_TRUE (coloursNear (small.getPixelAt (0, 50), accent));
        // The middle of the capsule is empty when it is not hovered; only its outline and the bar
        // are drawn.
        EXPECT_TRUE (isClear (small, 9, 50));
    }
}

TEST (FaderLook, HighlightCoversTheWholeCapsuleAndOutlastsADragOutside)
{
    vobrak::gui::SliderLookAndFeel look;
    juce::Slider fader;
    setUpFader (fader, look);
    fader.setValue (0.0, juce::dontSendNotification);

    Stage stage (fader);
    stage.hover ({ 9, 50 });
    const auto hovered = renderAndSave (fader, "fader-hovered");

    // The tint fills the inside of the capsule, not only the area near the pointer.
    EXPECT_TRUE (coloursNear (hovered.getPixelAt (9, 50), tint));
    // At value 0 the thumb sits at the bottom, and the tint is laid over the thumb as well.
    EXPECT_TRUE (coloursNear (hovered.getPixelAt (9, 90), thumbGreen.overlaidWith (tint)));
    // Column 0 lies on the outline's stroke, which also takes the tint.
    EXPECT_TRUE (coloursNear (hovered.getPixelAt (0, 50), accent.overlaidWith (tint)));
    EXPECT_TRUE (isClear (hovered, 0, 0));

    // The press moves the thumb under the pointer; the capsule's top stays empty.
    stage.press ({ 9, 50 });
    // x = 60 is well beyond the 18-wide fader and the stage's margin, while the button stays held.
    stage.movePointerTo ({ 60, 50 });
    ASSERT_FALSE (fader.isMouseOver());
    // Row 25 lies above the thumb, which moved to the press point at row 50, so only the tint
    // shows there. It remains while the button is held outside the fader.
    EXPECT_TRUE (coloursNear (render (fader).getPixelAt (9, 25), tint));

    stage.release();
    // After release away from the fader, the tint leaves that pixel empty again.
    EXPECT_TRUE (isClear (render (fader), 9, 25));
}

//==============================================================================
namespace
{
    struct SwitchFixture
    {
        SwitchFixture()
        {
            // The colour and line thickness are set before the look is attached, so the first
            // paint uses them.
            look.colour = accent;
            look.lineThickness = 2.5f;
            button.setLookAndFeel (&look);
            button.setSize (36, 14);
        }

        vobrak::gui::ToggleButtonLookAndFeel look;
        juce::ToggleButton button;
    };

    juce::Image drawSwitch (bool on, juce::Rectangle<float> ring, juce::Rectangle<float> disc)
    {
        return drawReference (36, 14, [&] (juce::Graphics& g)
        {
            g.setColour (accent);

            // The drawing order decides which shape covers the overlap. When pressed, the ends
            // move in far enough to overlap: on, the ring spans 6.5 to 18 and the disc 16.75 to
            // 30.75, so the disc is drawn on top; off, the ring is drawn on top.
            if (on)
            {
                g.drawEllipse (ring, 2.5f);
                g.fillEllipse (disc);
            }
            else
            {
                g.fillEllipse (disc);
                g.drawEllipse (ring, 2.5f);
            }
        });
    }
}

TEST (SwitchLook, ShowsRingAndDiscThatSwapWithTheStateAndMoveInWhilePressed)
{
    // A 36 x 14 switch with a 2.5 line: rings inset by 1.25, ends moved in by 5.25 when held.
    struct Case { const char* name; bool on; bool pressed; juce::Rectangle<float> ring, disc; };
    // Each ring is 14 − 2.5 = 11.5 across. When pressed, the on ring's x moves from 1.25 to 6.5
    // and the disc's from 22 to 16.75, which is 5.25 in each case.
    const Case cases[] = {
        { "switch-on",          true,  false, { 1.25f, 1.25f, 11.5f, 11.5f },  { 22.0f, 0.0f, 14.0f, 14.0f } },
        { "switch-off",         false, false, { 23.25f, 1.25f, 11.5f, 11.5f }, { 0.0f, 0.0f, 14.0f, 14.0f } },
        { "switch-on-pressed",  true,  true,  { 6.5f, 1.25f, 11.5f, 11.5f },   { 16.75f, 0.0f, 14.0f, 14.0f } },
        { "switch-off-pressed", false, true,  { 18.0f, 1.25f, 11.5f, 11.5f },  { 5.25f, 0.0f, 14.0f, 14.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new fixture and stage for each case, so a press from one case never carries into the
        // next. The stage is declared second, so it is destroyed first.
        SwitchFixture f;
        f.button.setToggleState (c.on, juce::dontSendNotification);

        // Even without a press, the stage puts its window on the desktop and sends one neutral
        // mouse event when it is destroyed.
        Stage stage (f.button);

        if (c.pressed)
            stage.press ({ 18, 7 });  // the pointer is over the switch too, yet no tint shows

        const auto image = render (f.button, viewScale);
        testOutput::savePng (image, "widgets-" + juce::String (c.name));
        EXPECT_TRUE (imagesMatch (image, drawSwitch (c.on, c.ring, c.disc)));
    }
}

TEST (SwitchLook, TintsTheWholePillWhileHovered)
{
    SwitchFixture f;
    f.button.setToggleState (true, juce::dontSendNotification);

    Stage stage (f.button);
    stage.hover ({ 18, 7 });
    const auto image = renderAndSave (f.button, "switch-on-hovered");

    // (18, 1) lies between the ring and the disc, inside the pill's outline, and is tinted, so the
    // tint fills the pill rather than the two shapes.
    EXPECT_TRUE (coloursNear (image.getPixelAt (18, 1), tint));
    // (29, 7) is the centre of the on disc, which spans 22 to 36.
    EXPECT_TRUE (coloursNear (image.getPixelAt (29, 7), accent.overlaidWith (tint)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (7, 7), tint)) << "the ring's hole is tinted too";
    // The corners lie outside the pill's rounded ends and stay transparent.
    EXPECT_TRUE (isClear (image, 0, 0));
    EXPECT_TRUE (isClear (image, 35, 13));
}

//==============================================================================
namespace
{
    juce::Image drawChevron (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        return drawReference (25, 11, [&] (juce::Graphics& g)
        {
            juce::Path path;
            path.startNewSubPath (a);
            path.lineTo (b);
            path.lineTo (c);
            g.setColour (accent);
            g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        });
    }
}

TEST (ChevronLook, RunsThroughTheGivenVerticesAndDrawsInWhilePressed)
{
    struct Case { const char* name; bool up; bool pressed; juce::Point<float> a, b, c; };
    // When pressed, each vertex moves 1.4 units toward the inside of the chevron. For example, the
    // up chevron's left end goes from (2, 9) to (3.4, 7.6).
    const Case cases[] = {
        { "chevron-up",           true,  false, { 2.0f, 9.0f },  { 12.5f, 2.0f },  { 23.0f, 9.0f } },
        { "chevron-up-pressed",   true,  true,  { 3.4f, 7.6f },  { 12.5f, 3.4f },  { 21.6f, 7.6f } },
        { "chevron-down",         false, false, { 2.0f, 2.0f },  { 12.5f, 9.0f },  { 23.0f, 2.0f } },
        { "chevron-down-pressed", false, true,  { 3.4f, 3.4f },  { 12.5f, 7.6f },  { 21.6f, 3.4f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The constructor's flag chooses between the up and down shapes; true gives the up cases
        // above.
        vobrak::gui::VButtonLookAndFeel look (c.up);
        look.colour = accent;
        juce::TextButton button;
        button.setLookAndFeel (&look);
        button.setSize (25, 11);

        Stage stage (button);

        if (c.pressed)
            stage.press ({ 12, 5 });

        // Rendered at viewScale with no probing at scale 1, since the whole image is checked
        // against the reference.
        const auto image = render (button, viewScale);
        testOutput::savePng (image, "widgets-" + juce::String (c.name));
        EXPECT_TRUE (imagesMatch (image, drawChevron (c.a, c.b, c.c)));
    }
}

TEST (ChevronLook, HoverLightensTheStrokeOnly)
{
    vobrak::gui::VButtonLookAndFeel look (true);
    look.colour = accent;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setSize (25, 11);

    Stage stage (button);
    stage.hover ({ 12, 5 });
    const auto image = render (button, viewScale);
    testOutput::savePng (image, "widgets-chevron-up-hovered");

    // Scale 4 maps the apex at (12.5, 2) to (50, 8) in the image.
    const auto apex = image.getPixelAt (50, 8);   // (12.5, 2) at the viewing scale
    EXPECT_TRUE (coloursNear (apex, accent.overlaidWith (tint)));
    // Requires a real lightening. A tint too faint to raise green by more than 15 levels would
    // still pass the nearness check within its tolerance.
    EXPECT_GT (apex.getGreen(), accent.getGreen() + 15);
    // (50, 36) is (12.5, 9) in widget units, below the apex and between the arms, so hovering does
    // not fill the chevron.
    EXPECT_TRUE (isClear (image, 50, 36)) << "inside the chevron";
}

//==============================================================================
namespace
{
    struct LogoFixture
    {
        LogoFixture()
        {
            // Both pictures fill the whole button. The test below checks where the pictures end by
            // reading the transparent pixels around them.
            look.normalDrawable = makeFullRect ("#FF7C7C");
            look.hoverDrawable = makeFullRect ("#FFFFFF");
            button.setLookAndFeel (&look);
            button.setSize (25, 20);
        }

        vobrak::gui::LogoButtonLookAndFeel look;
        juce::TextButton button;
    };
}

TEST (LogoLook, FadesTheHoverPictureInAndShrinksWhilePressed)
{
    LogoFixture f;
    Stage stage (f.button);

    // A stage already exists, but no event has been sent yet, so this is the idle look.
    const auto idle = renderAndSave (f.button, "logo");
    EXPECT_TRUE (coloursNear (idle.getPixelAt (0, 0), accent));
    EXPECT_TRUE (coloursNear (idle.getPixelAt (24, 19), accent));

    stage.hover ({ 12, 10 });
    const auto hovered = renderAndSave (f.button, "logo-hovered");
    // The hover picture is white, and the expected colour lies one fifth of the way from accent to
    // white.
    EXPECT_TRUE (coloursNear (hovered.getPixelAt (12, 10), accent.interpolatedWith (juce::Colours::white, 0.2f)));

    // Scaled to 90 % about (12.5, 10), the picture covers (1.25, 1) to (23.75, 19).
    stage.press ({ 12, 10 });
    // Scaling by 0.9 about (12.5, 10) gives 25 × 0.9 = 22.5 wide and 20 × 0.9 = 18 high. The
    // picture therefore ends at x 1.25 and 23.75 and at y 1 and 19.
    const auto pressed = renderAndSave (f.button, "logo-pressed");
    EXPECT_TRUE (coloursNear (pressed.getPixelAt (12, 10), accent)) << "no hover picture while pressed";
    EXPECT_TRUE (coloursNear (pressed.getPixelAt (2, 2), accent));
    EXPECT_TRUE (coloursNear (pressed.getPixelAt (22, 17), accent));
    // Pixel column 0 covers x 0 to 1, which lies wholly left of 1.25. The other three probes fall
    // outside the shrunk picture in the same way.
    EXPECT_TRUE (isClear (pressed, 0, 10));
    EXPECT_TRUE (isClear (pressed, 24, 10));
    EXPECT_TRUE (isClear (pressed, 12, 0));
    EXPECT_TRUE (isClear (pressed, 12, 19));
}

TEST (LogoLook, DrawsNothingUntilBothPicturesAreSet)
{
    LogoFixture f;
    // Only the normal picture remains, so the look has one of its two pictures set.
    f.look.hoverDrawable.reset();
    Stage stage (f.button);

    // Without a hover picture the look draws nothing, even when idle and when its normal picture
    // is set.
    EXPECT_TRUE (isEntirelyClear (render (f.button)));
    stage.hover ({ 12, 10 });
    EXPECT_TRUE (isEntirelyClear (render (f.button)));
}

//==============================================================================
TEST (InvisibleButtonLook, DrawsNothingYetTakesClicksAnywhere)
{
    vobrak::gui::InvisibleButtonLookAndFeel look;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setSize (120, 60);

    int clicks = 0;
    // Counts the button's clicks. JUCE triggers onClick when the button is released while the
    // pointer is still over it.
    button.onClick = [&clicks] { ++clicks; };

    Stage stage (button);
    EXPECT_TRUE (isEntirelyClear (render (button)));

    for (auto point : { juce::Point<int> (1, 1), juce::Point<int> (60, 30), juce::Point<int> (118, 58) })
    {
        // The three points are near the top-left corner, the centre and near the bottom-right
        // corner, and none of them may make anything appear.
        stage.hover (point);
        EXPECT_TRUE (isEntirelyClear (render (button)));
        stage.press (point);
        EXPECT_TRUE (isEntirelyClear (render (button)));
        // Each release happens over the button, so each of the three points gives one click.
        stage.release();
    }

    EXPECT_EQ (clicks, 3);
}

//==============================================================================
TEST (MeterLedLook, LightsTheInnerDiscWithAlphaRoundedLikeJuce)
{
    // Rim and body transparent, so the lit disc's alpha is read as it was painted. The
    // on colour's own alpha must not matter.
    struct Case { float level; int alpha; };
    // Alpha is level × 255, rounded and limited to 0 to 255. So 0.25 gives 63.75, which rounds to
    // 64; 0.5 gives 127.5, which rounds to 128; and −0.5 and 1.5 give 0 and 255.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.25f, 64 }, Case { 0.5f, 128 }, Case { 1.0f, 255 },
                           Case { -0.5f, 0 }, Case { 1.5f, 255 } })
    {
        vobrak::gui::MeterLED led;
        led.setSize (15, 15);
        // The on colour's alpha is low, yet level 1 must still read as 255, so the level sets the
        // lit disc's alpha on its own.
        led.onColour = juce::Colour (0x10ff4a51u);
        led.rimSize = 5.0f;
        led.level = c.level;

        // (7, 7) is the centre of the 15-unit LED, inside the lit disc.
        EXPECT_EQ (render (led).getPixelAt (7, 7).getAlpha(), c.alpha) << "level " << c.level;
    }
}

TEST (MeterLedLook, DrawsRimAroundTheBodyAndLightsItFully)
{
    vobrak::gui::MeterLED led;
    led.setSize (15, 15);
    led.rimColour = accent;
    led.offColour = juce::Colour (0xff323232u);
    led.onColour = juce::Colour (0xffff4a51u);
    led.rimSize = 5.0f;

    // Rim disc (0, 0, 15, 15), body (2.5, 2.5, 10, 10).
    const auto dark = renderAndSave (led, "led-0");
    // (1, 7) lies in the rim's band, outside the body, which begins at 2.5.
    EXPECT_TRUE (coloursNear (dark.getPixelAt (1, 7), accent));
    // (3, 7) lies just inside the body's edge and shows the off colour when the level is 0.
    EXPECT_TRUE (coloursNear (dark.getPixelAt (3, 7), led.offColour));
    EXPECT_TRUE (coloursNear (dark.getPixelAt (7, 7), led.offColour));
    // The corner lies outside the rim's circle.
    EXPECT_TRUE (isClear (dark, 0, 0));

    // These levels are only saved for viewing. Their alpha rounding is checked in the test above.
    for (auto level : { 0.25f, 0.5f })
    {
        led.level = level;
        renderAndSave (led, "led-" + juce::String (level));
    }

    led.level = 1.0f;
    const auto lit = renderAndSave (led, "led-1");
    // At level 1 the lit disc covers the body completely with the on colour.
    EXPECT_TRUE (coloursNear (lit.getPixelAt (7, 7), led.onColour));
    // The rim is unchanged by the level.
    EXPECT_TRUE (coloursNear (lit.getPixelAt (1, 7), accent));
}

TEST (MeterLedLook, DrawsNothingWithItsInitialMembersAndEllipsesWhenNotSquare)
{
    vobrak::gui::MeterLED untouched;
    untouched.setSize (15, 15);
    // With its initial members the LED paints nothing.
    EXPECT_TRUE (isEntirelyClear (render (untouched)));

    vobrak::gui::MeterLED wide;
    // Twice as wide as it is high, so the rim and body are drawn as ellipses that fill the width.
    wide.setSize (30, 15);
    wide.rimColour = accent;
    wide.rimSize = 5.0f;
    const auto image = renderAndSave (wide, "led-wide");
    EXPECT_TRUE (coloursNear (image.getPixelAt (1, 7), accent)) << "a circle would not reach the left edge";
    // (1, 1) lies in the corner outside the ellipse.
    EXPECT_TRUE (isClear (image, 1, 1));
}
