#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** A round indicator lamp: a rim around a dark disc that lights up in proportion to
        `level`. It only draws; the owner writes the members and calls repaint().
    */
    class MeterLED : public juce::Component
    {
    public:
        MeterLED() = default;
        ~MeterLED() override;

        juce::Colour offColour;
        juce::Colour onColour;   ///< its own alpha is ignored; `level` decides it
        juce::Colour rimColour;
        float rimSize = 0.0f;    ///< total shrink of the inner disc, half on each side
        float level = 0.0f;      ///< meaningful from 0 to 1; values outside are clamped

        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterLED)
    };
}
