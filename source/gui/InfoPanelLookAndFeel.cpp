/*
 * Paints a label's background, then, unless it is being edited, its text at the label font, half
 * faded when disabled, and finally an outline around the whole label.
 */
#include "InfoPanelLookAndFeel.h"

namespace vobrak::gui
{
    InfoPanelLookAndFeel::~InfoPanelLookAndFeel() = default;

    void InfoPanelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        g.fillAll (label.findColour (juce::Label::backgroundColourId));

        if (! label.isBeingEdited())
        {
            const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
            const auto font = getLabelFont (label);

            g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
            g.setFont (font);

            const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
            // Ellipses are off, so no text is shortened with an ellipsis.
            g.drawText (label.getText(), textArea.toFloat(), label.getJustificationType(), false);

            g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
        }
        else if (label.isEnabled())
        {
            // A label being edited and disabled keeps the background colour, so its outline does
            // not show.
            g.setColour (label.findColour (juce::Label::outlineColourId));
        }

        g.drawRect (label.getLocalBounds());
    }
}
