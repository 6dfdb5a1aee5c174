#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vobrak::gui
{
    /** Draws a button as a logo picture, with a second picture faded in over it while the
        pointer is on it; while the button is held the logo shrinks about its centre.
    */
    class LogoButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LogoButtonLookAndFeel() = default;
        ~LogoButtonLookAndFeel() override;

        /** Both are filled by the owner; the button stays blank until both are set. */
        std::unique_ptr<juce::Drawable> normalDrawable;
        std::unique_ptr<juce::Drawable> hoverDrawable;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoButtonLookAndFeel)
    };
}
