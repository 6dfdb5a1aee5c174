#include "LogoButtonLookAndFeel.h"

#include "WidgetStates.h"

namespace vobrak::gui
{
    LogoButtonLookAndFeel::~LogoButtonLookAndFeel() = default;

    void LogoButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& /*backgroundColour*/,
                                                      bool /*shouldDrawButtonAsHighlighted*/, bool /*shouldDrawButtonAsDown*/)
    {
        // Left on the context on purpose: the rest of the button's paint shrinks with the logo.
        if (isPressed (button))
            g.addTransform (juce::AffineTransform::scale (0.9f, 0.9f,
                                                          (float) button.getWidth() * 0.5f,
                                                          (float) button.getHeight() * 0.5f));

        if (normalDrawable == nullptr || hoverDrawable == nullptr)
            return;

        normalDrawable->draw (g, 1.0f, juce::AffineTransform());

        if (isHovered (button))
            hoverDrawable->draw (g, 0.2f, juce::AffineTransform());
    }
}
