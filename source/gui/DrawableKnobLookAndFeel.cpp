#include "DrawableKnobLookAndFeel.h"

#include "WidgetStates.h"

namespace vobrak::gui
{
    DrawableKnobLookAndFeel::~DrawableKnobLookAndFeel() = default;

    void DrawableKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int /*x*/, int /*y*/, int width, int height,
                                                    float sliderPos, float /*rotaryStartAngle*/, float /*rotaryEndAngle*/,
                                                    juce::Slider& slider)
    {
        // The travel is fixed by the artwork, whatever rotary parameters the slider carries,
        // and the picture keeps its own coordinates: the slider is sized to it.
        if (knobDrawable != nullptr)
        {
            const auto angle = sliderPos * rotationRange - rotationOffset;
            knobDrawable->setTransform (juce::AffineTransform::rotation (angle, (float) width * 0.5f, (float) height * 0.5f));
            knobDrawable->draw (g, 1.0f, juce::AffineTransform());
        }

        // Kept while a drag wanders off the knob, so the user still sees what they hold,
        // and worn by the knob that has the keyboard focus.
        if (slider.isMouseOver() || isPressed (slider) || isFocused (slider))
        {
            g.setColour (hoverTint());
            g.fillEllipse (0.0f, 0.0f, (float) width, (float) height);
        }
    }

    juce::Font DrawableKnobLookAndFeel::getSliderPopupFont (juce::Slider&)
    {
        return popupFont;
    }

    int DrawableKnobLookAndFeel::getSliderPopupPlacement (juce::Slider&)
    {
        return juce::BubbleComponent::left | juce::BubbleComponent::right;
    }
}
