/*
 * The picture is parsed on first draw; a failed parse is retried on every later paint.
 */
#include "PanelBackground.h"

namespace vobrak::gui
{
    void PanelBackground::draw (juce::Graphics& g, juce::Rectangle<float> area)
    {
        if (drawable == nullptr)
            drawable = assets::createDrawable (picture);

        if (drawable != nullptr)
        {
            drawable->setTransformToFit (area, juce::RectanglePlacement::stretchToFit);
            drawable->draw (g, 1.0f, juce::AffineTransform());
        }
    }
}
