#include "ToggleButtonLookAndFeel.h"

#include "WidgetStates.h"

#include <algorithm>

namespace vobrak::gui
{
    ToggleButtonLookAndFeel::~ToggleButtonLookAndFeel() = default;

    void ToggleButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component,
                                               float /*x*/, float /*y*/, float /*w*/, float /*h*/,
                                               bool ticked, bool /*isEnabled*/,
                                               bool /*shouldDrawButtonAsHighlighted*/, bool /*shouldDrawButtonAsDown*/)
    {
        // JUCE asks for a small tick box beside the text; the switch takes the whole button.
        const auto width = component.getWidth();
        const auto height = component.getHeight();
        const auto hf = (float) height;
        const auto k = lineThickness * 0.5f;
        const auto shift = isPressed (component) ? (float) (width / 2) - hf + k : 0.0f;

        g.setColour (colour);

        // Rings are inset by half their stroke so that their outer edge matches a disc's.
        if (ticked)
        {
            g.drawEllipse (k + shift, k, hf - lineThickness, hf - lineThickness, lineThickness);
            g.fillEllipse ((float) width - hf - shift, 0.0f, hf, hf);
        }
        else
        {
            g.fillEllipse (shift, 0.0f, hf, hf);
            g.drawEllipse ((float) width - hf + k - shift, k, hf - lineThickness, hf - lineThickness, lineThickness);
        }

        if (isHovered (component))
        {
            juce::Path pill;
            pill.addEllipse (0.0f, 0.0f, hf, hf);
            pill.addEllipse ((float) width - hf, 0.0f, hf, hf);
            pill.addRectangle ((float) (height / 2), 0.0f,
                               (float) std::max (0, width - 2 * (height / 2)), (float) std::max (0, height));

            g.setColour (hoverTint());
            g.fillPath (pill);
        }
    }
}
