#include "SliderLookAndFeel.h"

#include "WidgetStates.h"

#include <algorithm>

namespace vobrak::gui
{
    SliderLookAndFeel::~SliderLookAndFeel() = default;

    void SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int /*y*/, int width, int /*height*/,
                                              float sliderPos, float /*minSliderPos*/, float maxSliderPos,
                                              juce::Slider::SliderStyle, juce::Slider& slider)
    {
        // The outline belongs to the whole component, not to JUCE's inset travel area.
        const auto w = slider.getWidth();
        const auto h = slider.getHeight();
        const auto t = (float) lineThickness;
        const auto halfT = t * 0.5f;
        const auto radius = (float) getSliderThumbRadius (slider);
        const auto c = (float) (w / 2);
        const auto r = c - halfT;

        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.drawLine (halfT, c, halfT, (float) h - c, t);
        g.drawLine ((float) w - halfT, c, (float) w - halfT, (float) h - c, t);
        g.drawLine (halfT, 0.35f * (float) h, (float) w - halfT, 0.35f * (float) h, t);

        juce::Path ends;
        ends.addCentredArc (c, c, r, r, juce::MathConstants<float>::pi * 1.5f,
                            juce::MathConstants<float>::pi, 0.0f, true);
        ends.addCentredArc (c, (float) h - c, r, r, juce::MathConstants<float>::halfPi,
                            juce::MathConstants<float>::pi, 0.0f, true);
        g.strokePath (ends, juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        // For a single-value slider JUCE passes as maxSliderPos the position of its unused
        // maximum value, 0; over a 0 ... 1 range that is the bottom of the travel, so u runs
        // from R / (H - R) at the top value to 1 at the bottom one.
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        const auto u = sliderPos / maxSliderPos;
        const auto thumbY = t + ((float) h - radius - 2.0f * t) * u;
        g.fillEllipse ((float) (x + width / 2) - radius, thumbY + t / 8.0f - radius, 2.0f * radius, 2.0f * radius);

        if (slider.isMouseOver() || isPressed (slider) || isFocused (slider))
        {
            juce::Path capsule;
            capsule.addEllipse (0.0f, 0.0f, (float) w, (float) w);
            capsule.addEllipse (0.0f, (float) (h - w), (float) w, (float) w);
            capsule.addRectangle (0.0f, (float) (w / 2), (float) w, (float) std::max (0, h - 2 * (w / 2)));

            g.setColour (hoverTint());
            g.fillPath (capsule);
        }
    }

    int SliderLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
    {
        // JUCE insets the travel by this much at both ends, which keeps the thumb inside
        // the capsule's rounded ends.
        return (int) ((float) slider.getWidth() * 0.5f) - lineThickness;
    }
}
