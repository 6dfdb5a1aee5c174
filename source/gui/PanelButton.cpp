/*
 * Gives PanelButton an accessibility handler that reports an expandable button whose expanded
 * state follows its panel's visibility. Both the press and the show-menu actions trigger an
 * ordinary click, so the owner's onClick does the opening or closing either way.
 */
#include "PanelButton.h"

namespace vobrak::gui
{
    namespace
    {
        class PanelButtonAccessibilityHandler : public juce::AccessibilityHandler
        {
        public:
            explicit PanelButtonAccessibilityHandler (PanelButton& buttonToWrap)
                : juce::AccessibilityHandler (buttonToWrap,
                                              juce::AccessibilityRole::button,
                                              juce::AccessibilityActions()
                                                  .addAction (juce::AccessibilityActionType::press,
                                                              [&buttonToWrap] { buttonToWrap.triggerClick(); })
                                                  // What expanding and collapsing calls on Windows.
                                                  .addAction (juce::AccessibilityActionType::showMenu,
                                                              [&buttonToWrap] { buttonToWrap.triggerClick(); })),
                  button (buttonToWrap)
            {
            }

            juce::AccessibleState getCurrentState() const override
            {
                // The state is worked out afresh at each query, so it follows the panel as soon as
                // it is shown or hidden, with no notification sent from here.
                const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
                return button.isPanelOpen() ? state.withExpanded() : state.withCollapsed();
            }

        private:
            PanelButton& button;
        };
    }

    PanelButton::PanelButton (juce::Component& panelToOpen)
        : panel (panelToOpen)
    {
    }

    PanelButton::~PanelButton() = default;

    std::unique_ptr<juce::AccessibilityHandler> PanelButton::createAccessibilityHandler()
    {
        // JUCE asks for this handler when assistive technology first needs the button.
        return std::make_unique<PanelButtonAccessibilityHandler> (*this);
    }
}
