#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** Parameter values as people and files write them: the renderer's command line and
    help, the factory presets and the stored session state. */
namespace parameterText
{
    /** A complete, finite number, surrounding spaces allowed; anything else is none. */
    std::optional<double> readNumber (const juce::String& text);

    /** A stored value: a number, or text that is one. */
    std::optional<double> readNumber (const juce::var& value);

    /** What a value of the parameter may be, e.g. "0.00 to 1.00 in steps of 0.01". */
    juce::String describeRange (const vobrak::engine::ParameterDefinition& definition);

    /** The parameter's plain value (knob position, choice index, 0 or 1) for a value
        given as the host shows it, or none with the reason in error. */
    std::optional<float> plainValue (const vobrak::engine::ParameterDefinition& definition,
                                     const juce::String& text, juce::String& error);

    /** The parameter's normalised value for a value given as the host shows it, or
        none with the reason in error. */
    std::optional<float> toNormalised (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                       juce::String& error);

    /** The parameter's row of the table, if the ID names one. */
    const vobrak::engine::ParameterDefinition* findDefinition (const juce::String& id);
}
