#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

/** Draws the input and output waveforms and the lag's delay time over the file,
    one above the other, so the wobble can be seen. */
juce::Image drawRenderPlot (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                            const std::vector<float>& delayTimesMs, double sampleRate);

/** Draws the same into a PNG file, which replaces an earlier one only once it is
    complete. Returns an empty string or why the file could not be written. */
juce::String writeRenderPlot (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                              const std::vector<float>& delayTimesMs, double sampleRate, const juce::File& file);
