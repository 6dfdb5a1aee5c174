#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** Draws the information panel's labels as single lines at full size: unlike JUCE's
        own label drawing it never squeezes a text to fit, so every line keeps the same
        letter shapes and spacing. */
    class InfoPanelLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        InfoPanelLookAndFeel() = default;
        ~InfoPanelLookAndFeel() override;

        void drawLabel (juce::Graphics&, juce::Label&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanelLookAndFeel)
    };
}
