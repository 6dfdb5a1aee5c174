#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** Draws a vertical fader as a capsule outline with a cross bar and a round thumb,
        in the slider's track and thumb colours.
    */
    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SliderLookAndFeel() = default;
        ~SliderLookAndFeel() override;

        /** Stroke width of the outline. The thumb's radius leaves this much of the half-width
            free, so the thumb fits inside the outline. */
        int lineThickness = 1;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               juce::Slider::SliderStyle, juce::Slider&) override;

        int getSliderThumbRadius (juce::Slider&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLookAndFeel)
    };
}
