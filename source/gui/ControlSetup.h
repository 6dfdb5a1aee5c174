#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** Makes a knob or a fader of a slider and shows it on its panel: drawn by the given
        look, with no text box, and with the hand that says it can be dragged. Its range,
        value and texts are the parameter's, which the attachment binding it gives it. */
    inline void addSlider (juce::Component& panel, juce::Slider& slider,
                           juce::Slider::SliderStyle style, juce::LookAndFeel& look)
    {
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 20);
        slider.setLookAndFeel (&look);
        slider.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        panel.addAndMakeVisible (slider);
    }
}
