#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** The lag delays by up to 49 ms; this much silence after the input lets its last echo out. */
inline constexpr double renderTailSeconds = 0.05;

class KorvaneAudioProcessor;

/** Applies the factory preset the options name, if any, then each --set value in
    the order given. Returns an empty string, or why a preset or value cannot be used. */
juce::String applyPresetAndSettings (const RenderOptions& options, KorvaneAudioProcessor& processor);

/** Runs the job. Returns an empty string on success, else an error message. Nothing
    is written before every request has been checked, never over the input file, and
    each file only as a whole: a failed write keeps what was there before. */
juce::String runRender (const RenderOptions& options);
