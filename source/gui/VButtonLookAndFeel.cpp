#include "VButtonLookAndFeel.h"

#include "WidgetStates.h"

namespace vobrak::gui
{
    VButtonLookAndFeel::VButtonLookAndFeel (bool shouldPointUp)
        : pointsUp (shouldPointUp)
    {
    }

    VButtonLookAndFeel::~VButtonLookAndFeel() = default;

    void VButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& /*backgroundColour*/,
                                                   bool /*shouldDrawButtonAsHighlighted*/, bool /*shouldDrawButtonAsDown*/)
    {
        const auto w = (float) button.getWidth();
        const auto h = (float) button.getHeight();
        const auto inset = isPressed (button) ? 0.35f * lineThickness : 0.0f;

        // Half the stroke in from the edges, so that the round caps stay inside the button.
        const auto edge = lineThickness * 0.5f + inset;
        const auto farY = h - lineThickness * 0.5f - inset;
        const auto farX = w - lineThickness * 0.5f - inset;
        const auto middle = w * 0.5f;

        juce::Path chevron;

        if (pointsUp)
        {
            chevron.startNewSubPath (edge, farY);
            chevron.lineTo (middle, edge);
            chevron.lineTo (farX, farY);
        }
        else
        {
            chevron.startNewSubPath (edge, edge);
            chevron.lineTo (middle, farY);
            chevron.lineTo (farX, edge);
        }

        const juce::PathStrokeType stroke (lineThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        g.setColour (colour);
        g.strokePath (chevron, stroke);

        if (isHovered (button))
        {
            g.setColour (hoverTint());
            g.strokePath (chevron, stroke);
        }
    }
}
