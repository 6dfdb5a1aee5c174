#include "ParameterText.h"

#include <cmath>

namespace parameterText
{
    juce::String describeRange (const juce::RangedAudioParameter& parameter)
    {
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            return "one of: " + choice->choices.joinIntoString (", ");
        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
            return "On or Off";
        const auto& range = parameter.getNormalisableRange();
        return juce::String (range.start, 2) + " to " + juce::String (range.end, 2) + " in steps of "
             + juce::String (range.interval, 2);
    }

    std::optional<double> readNumber (const juce::String& text)
    {
        const auto utf8 = text.trim().toStdString();
        if (utf8.empty())
            return std::nullopt;
        char* end = nullptr;
        const double value = std::strtod (utf8.c_str(), &end);
        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    std::optional<float> toNormalised (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                       juce::String& error)
    {
        const auto name = parameter.getParameterID();
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        {
            const int index = choice->choices.indexOf (text.trim());
            if (index < 0)
            {
                error = "'" + text + "' is not a choice of " + name + " (" + describeRange (parameter) + ")";
                return std::nullopt;
            }
            return parameter.convertTo0to1 ((float) index);
        }

        if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        {
            const auto word = text.trim().toLowerCase();
            if (word == "on" || word == "true" || word == "1")
                return 1.0f;
            if (word == "off" || word == "false" || word == "0")
                return 0.0f;
            error = "'" + text + "' is not a value of " + name + " (On or Off)";
            return std::nullopt;
        }

        const auto& range = parameter.getNormalisableRange();
        const auto number = readNumber (text);
        if (! number)
        {
            error = "'" + text + "' is not a number, for " + name;
            return std::nullopt;
        }
        if (*number < range.start || *number > range.end)
        {
            error = "the value " + text + " of " + name + " is out of range (" + describeRange (parameter) + ")";
            return std::nullopt;
        }
        return parameter.convertTo0to1 ((float) *number);
    }
}
