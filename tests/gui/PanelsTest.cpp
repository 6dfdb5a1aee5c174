/*
 * Tests the pop-up panel on its own processor, the information sheet, and the look-and-feel the
 * sheet uses for its labels. PopUpFixture builds a processor and four bare sliders that the pop-up
 * shows and hides as its speed knobs, with helpers to read plain values and automate them. The
 * pop-up tests check each attachment in both directions, clicks on the switches, and a layout that
 * stays fixed as the width changes. The information tests check text boxes derived from measured
 * text widths, the faint centred wordmark, and that the look draws a label's whole text inside a
 * fixed inset. Snapshots are written as PNG files through testOutput.
 */
#include "Design.h"
#include "HiddenPanel.h"
#include "InfoPanel.h"
#include "InfoPanelLookAndFeel.h"

#include "EditorFixture.h"
#include "ParameterIds.h"
#include "PointerStage.h"
#include "TestOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    namespace id = ParameterIds;

    // Newer JUCE builds a font from FontOptions and older JUCE builds it from a height, so this
    // keeps both building.
    juce::Font plainFont (float height)
    {
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (height));
       #else
        return juce::Font (height);
       #endif
    }

    /** The pop-up panel on a processor, with stand-ins for the main panel's speed knobs. */
    struct PopUpFixture
    {
        PopUpFixture()
        {
            // The panel gets the pop-up's design size so its layout matches the one used in the
            // editor.
            panel.setSize (popupSize.getWidth(), popupSize.getHeight());
        }

        static inline const auto popupSize = design::bounds (design::mainPanel::popup);

        float value (const char* parameterId)
        {
            // The raw value is the plain value, not the 0 ... 1 normalised one.
            return processor.parameters.getRawParameterValue (parameterId)->load();
        }

        void automate (const char* parameterId, float plainValue)
        {
            auto* p = processor.parameters.getParameter (parameterId);
            // setValueNotifyingHost takes a normalised value, so the plain value is converted
            // first. Its listeners, such as the panel's attachments, are notified.
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        // Members are built in declaration order, so the processor and the four sliders exist
        // before the panel, which takes references to them in its constructor.
        KorvaneAudioProcessor processor;
        juce::Slider lfoSpeed, lfoSyncSpeed, rndSpeed, rndSyncSpeed;
        HiddenPanel panel { processor.parameters, lfoSpeed, lfoSyncSpeed, rndSpeed, rndSyncSpeed };
    };
}

//==============================================================================
TEST (PopUpPanel, ControlsShowTheirParametersNotTheProvisionalSetUp)
{
    PopUpFixture f;

    // Whatever the set-up left queued must not reach the parameters.
    editorFixture::dispatchPendingMessages();

    struct SliderCase { const char* parameterId; juce::Slider& slider; double value; };
    // Expected values at start: 0.68 for both levels, 0.5 for the tone frequency and 0.0 for the
    // Q, both on the slider and in the parameter.
    for (const auto& c : { SliderCase { id::inputLevel,  f.panel.inputLevelSlider,  0.68 },
                           SliderCase { id::outputLevel, f.panel.outputLevelSlider, 0.68 },
                           SliderCase { id::toneFreq,    f.panel.toneFreqSlider,    0.5 },
                           SliderCase { id::toneQ,       f.panel.toneQSlider,       0.0 } })
    {
        SCOPED_TRACE (c.parameterId);
        EXPECT_NEAR (c.slider.getValue(), c.value, 1e-6);
        EXPECT_NEAR (f.value (c.parameterId), c.value, 1e-6);

        // This checks the host-to-control direction.
        f.automate (c.parameterId, 0.21f);
        EXPECT_NEAR (c.slider.getValue(), 0.21, 1e-6);

        // With a synchronous notification the attachment writes the parameter at once, which
        // checks the control-to-host direction.
        c.slider.setValue (0.9, juce::sendNotificationSync);
        EXPECT_NEAR (f.value (c.parameterId), 0.9, 1e-6);
    }

    struct SwitchCase { const char* parameterId; juce::ToggleButton& button; bool on; };
    // Sync and bounce start off, while the tone-pre and tone-dry switches start on.
    for (const auto& c : { SwitchCase { id::lfoSync,   f.panel.lfoSyncButton,   false },
                           SwitchCase { id::rndSync,   f.panel.rndSyncButton,   false },
                           SwitchCase { id::rndBounce, f.panel.rndBounceButton, false },
                           SwitchCase { id::tonePre,   f.panel.tonePreButton,   true },
                           SwitchCase { id::toneDry,   f.panel.toneDryButton,   true } })
    {
        SCOPED_TRACE (c.parameterId);
        EXPECT_EQ (c.button.getToggleState(), c.on);

        // The host sets each switch to the opposite of its start state, so the button must follow.
        f.automate (c.parameterId, c.on ? 0.0f : 1.0f);
        EXPECT_EQ (c.button.getToggleState(), ! c.on);

        // Setting the button back to its start state must write 1 or 0 to the parameter.
        c.button.setToggleState (c.on, juce::sendNotificationSync);
        EXPECT_EQ (f.value (c.parameterId), c.on ? 1.0f : 0.0f);
    }
}

TEST (PopUpPanel, ClickingTheSwitchesSetsThemAndSwapsTheSpeedKnobs)
{
    PopUpFixture f;
    // The controls are laid out before clicking, so their bounds are the ones the stage presses.
    f.panel.resized();
    // The stage is built on the pop-up itself, so child bounds are already in its coordinates.
    pointerStage::Stage stage (f.panel);

    const auto click = [&] (const juce::Component& c)
    {
        stage.press (c.getBounds().getCentre());
        stage.release();
    };

    click (f.panel.lfoSyncButton);
    EXPECT_EQ (f.value (id::lfoSync), 1.0f);
    EXPECT_FALSE (f.lfoSpeed.isVisible());
    EXPECT_TRUE (f.lfoSyncSpeed.isVisible());

    click (f.panel.rndSyncButton);
    EXPECT_EQ (f.value (id::rndSync), 1.0f);
    EXPECT_FALSE (f.rndSpeed.isVisible());
    EXPECT_TRUE (f.rndSyncSpeed.isVisible());

    click (f.panel.lfoSyncButton);
    EXPECT_EQ (f.value (id::lfoSync), 0.0f);
    EXPECT_TRUE (f.lfoSpeed.isVisible());
    EXPECT_FALSE (f.lfoSyncSpeed.isVisible());
    // Turning the LFO switch off leaves the RND pair as it was.
    EXPECT_TRUE (f.rndSyncSpeed.isVisible());

    // The tone-pre switch starts on, so this click turns it off.
    click (f.panel.tonePreButton);
    EXPECT_EQ (f.value (id::tonePre), 0.0f);

    // The pop-up is shown first so the close button can be seen to hide it.
    f.panel.setVisible (true);
    click (f.panel.closeButton);
    EXPECT_FALSE (f.panel.isVisible());
}

TEST (PopUpPanel, KeepsItsControlsInPlaceAndTheCloseButtonCentred)
{
    PopUpFixture f;

    const auto height = PopUpFixture::popupSize.getHeight();
    for (const auto width : { PopUpFixture::popupSize.getWidth(), 500, 301 })
    {
        f.panel.setSize (width, height);
        // The close button stays 25 by 11 at y 15 and is centred by integer division, e.g. width
        // 500 gives x 239 and width 301 gives x 139; the other controls keep their design bounds
        // whatever the width.
        EXPECT_EQ (f.panel.closeButton.getBounds(), juce::Rectangle<int> (width / 2 - 11, 15, 25, 11));
        EXPECT_EQ (f.panel.inputLevelSlider.getBounds(), design::bounds (design::popup::inputLevel));
        EXPECT_EQ (f.panel.toneDryButton.getBounds(), design::bounds (design::popup::toneDry));
    }

    f.panel.setSize (PopUpFixture::popupSize.getWidth(), height);
    // The snapshot is taken at three times scale.
    testOutput::savePng (f.panel.createComponentSnapshot (f.panel.getLocalBounds(), true, 3.0f), "pop-up-panel");
}

//==============================================================================
namespace
{
    struct InfoFixture
    {
        InfoFixture()
        {
            // Fixed texts make the measured widths, and so the label bounds, repeatable.
            sheet.webLabel.setText ("https://vobrak.audio", juce::dontSendNotification);
            sheet.mailLabel.setText ("support@vobrak.audio", juce::dontSendNotification);
            sheet.productLabel.setText ("Korvane - Ondrel", juce::dontSendNotification);
            sheet.versionLabel.setText ("1.1.0", juce::dontSendNotification);
            sheet.buildLabel.setText ("2effb0f", juce::dontSendNotification);
            sheet.setLookAndFeel (&look);
            sheet.setSize (1024, 432);
        }

        // The label look-and-feel pointer is cleared before the members are destroyed.
        ~InfoFixture() { sheet.setLookAndFeel (nullptr); }

        int textWidth (const juce::Label& label) const
        {
            // The measured width is rounded up, matching the whole-pixel widths the test expects
            // in the boxes.
            return (int) std::ceil (sheet.getTextWidth (label.getText()));
        }

        vobrak::gui::InfoPanelLookAndFeel look;
        vobrak::gui::InfoPanel sheet;
    };
}

TEST (InfoPanel, PlacesEachTextInItsCornerInTheEmbeddedFont)
{
    InfoFixture f;
    auto& s = f.sheet;

    ASSERT_NE (s.infoFont, nullptr);
    EXPECT_EQ (s.infoFont->getTypefaceName(), "Nunito");
    EXPECT_FLOAT_EQ (s.infoFont->getHeight(), 19.0f);
    EXPECT_FLOAT_EQ (s.infoFont->getExtraKerningFactor(), 0.04f);

    // With a 19-unit font: margins of 36, rows 17 and 36 at the top, 358, 377 and 396 at the
    // bottom; the right-hand boxes start 2h + c + 6 from the right edge.
    struct Row { juce::Label& label; bool right; int y; };
    const Row rows[] = {
        { s.productLabel,    false, 17 },
        { s.webLabel,        true,  17 },
        { s.mailLabel,       true,  36 },
        { s.versionLabel,    true,  377 },
        { s.buildLabel,      true,  396 },
        { s.leftLabelTop,    false, 358 },
        { s.leftLabelMiddle, false, 377 },
        { s.leftLabelBottom, false, 396 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label.getText());
        const auto c = f.textWidth (row.label);
        // Left texts start at 36; right texts start at 1024 - 38 - c - 6 for a measured width c,
        // and every box is 2c wide and 19 high. For c = 100 a right box is at x 880 and is 200
        // wide.
        EXPECT_EQ (row.label.getBounds(), juce::Rectangle<int> (row.right ? 1024 - 38 - c - 6 : 36, row.y, 2 * c, 19));
        EXPECT_EQ (row.label.getFont().getTypefaceName(), "Nunito");
        // Every text is drawn in the same grey.
        EXPECT_EQ (row.label.findColour (juce::Label::textColourId), juce::Colour (0xffa3a3a3u));
    }

    // The mail text is much wider than the version text, so the common right edge below is checked
    // across very different lengths.
    EXPECT_GT (f.textWidth (s.mailLabel), f.textWidth (s.versionLabel) + 50);
    // An empty text measures 0, so its box has no width and takes no clicks.
    EXPECT_EQ (s.leftLabelTop.getWidth(), 0) << "an empty label blocks nothing";

    // Right-hand texts of any length end together, where the box's inner border puts them.
    for (auto* label : { &s.webLabel, &s.mailLabel, &s.versionLabel, &s.buildLabel })
        EXPECT_NEAR ((float) label->getX() + 5.0f + s.getTextWidth (label->getText()), 1024.0f - 38.0f - 6.0f + 5.0f, 1.0f)
            << label->getText();

    testOutput::savePng (s.createComponentSnapshot (s.getLocalBounds()), "information-panel");
}

TEST (InfoPanel, DrawsTheWordmarkFaintlyAtHalfSizeInTheMiddle)
{
    InfoFixture f;
    auto& s = f.sheet;
    ASSERT_NE (s.wordmarkDrawable, nullptr);

    const auto image = s.createComponentSnapshot (s.getLocalBounds());

    // The wordmark is expected at half its drawable size.
    const auto dw = (float) s.wordmarkDrawable->getWidth() * 0.5f;
    const auto dh = (float) s.wordmarkDrawable->getHeight() * 0.5f;
    // The drawable's bounds after its transform give where it is actually drawn on the sheet.
    const auto placed = s.wordmarkDrawable->getDrawableBounds().transformedBy (s.wordmarkDrawable->getTransform());

    // It is centred: x is (1024 - dw) / 2 and y is (432 - dh) / 2.
    EXPECT_NEAR (placed.getX(), (1024.0f - dw) * 0.5f, 0.01f);
    EXPECT_NEAR (placed.getY(), (432.0f - dh) * 0.5f, 0.01f);
    EXPECT_NEAR (placed.getWidth(), dw, 0.01f);
    EXPECT_NEAR (placed.getHeight(), dh, 0.01f);

    // Black at 90 % everywhere; the grey wordmark at a third of its strength lifts it a little.
    const auto corner = image.getPixelAt (200, 200);
    // 0xe6 is 230, which is 90 % of 255 when rounded, with no red away from the wordmark.
    EXPECT_EQ (corner.getAlpha(), 0xe6);
    EXPECT_EQ (corner.getRed(), 0);

    // The brightest red inside the wordmark's area measures how strongly it shows through.
    int brightest = 0;
    for (int y = (int) placed.getY(); y < (int) placed.getBottom(); ++y)
        for (int x = (int) placed.getX(); x < (int) placed.getRight(); ++x)
            brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());

    // 0xA3 at a third of its strength over the sheet's black: 54 premultiplied, about 58
    // once divided by the combined alpha.
    EXPECT_NEAR (brightest, 58, 4);
}

TEST (InfoPanelLook, DrawsTheWholeTextWithoutSqueezingIt)
{
    vobrak::gui::InfoPanelLookAndFeel look;
    juce::Label label;
    label.setLookAndFeel (&look);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setFont (plainFont (19.0f));
    label.setText ("a text much wider than its box", juce::dontSendNotification);
    // A 60-unit box is much narrower than the text, so any squeezing or ellipsis would change the
    // pixels.
    label.setBounds (0, 0, 60, 19);

    auto actual = label.createComponentSnapshot (label.getLocalBounds());

    juce::Image expected (juce::Image::ARGB, 60, 19, true);
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colours::white);
        g.setFont (plainFont (19.0f));
        // The reference draws the same text inset by 5 horizontally and 1 vertically, with no
        // ellipsis, which is what the look must match.
        g.drawText (label.getText(), juce::Rectangle<float> (5.0f, 1.0f, 50.0f, 17.0f), juce::Justification::centredLeft, false);
    }

    int differing = 0;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 60; ++x)
            if (std::abs ((int) actual.getPixelAt (x, y).getAlpha() - (int) expected.getPixelAt (x, y).getAlpha()) > 8)
                ++differing;

    EXPECT_EQ (differing, 0);

    // A disabled label draws its text at half strength.
    label.setEnabled (false);
    actual = label.createComponentSnapshot (label.getLocalBounds());
    int strongest = 0;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 60; ++x)
            strongest = juce::jmax (strongest, (int) actual.getPixelAt (x, y).getAlpha());
    // Half strength puts the strongest alpha near 128 of 255.
    EXPECT_NEAR (strongest, 128, 2);

    label.setLookAndFeel (nullptr);
}
