#include "KorvaneAudioProcessor.h"
#include "ParameterTable.h"

namespace
{
    using vobrak::engine::ParameterDefinition;
    using vobrak::engine::ParameterKind;

    constexpr int parameterVersionHint = 1;

    std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterDefinition& definition)
    {
        const juce::ParameterID id { definition.id, parameterVersionHint };
        switch (definition.kind)
        {
            case ParameterKind::choice:
            {
                juce::StringArray choices;
                for (int i = 0; i < definition.numChoices; ++i)
                    choices.add (definition.choices[i]);
                return std::make_unique<juce::AudioParameterChoice> (id, definition.name, choices,
                                                                     (int) definition.defaultValue);
            }
            case ParameterKind::toggle:
                return std::make_unique<juce::AudioParameterBool> (id, definition.name, definition.defaultValue >= 0.5f);
            case ParameterKind::knob:
                break;
        }
        return std::make_unique<juce::AudioParameterFloat> (
            id, definition.name,
            juce::NormalisableRange<float> (definition.minimum, definition.maximum, definition.step),
            definition.defaultValue, juce::AudioParameterFloatAttributes().withLabel (definition.unit));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout KorvaneAudioProcessor::createParameterLayout()
{
    // The table's order is the parameter index order that hosts see.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
    for (const auto& definition : vobrak::engine::parameterTable)
        list.push_back (createParameter (definition));

    return { list.begin(), list.end() };
}
