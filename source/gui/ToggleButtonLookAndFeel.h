#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** Draws a ToggleButton as a switch filling the whole component: a ring at one end and
        a disc at the other, the disc on the right when the switch is on. While the button
        is held both ends move toward the middle.
    */
    class ToggleButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ToggleButtonLookAndFeel() = default;
        ~ToggleButtonLookAndFeel() override;

        juce::Colour colour;
        float lineThickness = 1.0f;

        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                          bool ticked, bool isEnabled,
                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonLookAndFeel)
    };
}
