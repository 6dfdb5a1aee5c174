/*
 * Gives text-less buttons an empty background, so they take clicks yet show nothing.
 */
#include "InvisibleButtonLookAndFeel.h"

namespace vobrak::gui
{
    InvisibleButtonLookAndFeel::~InvisibleButtonLookAndFeel() = default;

    void InvisibleButtonLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
    {
    }
}
