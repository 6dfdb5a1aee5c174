#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

/** Opens a writer of the given format on a stream. On success the writer owns the
    stream; on failure the stream is closed and nullptr comes back.

    JUCE 8 takes the stream and the file's properties as one set of options and
    deprecates the older call, which JUCE 7 only has. */
inline std::unique_ptr<juce::AudioFormatWriter> createAudioWriter (juce::AudioFormat& format,
                                                                   std::unique_ptr<juce::OutputStream> stream,
                                                                   double sampleRate,
                                                                   int numChannels,
                                                                   int bitsPerSample)
{
   #if JUCE_MAJOR_VERSION >= 8
    return format.createWriterFor (stream, juce::AudioFormatWriterOptions{}
                                               .withSampleRate (sampleRate)
                                               .withNumChannels (numChannels)
                                               .withBitsPerSample (bitsPerSample));
   #else
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
   #endif
}

/** Writes a file through a temporary one beside it, which replaces the file only once
    it is complete: a failed write leaves whatever was there before. `write` fills the
    temporary file and returns an error message, or nothing; `what` names the file in
    the message when the replacement itself fails. */
juce::String writeFileSafely (const juce::File& file, const juce::String& what,
                              const std::function<juce::String (const juce::File&)>& write);

/** Writes audio to a file of the given format, safely as above. Returns an empty string
    or why the file could not be written. */
juce::String writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                             double sampleRate, int bitDepth);
