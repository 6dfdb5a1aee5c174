#include "AudioWriter.h"
#include "RenderJob.h"
#include "RenderPlot.h"

#include "FactoryPresets.h"
#include "KorvaneAudioProcessor.h"
#include "ParameterText.h"

#include <cmath>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr double progressAboveSeconds = 5.0;

    /** A transport that plays from the start of the file at a fixed tempo. */
    class RenderPlayHead : public juce::AudioPlayHead
    {
    public:
        RenderPlayHead (double tempo, double rate) : bpm (tempo), sampleRate (rate) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (bpm);
            info.setTimeInSamples (samplePosition);
            info.setTimeInSeconds ((double) samplePosition / sampleRate);
            info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
            return info;
        }

        juce::int64 samplePosition = 0;

    private:
        double bpm, sampleRate;
    };

    class ProgressBar
    {
    public:
        explicit ProgressBar (bool shown) : visible (shown) {}

        void update (double fraction)
        {
            const int percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
            if (! visible || percent == lastPercent)
                return;
            lastPercent = percent;
            const int filled = percent / 4;
            std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (25 - filled), '.') << "] "
                      << percent << "%" << std::flush;
        }

        ~ProgressBar()
        {
            if (visible && lastPercent >= 0)
                std::cerr << "\n";
        }

    private:
        bool visible;
        int lastPercent = -1;
    };

    int chooseBitDepth (juce::AudioFormat& format, int wanted)
    {
        const auto depths = format.getPossibleBitDepths();
        if (depths.contains (wanted))
            return wanted;
        int best = depths.getFirst();
        for (const int depth : depths)
            if (depth <= wanted)
                best = depth;
        return best;
    }
}

juce::String applyPresetAndSettings (const RenderOptions& options, KorvaneAudioProcessor& processor)
{
    if (options.preset.isNotEmpty())
    {
        const auto* preset = findFactoryPreset (options.preset);
        if (preset == nullptr)
        {
            juce::StringArray names;
            for (const auto& known : factoryPresets().presets)
                names.add (known.name);
            return "no factory preset is called '" + options.preset + "' (there are: "
                 + names.joinIntoString (", ") + ")";
        }
        if (const auto error = applyPreset (*preset, processor); error.isNotEmpty())
            return error;
    }

    for (const auto& id : options.settingOrder)
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            return "unknown parameter ID '" + id + "' (korvane-render --help lists them)";
        juce::String error;
        const auto value = parameterText::toNormalised (*parameter, options.settings[id], error);
        if (! value)
            return error;
        parameter->setValueNotifyingHost (*value);
    }
    return {};
}

namespace
{
    /** Either a value or the reason there is none. */
    template <typename T>
    struct Step
    {
        T value {};
        juce::String error;
    };

    /** Whether two paths name one file: the same path, a link to it, or another name of it. */
    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        struct stat first {}, second {};
        if (stat (a.getFullPathName().toRawUTF8(), &first) != 0 || stat (b.getFullPathName().toRawUTF8(), &second) != 0)
            return false;
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }

    /** The input's reader, once it is known to be audio that can be processed. */
    Step<std::unique_ptr<juce::AudioFormatReader>> openInput (juce::AudioFormatManager& formats, const juce::File& file)
    {
        if (! file.existsAsFile())
            return { nullptr, "cannot find the input file " + file.getFullPathName() };

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return { nullptr, "cannot read " + file.getFullPathName() + " as WAV, AIFF or FLAC audio" };

        const int channels = (int) reader->numChannels;
        if (channels < 1 || channels > 2)
            return { nullptr, "only mono and stereo files can be processed, this one has " + juce::String (channels) + " channels" };
        if (reader->sampleRate <= 0.0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
            return { nullptr, "the input file's sample rate or length cannot be processed" };
        return { std::move (reader), {} };
    }

    /** The output's format, and a refusal to write over the input. */
    Step<juce::AudioFormat*> chooseOutput (juce::AudioFormatManager& formats, const RenderOptions& options)
    {
        // Rendering a file onto itself would replace the recording with its processed copy.
        for (const auto& written : { options.output, options.stateOut, options.plot })
            if (written != juce::File() && isSameFile (written, options.input))
                return { nullptr, "will not write over the input file " + options.input.getFullPathName()
                                      + " (" + written.getFullPathName() + " is the same file)" };

        auto* format = formats.findFormatForFileExtension (options.output.getFileExtension());
        if (format == nullptr)
            return { nullptr, "cannot tell the output format from '" + options.output.getFileName() + "' (use .wav, .aiff or .flac)" };
        return { format, {} };
    }

    /** The processor for the input's channels, with the stored state or the factory
        preset, then the settings, applied in that order. */
    Step<std::unique_ptr<KorvaneAudioProcessor>> configureProcessor (const RenderOptions& options, int channels)
    {
        auto processor = std::make_unique<KorvaneAudioProcessor>();
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        if (! processor->setBusesLayout (layout))
            return { nullptr, "the processor refused a " + set.getDescription() + " layout" };

        if (options.stateIn != juce::File())
        {
            juce::MemoryBlock state;
            if (! options.stateIn.loadFileAsData (state))
                return { nullptr, "cannot read the state file " + options.stateIn.getFullPathName() };
            if (processor->readState (state.getData(), (int) state.getSize()) == nullptr)
                return { nullptr, options.stateIn.getFullPathName() + " is not a Korvane state file" };
            processor->setStateInformation (state.getData(), (int) state.getSize());
        }

        if (const auto error = applyPresetAndSettings (options, *processor); error.isNotEmpty())
            return { nullptr, error };
        return { std::move (processor), {} };
    }

    struct Rendered
    {
        juce::AudioBuffer<float> audio;    // as long as the input plus the tail, latency removed
        std::vector<float> delayTimesMs;   // the lag's delay time at every output sample
    };

    /** Runs the input and the tail through the processor in host-sized blocks, with a
        transport that plays from the start, and drops the plug-in's latency. */
    Rendered process (KorvaneAudioProcessor& processor, const juce::AudioBuffer<float>& input, double rate,
                      const RenderOptions& options)
    {
        const int channels = input.getNumChannels();
        const int inputLength = input.getNumSamples();
        RenderPlayHead playHead (options.bpm, rate);
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (rate, options.blockSize);
        const int latency = processor.getLatencySamples();
        const int outputLength = inputLength + (int) std::ceil (renderTailSeconds * rate);

        Rendered rendered { juce::AudioBuffer<float> (channels, outputLength), {} };
        juce::AudioBuffer<float> block (channels, options.blockSize);
        juce::MidiBuffer midi;
        ProgressBar progress (inputLength / rate > progressAboveSeconds && isatty (STDERR_FILENO));

        // The output runs `latency` samples behind: feed that much more and drop the start.
        const int totalToProcess = outputLength + latency;
        for (int start = 0; start < totalToProcess; start += options.blockSize)
        {
            const int n = std::min (options.blockSize, totalToProcess - start);
            block.setSize (channels, n, false, false, true);
            block.clear();
            const int available = juce::jlimit (0, n, inputLength - start);
            for (int c = 0; c < channels; ++c)
                if (available > 0)
                    block.copyFrom (c, 0, input, c, start, available);

            playHead.samplePosition = start;
            processor.processBlock (block, midi);
            rendered.delayTimesMs.insert (rendered.delayTimesMs.end(), (size_t) n,
                                          processor.engine.getLastDelayTime() * 1000.0f);

            const int from = std::max (0, latency - start);
            for (int c = 0; c < channels; ++c)
                if (from < n)
                    rendered.audio.copyFrom (c, start + from - latency, block, c, from, n - from);
            progress.update ((double) (start + n) / totalToProcess);
        }
        processor.setPlayHead (nullptr);

        auto& times = rendered.delayTimesMs;
        times.erase (times.begin(), times.begin() + (std::ptrdiff_t) std::min ((size_t) latency, times.size()));
        times.resize ((size_t) outputLength);
        return rendered;
    }

    juce::String writeState (KorvaneAudioProcessor& processor, const juce::File& file)
    {
        return writeFileSafely (file, "the state file", [&] (const juce::File& temporary) -> juce::String
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            return temporary.replaceWithData (state.getData(), state.getSize())
                       ? juce::String() : "cannot write the state file " + file.getFullPathName();
        });
    }

}

juce::String runRender (const RenderOptions& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Everything the user asked for is checked before any file is written.
    auto reader = openInput (formats, options.input);
    if (reader.error.isNotEmpty())
        return reader.error;
    const auto outputFormat = chooseOutput (formats, options);
    if (outputFormat.error.isNotEmpty())
        return outputFormat.error;
    const int channels = (int) reader.value->numChannels;
    const auto processor = configureProcessor (options, channels);
    if (processor.error.isNotEmpty())
        return processor.error;

    const double rate = reader.value->sampleRate;
    juce::AudioBuffer<float> input (channels, (int) reader.value->lengthInSamples);
    if (! reader.value->read (&input, 0, input.getNumSamples(), 0, true, true))
        return "cannot read the audio in " + options.input.getFullPathName();

    const auto rendered = process (*processor.value, input, rate, options);

    const int bitDepth = chooseBitDepth (*outputFormat.value,
                                         options.bitDepth != 0 ? options.bitDepth : (int) reader.value->bitsPerSample);
    if (auto error = writeAudioFile (*outputFormat.value, options.output, rendered.audio, rate, bitDepth); error.isNotEmpty())
        return error;
    if (options.stateOut != juce::File())
        if (auto error = writeState (*processor.value, options.stateOut); error.isNotEmpty())
            return error;
    if (options.plot != juce::File())
        if (auto error = writeRenderPlot (input, rendered.audio, rendered.delayTimesMs, rate, options.plot); error.isNotEmpty())
            return error;
    return {};
}
