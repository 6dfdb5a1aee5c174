#include "KorvaneAudioProcessor.h"
#include "ParameterIds.h"

namespace
{
    const juce::StringArray divisionChoices { "2", "1", "1/2d", "1/1t", "1/2", "1/4d", "1/2t",
                                              "1/4", "1/8d", "1/4t", "1/8", "1/16", "1/32" };
    const juce::StringArray slopeChoices { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct" };

    constexpr int parameterVersionHint = 1;

    std::unique_ptr<juce::RangedAudioParameter> knob (const char* id, const char* name, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersionHint }, name,
                                                            juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f),
                                                            defaultValue);
    }

    std::unique_ptr<juce::RangedAudioParameter> choice (const char* id, const char* name,
                                                        const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, parameterVersionHint }, name,
                                                             choices, defaultIndex);
    }

    std::unique_ptr<juce::RangedAudioParameter> toggle (const char* id, const char* name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersionHint }, name,
                                                           defaultValue);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout KorvaneAudioProcessor::createParameterLayout()
{
    namespace id = ParameterIds;

    // The order is the parameter index order that hosts see.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
    list.push_back (knob (id::lfoSpeed, "LFO Speed", 0.2f));
    list.push_back (choice (id::lfoSyncSpeed, "LFO Sync Speed", divisionChoices, 7));
    list.push_back (knob (id::lfoShape, "LFO Shape", 0.5f));
    list.push_back (knob (id::lfoPhase, "LFO Width", 0.5f));
    list.push_back (knob (id::rndSpeed, "RND Speed", 0.5f));
    list.push_back (choice (id::rndSyncSpeed, "RND Sync Speed", divisionChoices, 7));
    list.push_back (knob (id::rndShape, "RND Shape", 0.8f));
    list.push_back (knob (id::rndEnvTo, "RND Env To", 0.5f));
    list.push_back (knob (id::envSpeed, "ENV Speed", 0.5f));
    list.push_back (knob (id::envSens, "ENV Sens", 0.0f));
    list.push_back (knob (id::toneColor, "TONE Color", 0.5f));
    list.push_back (choice (id::toneSlope, "TONE Slope", slopeChoices, 0));
    list.push_back (knob (id::modLfo, "MOD LFO", 0.5f));
    list.push_back (knob (id::modRnd, "MOD RND", 0.25f));
    list.push_back (knob (id::mainMix, "MAIN Mix", 0.5f));
    list.push_back (knob (id::mainLag, "MAIN Lag", 0.5f));
    list.push_back (knob (id::inputLevel, "INPUT Level", 0.68f));
    list.push_back (knob (id::outputLevel, "OUTPUT Level", 0.68f));
    list.push_back (knob (id::toneFreq, "TONE Freq", 0.5f));
    list.push_back (knob (id::toneQ, "TONE Reso", 0.0f));
    list.push_back (toggle (id::lfoSync, "LFO Sync", false));
    list.push_back (toggle (id::rndSync, "RND Sync", false));
    list.push_back (toggle (id::rndBounce, "RND Bounce", false));
    list.push_back (toggle (id::tonePre, "TONE Pre", true));
    list.push_back (toggle (id::toneDry, "TONE Dry", true));

    return { list.begin(), list.end() };
}
