/*
 * Builds the information sheet: a full-size invisible close button, eight labels sharing one font
 * and colour, and the wordmark picture. Painting darkens the whole sheet and draws the wordmark
 * faintly at half its size in the middle. Layout sizes each label to its measured text and places
 * it at a left margin or against the right edge, with rows spaced by the font's height, so the
 * font must exist before the first layout.
 */
#include "InfoPanel.h"

#include "Assets.h"

#include <cmath>

namespace vobrak::gui
{
    namespace
    {
        juce::Font makeInfoFont()
        {
            constexpr float height = 19.0f;
            constexpr float kerning = 0.04f;

           #if JUCE_MAJOR_VERSION >= 8
            // JUCE 8 builds fonts from FontOptions; older versions set the height and kerning on
            // the font itself.
            return juce::Font (juce::FontOptions (assets::nunitoBold()).withHeight (height).withKerningFactor (kerning));
           #else
            juce::Font font (assets::nunitoBold());
            font.setHeight (height);
            font.setExtraKerningFactor (kerning);
            return font;
           #endif
        }
    }

    InfoPanel::InfoPanel()
    {
        // A click on the sheet only hides it; the labels, added after the button, sit above it and
        // take the clicks on the texts.
        closeButton.onClick = [this] { setVisible (false); };
        closeButton.setLookAndFeel (&invisibleButtonLookAndFeel);
        addAndMakeVisible (closeButton);

        infoFont = std::make_unique<juce::Font> (makeInfoFont());

        for (auto* label : { &webLabel, &mailLabel, &productLabel, &buildLabel,
                             &leftLabelTop, &leftLabelMiddle, &leftLabelBottom, &versionLabel })
        {
            label->setColour (juce::Label::textColourId, textColour);
            label->setFont (*infoFont);
            addAndMakeVisible (*label);
        }

        wordmarkDrawable = assets::createDrawable (assets::infoPanelSvg);
    }

    InfoPanel::~InfoPanel() = default;

    void InfoPanel::changeListenerCallback (juce::ChangeBroadcaster*) {}

    float InfoPanel::getTextWidth (const juce::String& text) const
    {
       #if JUCE_MAJOR_VERSION >= 8
        return juce::GlyphArrangement::getStringWidth (*infoFont, text);
       #else
        return infoFont->getStringWidthFloat (text);
       #endif
    }

    void InfoPanel::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xe6000000u));

        if (wordmarkDrawable != nullptr)
        {
            const auto w = (float) getWidth(), h = (float) getHeight();
            const auto dw = (float) wordmarkDrawable->getWidth() * 0.5f;
            const auto dh = (float) wordmarkDrawable->getHeight() * 0.5f;

            // Half the picture's size, centred: a 400 by 200 picture in a 600 by 400 sheet fills
            // 200 by 100 at (200, 150).
            wordmarkDrawable->setTransformToFit ({ (w - dw) * 0.5f, (h - dh) * 0.5f, dw, dh },
                                                 juce::RectanglePlacement::stretchToFit);
            wordmarkDrawable->draw (g, 0.333f, juce::AffineTransform());
        }
    }

    void InfoPanel::resized()
    {
        const auto W = getWidth(), H = getHeight();
        closeButton.setBounds (0, 0, W, H);

        const auto h = (int) infoFont->getHeight();
        // With the 19-point font h is 19 and m is 36, so the top rows sit at y 17 and 36 and the
        // lowest rows at H - 36.
        const auto m = 2 * h - 2;

        // Left-hand texts start at a margin; right-hand ones start where their text, drawn
        // after the label's inner border, ends at the same x whatever its length. Each box is
        // twice its text's width so that nothing is ever cut short by rounding.
        enum class Side { left, right };
        struct Row { juce::Label& label; Side side; int y; };

        const Row rows[] {
            { productLabel,    Side::left,  h - 2 },
            { webLabel,        Side::right, h - 2 },
            { mailLabel,       Side::right, m },
            { buildLabel,      Side::right, H - m },
            { versionLabel,    Side::right, H - (h + m) },
            { leftLabelTop,    Side::left,  H - 4 * h + 2 },
            { leftLabelMiddle, Side::left,  H - (h + m) },
            { leftLabelBottom, Side::left,  H - m },
        };

        for (const auto& row : rows)
        {
            const auto c = (int) std::ceil (getTextWidth (row.label.getText()));
            // A right-hand text 100 wide in a 600-wide sheet starts its box at 600 - 38 - 100 - 6
            // = 456.
            const auto x = row.side == Side::left ? m : W - 2 * h - c - 6;
            row.label.setBounds (x, row.y, 2 * c, h);
        }
    }
}
