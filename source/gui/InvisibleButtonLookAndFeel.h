#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** Draws nothing at all: a text-less TextButton using it is an invisible area that
        still takes clicks.
    */
    class InvisibleButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        InvisibleButtonLookAndFeel() = default;
        ~InvisibleButtonLookAndFeel() override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InvisibleButtonLookAndFeel)
    };
}
