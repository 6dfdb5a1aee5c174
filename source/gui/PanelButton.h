#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vobrak::gui
{
    /** A button that opens a panel. Assistive technology hears it as a button that
        expands: collapsed while its panel is closed, expanded while it is open, so a
        screen reader says whether the panel is open as well as what it holds (the title
        the owner gives the button). Clicking is the owner's business, through onClick.
    */
    class PanelButton : public juce::TextButton
    {
    public:
        /** The panel only has to exist by the time the button is asked about it. */
        explicit PanelButton (juce::Component& panelToOpen);
        ~PanelButton() override;

        bool isPanelOpen() const    { return panel.isVisible(); }

        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        juce::Component& panel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButton)
    };
}
