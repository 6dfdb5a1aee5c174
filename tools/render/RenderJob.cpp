#include "AudioWriter.h"
#include "RenderJob.h"
#include "RenderPlot.h"

#include "FactoryPresets.h"
#include "ParameterText.h"

#include "KorvaneAudioProcessor.h"

#include <cmath>
#include <iostream>
#include <unistd.h>

namespace
{
    // The lag delays by up to 49 ms; this much silence after the input lets its
    // last echo out.
    constexpr double tailSeconds = 0.05;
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

ParsedOptions parseRenderArguments (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto next = [&] (juce::String& value) {
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };

        juce::String value;
        if (argument == "--help" || argument == "-h")
        {
            options.help = true;
        }
        else if (argument == "--set")
        {
            if (! next (value) || ! value.containsChar ('='))
                return { std::nullopt, "--set needs ID=value" };
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            options.settings.set (id, value.fromFirstOccurrenceOf ("=", false, false));
            options.settingOrder.addIfNotAlreadyThere (id);
        }
        else if (argument == "--preset")
        {
            if (! next (value))
                return { std::nullopt, "--preset needs a name (korvane-render --help lists them)" };
            options.preset = value;
        }
        else if (argument == "--state" || argument == "--save-state" || argument == "--plot" || argument == "--demo")
        {
            if (! next (value))
                return { std::nullopt, argument + " needs a file" };
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            (argument == "--state" ? options.stateIn
                                   : argument == "--save-state" ? options.stateOut
                                                                : argument == "--plot" ? options.plot : options.demo) = file;
        }
        else if (argument == "--bpm" || argument == "--block" || argument == "--bits")
        {
            if (! next (value))
                return { std::nullopt, argument + " needs a number" };
            const auto number = parameterText::readNumber (value);
            if (argument == "--bpm")
            {
                if (! number || *number <= 0.0 || *number > 999.0)
                    return { std::nullopt, "--bpm must be a tempo between 0 and 999" };
                options.bpm = *number;
            }
            else if (argument == "--block")
            {
                if (! number || *number < 1.0 || *number > 65536.0 || *number != std::floor (*number))
                    return { std::nullopt, "--block must be a whole number from 1 to 65536" };
                options.blockSize = (int) *number;
            }
            else
            {
                if (! number || (*number != 16.0 && *number != 24.0 && *number != 32.0))
                    return { std::nullopt, "--bits must be 16, 24 or 32" };
                options.bitDepth = (int) *number;
            }
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            return { std::nullopt, "unknown option " + argument };
        }
        else
        {
            positional.add (argument);
        }
    }

    if (options.help)
        return { options, {} };
    if (options.preset.isNotEmpty() && options.stateIn != juce::File())
        return { std::nullopt, "--preset and --state each give a whole setting: use one of them" };

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (positional.size() == 2)
    {
        options.input = cwd.getChildFile (positional[0]);
        options.output = cwd.getChildFile (positional[1]);
    }
    else if (! (positional.isEmpty() && options.demo != juce::File()))
    {
        return { std::nullopt, "give an input and an output file" };
    }
    return { options, {} };
}

juce::String renderHelpText()
{
    KorvaneAudioProcessor processor;
    juce::String text;
    text << "korvane-render: runs audio files through the Korvane - Ondrel effect.\n\n"
         << "Usage: korvane-render in.wav out.wav [--preset name] [--set ID=value ...] [--state file] [--save-state file]\n"
         << "                      [--bpm 120] [--block 512] [--bits 16|24|32] [--plot out.png]\n"
         << "       korvane-render --demo demo.wav     writes a short generated pattern to try it on\n\n"
         << "Reads and writes WAV, AIFF and FLAC, mono or stereo. The output takes its format from its\n"
         << "extension and its bit depth from the input unless --bits says otherwise. The plug-in's\n"
         << "latency is compensated, and " << juce::String (tailSeconds * 1000.0, 0)
         << " ms are added at the end for the lag's last echo.\n"
         << "--state reads a state saved by --save-state (the plug-in's own session state); --set\n"
         << "values are applied after it. --preset starts from a factory preset instead, also before --set.\n"
         << "The host transport plays from the start at --bpm.\n\n"
         << "Parameters (values as a host shows them, e.g. --set MAINLag=0.8 --set TONESlope=\"24 dB/oct\"):\n";

    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        text << "  " << parameter->getParameterID().paddedRight (' ', 14) << parameter->getName (100).paddedRight (' ', 16)
             << parameterText::describeRange (*parameter) << "; default " << parameter->getCurrentValueAsText() << "\n";
    }

    const auto& presets = factoryPresets().presets;
    text << "\nFactory presets (--preset \"" << (presets.empty() ? juce::String() : presets.front().name)
         << "\"; the VST3 and the LV2 come with the same presets):\n";
    for (const auto& preset : presets)
        text << "  " << preset.name.paddedRight (' ', 22) << preset.about << "\n";
    return text;
}

juce::String runRender (const RenderOptions& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    if (! options.input.existsAsFile())
        return "cannot find the input file " + options.input.getFullPathName();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
        return "cannot read " + options.input.getFullPathName() + " as WAV, AIFF or FLAC audio";

    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        return "only mono and stereo files can be processed, this one has " + juce::String (channels) + " channels";
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return "the input file's sample rate or length cannot be processed";

    auto* outputFormat = formats.findFormatForFileExtension (options.output.getFileExtension());
    if (outputFormat == nullptr)
        return "cannot tell the output format from '" + options.output.getFileName() + "' (use .wav, .aiff or .flac)";

    // Everything the user asked for is checked before any file is written.
    auto processor = std::make_unique<KorvaneAudioProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor->setBusesLayout (layout))
        return "the processor refused a " + set.getDescription() + " layout";

    if (options.stateIn != juce::File())
    {
        juce::MemoryBlock state;
        if (! options.stateIn.loadFileAsData (state))
            return "cannot read the state file " + options.stateIn.getFullPathName();
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (xml == nullptr || ! xml->hasTagName (processor->parameters.state.getType()))
            return options.stateIn.getFullPathName() + " is not a Korvane state file";
        processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    if (options.preset.isNotEmpty())
    {
        const auto* preset = findFactoryPreset (options.preset);
        if (preset == nullptr)
        {
            juce::StringArray names;
            for (const auto& known : factoryPresets().presets)
                names.add (known.name);
            return "no factory preset is called '" + options.preset + "' (there are: " + names.joinIntoString (", ") + ")";
        }
        if (const auto error = applyPreset (*preset, *processor); error.isNotEmpty())
            return error;
    }

    for (const auto& id : options.settingOrder)
    {
        auto* parameter = processor->parameters.getParameter (id);
        if (parameter == nullptr)
            return "unknown parameter ID '" + id + "' (korvane-render --help lists them)";
        juce::String error;
        const auto value = parameterText::toNormalised (*parameter, options.settings[id], error);
        if (! value)
            return error;
        parameter->setValueNotifyingHost (*value);
    }

    const double rate = reader->sampleRate;
    const int inputLength = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> input (channels, inputLength);
    if (! reader->read (&input, 0, inputLength, 0, true, true))
        return "cannot read the audio in " + options.input.getFullPathName();

    RenderPlayHead playHead (options.bpm, rate);
    processor->setPlayHead (&playHead);
    processor->prepareToPlay (rate, options.blockSize);
    const int latency = processor->getLatencySamples();
    const int outputLength = inputLength + (int) std::ceil (tailSeconds * rate);

    juce::AudioBuffer<float> output (channels, outputLength);
    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::MidiBuffer midi;
    std::vector<float> delayTimesMs;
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
        processor->processBlock (block, midi);
        delayTimesMs.insert (delayTimesMs.end(), (size_t) n, processor->engine.getLastDelayTime() * 1000.0f);

        const int from = std::max (0, latency - start);
        for (int c = 0; c < channels; ++c)
            if (from < n)
                output.copyFrom (c, start + from - latency, block, c, from, n - from);
        progress.update ((double) (start + n) / totalToProcess);
    }
    processor->setPlayHead (nullptr);
    delayTimesMs.erase (delayTimesMs.begin(),
                        delayTimesMs.begin() + (std::ptrdiff_t) std::min ((size_t) latency, delayTimesMs.size()));
    delayTimesMs.resize ((size_t) outputLength);

    const int bitDepth = chooseBitDepth (*outputFormat, options.bitDepth != 0 ? options.bitDepth : (int) reader->bitsPerSample);
    juce::TemporaryFile temporary (options.output);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return "cannot write " + options.output.getFullPathName();
        auto writer = createAudioWriter (*outputFormat, std::move (stream), rate, channels, bitDepth);
        if (writer == nullptr)
            return "cannot write " + juce::String (bitDepth) + "-bit " + outputFormat->getFormatName() + " at "
                 + juce::String (rate) + " Hz";
        if (! writer->writeFromAudioSampleBuffer (output, 0, outputLength))
            return "cannot write " + options.output.getFullPathName();
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot write " + options.output.getFullPathName();

    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        if (! options.stateOut.replaceWithData (state.getData(), state.getSize()))
            return "cannot write the state file " + options.stateOut.getFullPathName();
    }

    if (options.plot != juce::File())
    {
        const auto image = drawRenderPlot (input, output, delayTimesMs, rate);
        options.plot.deleteFile();
        juce::FileOutputStream stream (options.plot);
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            return "cannot write the plot " + options.plot.getFullPathName();
    }
    return {};
}

juce::String writeDemoInput (const juce::File& file)
{
    // Four bars at 120 bpm: a kick on every beat, a hat between, and a plucked bass line.
    constexpr double rate = 48000.0;
    constexpr double beat = 0.5;
    const int length = (int) (rate * beat * 16.0);
    juce::AudioBuffer<float> demo (2, length);
    demo.clear();
    juce::Random noise (7);
    const double bassNotes[] { 55.0, 55.0, 65.41, 49.0 };

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double inBeat = std::fmod (t, beat);
        const double inHalf = std::fmod (t + beat / 2.0, beat);
        const int bar = (int) (t / (beat * 4.0)) % 4;

        const double kick = std::exp (-inBeat * 18.0) * std::sin (2.0 * M_PI * (45.0 * inBeat + 5.0 * (1.0 - std::exp (-inBeat * 30.0))));
        const double hat = std::exp (-inHalf * 60.0) * (noise.nextFloat() * 2.0 - 1.0) * 0.25;
        const double bass = std::exp (-inBeat * 3.0) * std::sin (2.0 * M_PI * bassNotes[bar] * t) * 0.35;

        demo.setSample (0, i, (float) (0.7 * kick + hat + bass));
        demo.setSample (1, i, (float) (0.7 * kick + 0.8 * hat + bass));
    }

    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return "cannot write " + file.getFullPathName();
    juce::WavAudioFormat wav;
    auto writer = createAudioWriter (wav, std::move (stream), rate, 2, 24);
    if (writer == nullptr)
        return "cannot write " + file.getFullPathName();
    return writer->writeFromAudioSampleBuffer (demo, 0, length) ? juce::String() : "cannot write " + file.getFullPathName();
}
