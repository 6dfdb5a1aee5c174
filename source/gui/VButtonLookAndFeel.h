#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** Draws a button as a chevron spanning the whole component, pointing up or down.
        While the button is held the chevron draws in from every side.
    */
    class VButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit VButtonLookAndFeel (bool shouldPointUp = true);
        ~VButtonLookAndFeel() override;

        bool pointsUp;
        float lineThickness = 4.0f;
        juce::Colour colour;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VButtonLookAndFeel)
    };
}
