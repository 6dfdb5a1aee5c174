#include "SliderKeys.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vobrak::gui
{
    namespace
    {
        /** The value a key moves the slider to, within its range; nothing for a key that
            does not turn sliders. */
        std::optional<double> targetValue (const juce::Slider& slider, const juce::KeyPress& key)
        {
            // Modified keys are left to the host, which may have shortcuts on them.
            if (key.getModifiers().isAnyModifierKeyDown())
                return std::nullopt;

            const auto value = slider.getValue();
            const auto low = slider.getMinimum();
            const auto high = slider.getMaximum();
            const auto step = slider.getInterval() > 0.0 ? slider.getInterval() : (high - low) / 100.0;

            // A tenth of a 0 ... 1 knob is ten of its steps; a list of a dozen note values or
            // of four slopes is too short for a page to be more than one step.
            const auto page = std::max (step, std::round ((high - low) / 10.0 / step) * step);

            const auto within = [&] (double target) { return std::optional<double> (juce::jlimit (low, high, target)); };

            if (key == juce::KeyPress::upKey || key == juce::KeyPress::rightKey)    return within (value + step);
            if (key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey)   return within (value - step);
            if (key == juce::KeyPress::pageUpKey)                                  return within (value + page);
            if (key == juce::KeyPress::pageDownKey)                                return within (value - page);
            if (key == juce::KeyPress::homeKey)                                    return low;
            if (key == juce::KeyPress::endKey)                                     return high;

            return std::nullopt;
        }
    }

    bool SliderKeys::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
    {
        auto* slider = dynamic_cast<juce::Slider*> (originatingComponent);

        if (slider == nullptr)
            return false;

        const auto target = targetValue (*slider, key);

        if (! target.has_value())
            return false;

        // At an end there is nothing to change, and no gesture to report.
        if (! juce::approximatelyEqual (*target, slider->getValue()))
        {
            const juce::Slider::ScopedDragNotification gesture (*slider);
            slider->setValue (*target, juce::sendNotificationSync);
        }

        return true;
    }
}
