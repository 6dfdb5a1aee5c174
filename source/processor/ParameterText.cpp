#include "ParameterText.h"

#include <cmath>
#include <cstdlib>

namespace parameterText
{
    using vobrak::engine::ParameterDefinition;
    using vobrak::engine::ParameterKind;

    std::optional<double> readNumber (const juce::String& text)
    {
        const auto utf8 = text.trim().toStdString();
        if (utf8.empty())
            return std::nullopt;

        char* end = nullptr;
        const double number = std::strtod (utf8.c_str(), &end);
        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (number))
            return std::nullopt;
        return number;
    }

    std::optional<double> readNumber (const juce::var& value)
    {
        if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        {
            const auto number = (double) value;
            return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
        }
        return readNumber (value.toString());
    }

    namespace
    {
        juce::StringArray choicesOf (const ParameterDefinition& definition)
        {
            juce::StringArray choices;
            for (int i = 0; i < definition.numChoices; ++i)
                choices.add (definition.choices[i]);
            return choices;
        }
    }

    juce::String describeRange (const ParameterDefinition& definition)
    {
        switch (definition.kind)
        {
            case ParameterKind::choice: return "one of: " + choicesOf (definition).joinIntoString (", ");
            case ParameterKind::toggle: return "On or Off";
            case ParameterKind::knob: break;
        }
        return juce::String (definition.minimum, 2) + " to " + juce::String (definition.maximum, 2) + " in steps of "
             + juce::String (definition.step, 2);
    }

    std::optional<float> plainValue (const ParameterDefinition& definition, const juce::String& text, juce::String& error)
    {
        const juce::String id (definition.id);
        switch (definition.kind)
        {
            case ParameterKind::choice:
            {
                const int index = choicesOf (definition).indexOf (text.trim());
                if (index < 0)
                {
                    error = "'" + text + "' is not a choice of " + id + " (" + describeRange (definition) + ")";
                    return std::nullopt;
                }
                return (float) index;
            }
            case ParameterKind::toggle:
            {
                const auto word = text.trim().toLowerCase();
                if (word == "on" || word == "true" || word == "1")
                    return 1.0f;
                if (word == "off" || word == "false" || word == "0")
                    return 0.0f;
                error = "'" + text + "' is not a value of " + id + " (On or Off)";
                return std::nullopt;
            }
            case ParameterKind::knob:
                break;
        }

        const auto number = readNumber (text);
        if (! number)
        {
            error = "'" + text + "' is not a number, for " + id;
            return std::nullopt;
        }
        if (*number < definition.minimum || *number > definition.maximum)
        {
            error = "the value " + text + " of " + id + " is out of range (" + describeRange (definition) + ")";
            return std::nullopt;
        }
        return (float) *number;
    }

    std::optional<float> toNormalised (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                       juce::String& error)
    {
        const auto* definition = findDefinition (parameter.getParameterID());
        if (definition == nullptr)
        {
            error = "unknown parameter ID '" + parameter.getParameterID() + "'";
            return std::nullopt;
        }
        const auto plain = plainValue (*definition, text, error);
        if (! plain)
            return std::nullopt;
        return parameter.convertTo0to1 (*plain);
    }

    const ParameterDefinition* findDefinition (const juce::String& id)
    {
        for (const auto& definition : vobrak::engine::parameterTable)
            if (id == definition.id)
                return &definition;
        return nullptr;
    }
}
