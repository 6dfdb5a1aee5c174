#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** Parameter values written as a host shows them ("0.80", "24 dB/oct", "On"), the
    form in which the renderer's command line and the factory presets give them. */
namespace parameterText
{
    /** The range, the choices or "On or Off", for help texts and error messages. */
    juce::String describeRange (const juce::RangedAudioParameter& parameter);

    /** Reads a complete, finite number; anything else gives nothing. */
    std::optional<double> readNumber (const juce::String& text);

    /** Turns a value as the host shows it into the parameter's normalised value,
        or says in `error` why it cannot. */
    std::optional<float> toNormalised (const juce::RangedAudioParameter& parameter, const juce::String& text,
                                       juce::String& error);
}
