#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vobrak::gui
{
    /** Draws a rotary slider by turning a vector picture of a knob about the slider's
        centre, with a translucent disc over it while the pointer is on it or dragging it.

        The picture is drawn in its own coordinates at the slider's top-left corner and is
        never scaled, so a slider using this look must be exactly as large as its picture.
    */
    class DrawableKnobLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        DrawableKnobLookAndFeel() = default;
        ~DrawableKnobLookAndFeel() override;

        /** Filled by the owner after construction; without it only the hover disc shows. */
        std::unique_ptr<juce::Drawable> knobDrawable;

        /** Subtracted from the swept angle, so that a centred value shows the picture upright. */
        float rotationOffset = juce::MathConstants<float>::pi * 0.75f;

        /** Angle swept from the lowest to the highest value. */
        float rotationRange = juce::MathConstants<float>::pi * 1.5f;

        /** Font of the value bubble of sliders that have JUCE's popup display switched on. */
       #if JUCE_MAJOR_VERSION >= 8
        juce::Font popupFont { juce::FontOptions (14.0f) };
       #else
        juce::Font popupFont { 14.0f, juce::Font::plain };
       #endif

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                               juce::Slider&) override;

        juce::Font getSliderPopupFont (juce::Slider&) override;
        int getSliderPopupPlacement (juce::Slider&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableKnobLookAndFeel)
    };
}
