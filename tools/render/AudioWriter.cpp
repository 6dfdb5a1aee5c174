#include "AudioWriter.h"

juce::String writeFileSafely (const juce::File& file, const juce::String& what,
                              const std::function<juce::String (const juce::File&)>& write)
{
    juce::TemporaryFile temporary (file);
    const auto error = write (temporary.getFile());
    if (error.isNotEmpty())
        return error;
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot write " + what + " " + file.getFullPathName();
    return {};
}

juce::String writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                             double sampleRate, int bitDepth)
{
    return writeFileSafely (file, "the audio file", [&] (const juce::File& temporary) -> juce::String
    {
        auto stream = temporary.createOutputStream();
        if (stream == nullptr)
            return "cannot write " + file.getFullPathName();
        auto writer = createAudioWriter (format, std::move (stream), sampleRate, audio.getNumChannels(), bitDepth);
        if (writer == nullptr)
            return "cannot write " + juce::String (bitDepth) + "-bit " + format.getFormatName() + " at "
                 + juce::String (sampleRate) + " Hz";
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return "cannot write " + file.getFullPathName();
        return {};
    });
}
