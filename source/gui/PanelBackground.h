#pragma once

#include "Assets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vobrak::gui
{
    /** A panel's background picture, stretched over the area its panel gives. The picture
        is fitted by its visible content rather than its view box, so that the frame drawn
        in it meets the panel's edges.

        It is parsed on the first paint: a panel may stay closed all session, and the
        picture never changes after that.
    */
    class PanelBackground
    {
    public:
        explicit PanelBackground (const assets::Asset& svg) : picture (svg) {}

        void draw (juce::Graphics&, juce::Rectangle<float> area);

    private:
        const assets::Asset& picture;
        std::unique_ptr<juce::Drawable> drawable;
    };
}
