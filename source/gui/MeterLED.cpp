#include "MeterLED.h"

namespace vobrak::gui
{
    MeterLED::~MeterLED() = default;

    void MeterLED::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const auto k = rimSize * 0.5f;

        g.setColour (rimColour);
        g.fillEllipse (0.0f, 0.0f, w, h);

        g.setColour (offColour);
        g.fillEllipse (k, k, w - rimSize, h - rimSize);

        // Same rounding as Colour::withAlpha (float), but without its debug assertion: a
        // level outside 0 ... 1 simply shows as dark or fully lit.
        const auto alpha = level <= 0.0f ? 0
                         : level >= 1.0f ? 255
                                         : juce::roundToInt (level * 255.0f);

        g.setColour (onColour.withAlpha ((juce::uint8) alpha));
        g.fillEllipse (k, k, w - rimSize, h - rimSize);
    }
}
