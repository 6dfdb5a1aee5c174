// Korvane's built VST3 beside the effects a Linux musician would load instead, hosted
// in one process through JUCE's own VST3 and LV2 hosting and timed on the same input.
// The chains take turns in short slices, round after round, so that all of them meet
// the same swings of a shared machine; only the ratios within one run mean much.

#include "BenchmarkSignals.h"
#include "BusyEngine.h"
#include "ParameterTable.h"
#include "StockChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace
{
    /** CPU time of this thread: what the chains cost, without the time a busy
        neighbour takes from the machine. All the plug-ins here process on the
        calling thread. */
    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    struct Setting
    {
        const char* parameterName;
        const char* value; // as the plug-in shows it: a number in the port's units, or a choice's label
    };

    struct PeerPlugin
    {
        const char* uri;
        std::vector<Setting> settings;
    };

    struct PeerChain
    {
        const char* name;
        const char* debianPackage;
        std::vector<PeerPlugin> plugins;
    };

    /** Each peer set to work comparable to Korvane's: a drive, a resonant filter that
        moves, and a short delay that an LFO modulates, all stereo. Where a plug-in
        offers more voices or bands than that work needs, the fewest are asked for. */
    const std::vector<PeerChain>& peerChains()
    {
        static const std::vector<PeerChain> chains {
            { "MDA Overdrive > MDA RezFilter > Guitarix stereo chorus", "mda-lv2 guitarix-lv2",
              { { "http://drobilla.net/plugins/mda/Overdrive", { { "Drive", "0.6" }, { "Muffle", "0.2" }, { "Output", "0.5" } } },
                { "http://drobilla.net/plugins/mda/RezFilter",
                  { { "Freq", "0.5" }, { "Res", "0.8" }, { "Env->VCF", "0.6" }, { "LFO->VCF", "0.6" }, { "LFO Rate", "0.6" } } },
                // Debian's guitarix-lv2 has the chorus in its stereo form only.
                { "http://guitarix.sourceforge.net/plugins/gx_chorus_stereo#_chorus_stereo",
                  { { "Level", "0.5" }, { "Delay", "0.013" }, { "Depth", "0.3" }, { "Freq", "3" } } } } },
            { "ZynAddSubFX Distortion > DynamicFilter > Chorus", "zynaddsubfx-lv2",
              { { "http://zynaddsubfx.sourceforge.net/fx#Distortion", { { "Drive", "90" }, { "Level", "70" }, { "Type", "0" } } },
                { "http://zynaddsubfx.sourceforge.net/fx#DynamicFilter",
                  { { "LFO Frequency", "80" }, { "LFO Depth", "80" }, { "Amp sns", "90" } } },
                { "http://zynaddsubfx.sourceforge.net/fx#Chorus",
                  { { "LFO Frequency", "60" }, { "Depth", "40" }, { "Delay", "60" }, { "Feedback", "64" } } } } },
            { "Calf Saturator > Filter > Multi Chorus", "calf-plugins",
              { { "http://calf.sourceforge.net/plugins/Saturator", { { "Saturation", "6" }, { "Mix", "1" } } },
                { "http://calf.sourceforge.net/plugins/Filter",
                  { { "Frequency", "2000" }, { "Resonance", "3" }, { "Mode", "24dB/oct Lowpass" } } },
                { "http://calf.sourceforge.net/plugins/MultiChorus",
                  { { "Min Delay", "5" }, { "Mod Depth", "6" }, { "Mod Rate", "3" }, { "Voices", "1" } } } } },
        };
        return chains;
    }

    /** How much each stage of a chain changed its input over the warm-up slice: a
        stage that passes its input through untouched is not doing the work it is
        timed for. */
    struct StageChange
    {
        juce::String name;
        double inputEnergy = 0.0, differenceEnergy = 0.0;

        void add (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after)
        {
            for (int c = 0; c < after.getNumChannels(); ++c)
                for (int i = 0; i < after.getNumSamples(); ++i)
                {
                    const double x = before.getSample (c, i), y = after.getSample (c, i);
                    inputEnergy += x * x;
                    differenceEnergy += (y - x) * (y - x);
                }
        }

        double decibels() const { return 10.0 * std::log10 ((differenceEnergy + 1.0e-30) / (inputEnergy + 1.0e-30)); }
    };

    /** One step of a chain: a hosted plug-in, or the stock chain as a whole. */
    struct Stage
    {
        juce::String name;
        std::function<void (juce::AudioBuffer<float>&)> process;
    };

    Stage pluginStage (std::unique_ptr<juce::AudioPluginInstance> instance)
    {
        std::shared_ptr<juce::AudioPluginInstance> plugin (std::move (instance));
        return { plugin->getName(), [plugin, midi = juce::MidiBuffer()] (juce::AudioBuffer<float>& buffer) mutable
        {
            plugin->processBlock (buffer, midi);
        } };
    }

    Stage stockChainStage (double rate, int blockSize)
    {
        auto chain = std::make_shared<benchmarks::StockChain>();
        chain->prepare (rate, blockSize);
        return { "JUCE's stock dsp chain", [chain] (juce::AudioBuffer<float>& buffer) { chain->process (buffer); } };
    }

    struct Chain
    {
        juce::String name;
        std::vector<Stage> stages;

        /** Processes one block; where changes is given, notes how much each stage changed it. */
        void process (juce::AudioBuffer<float>& buffer, std::vector<StageChange>* changes)
        {
            for (size_t s = 0; s < stages.size(); ++s)
            {
                if (changes != nullptr)
                {
                    before.makeCopyOf (buffer, true);
                    stages[s].process (buffer);
                    changes->resize (stages.size());
                    (*changes)[s].name = stages[s].name;
                    (*changes)[s].add (before, buffer);
                }
                else
                {
                    stages[s].process (buffer);
                }
            }
        }

    private:
        juce::AudioBuffer<float> before;
    };

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }

    bool isStereo (const juce::AudioPluginInstance& plugin)
    {
        return plugin.getTotalNumInputChannels() == 2 && plugin.getTotalNumOutputChannels() == 2;
    }

    /** Creates a plug-in; where it cannot, says why in why. */
    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrUri,
                                                     double rate, int blockSize, juce::String& why)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, fileOrUri);
        if (types.isEmpty())
        {
            why = fileOrUri + " is not installed";
            return nullptr;
        }

        juce::String error;
        auto plugin = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
        if (plugin == nullptr)
            why = fileOrUri + " cannot be hosted: " + error;
        else if (! isStereo (*plugin))
            why = fileOrUri + " is not stereo in and out (" + juce::String (plugin->getTotalNumInputChannels()) + " in, "
                + juce::String (plugin->getTotalNumOutputChannels()) + " out)";
        else
            return plugin;
        return nullptr;
    }

    /** The parameter number a VST3 host stores automation against: JUCE's hash of the
        string ID, kept positive. */
    juce::String vst3ParameterNumber (const char* id)
    {
        return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
    }

    std::unique_ptr<Chain> loadKorvane (juce::VST3PluginFormat& format, const juce::File& bundle, double rate,
                                        int blockSize, bool printSettings)
    {
        juce::String why;
        auto plugin = load (format, bundle.getFullPathName(), rate, blockSize, why);
        if (plugin == nullptr)
        {
            std::cout << "  " << why << "\n";
            return nullptr;
        }

        // Parameters are set once the plug-in is prepared: JUCE's LV2 hosting remakes the
        // instance in prepareToPlay from a state that does not yet hold values set before.
        plugin->prepareToPlay (rate, blockSize);
        using namespace vobrak::engine;
        juce::StringArray shown;
        for (const auto& setting : benchmarks::busyEngine)
        {
            const auto definition = std::find_if (std::begin (parameterTable), std::end (parameterTable),
                                                  [&] (const auto& d) { return juce::String (d.id) == setting.id; });
            const auto number = vst3ParameterNumber (setting.id);
            const auto parameters = plugin->getParameters();
            const auto parameter = std::find_if (parameters.begin(), parameters.end(), [&] (auto* p)
            {
                auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
                return hosted != nullptr && hosted->getParameterID() == number;
            });
            if (parameter == parameters.end() || definition == std::end (parameterTable))
            {
                std::cout << "  the plug-in has no parameter " << setting.id << "\n";
                return nullptr;
            }
            (*parameter)->setValue ((setting.plainValue - definition->minimum) / (definition->maximum - definition->minimum));
            shown.add (juce::String (setting.id) + " = " + (*parameter)->getCurrentValueAsText());
        }
        if (printSettings)
            std::cout << "  " << plugin->getName() << " (" << bundle.getFullPathName() << "): " << shown.joinIntoString (", ")
                      << "\n";

        auto chain = std::make_unique<Chain>();
        chain->name = "Korvane (VST3)";
        chain->stages.push_back (pluginStage (std::move (plugin)));
        return chain;
    }

    std::unique_ptr<Chain> loadPeerChain (juce::LV2PluginFormat& format, const PeerChain& description, double rate,
                                          int blockSize, bool printSettings)
    {
        auto chain = std::make_unique<Chain>();
        chain->name = description.name;
        for (const auto& peer : description.plugins)
        {
            juce::String why;
            auto plugin = load (format, peer.uri, rate, blockSize, why);
            if (plugin == nullptr)
            {
                std::cout << "  skipping " << description.name << ": " << why << " (Debian's "
                          << description.debianPackage << ")\n";
                return nullptr;
            }

            plugin->prepareToPlay (rate, blockSize);
            juce::StringArray shown;
            for (const auto& setting : peer.settings)
            {
                auto* parameter = findParameter (*plugin, setting.parameterName);
                if (parameter == nullptr)
                {
                    std::cout << "  " << plugin->getName() << " has no parameter \"" << setting.parameterName
                              << "\"; skipping " << description.name << "\n";
                    return nullptr;
                }
                parameter->setValue (parameter->getValueForText (setting.value));
                shown.add (juce::String (setting.parameterName) + " = " + parameter->getCurrentValueAsText());
            }
            if (printSettings)
                std::cout << "  " << plugin->getName() << " <" << peer.uri << ">: " << shown.joinIntoString (", ") << "\n";

            chain->stages.push_back (pluginStage (std::move (plugin)));
        }
        return chain;
    }

    struct Options
    {
        juce::File vst3Bundle { KORVANE_VST3_BUNDLE };
        int rounds = 9;
        double sliceSeconds = 1.0;
        std::vector<benchmarks::Configuration> configurations;
    };

    const char* const usage =
        "Usage: korvane_peer_benchmark [--vst3 BUNDLE] [--rounds N] [--slice SECONDS] [--config RATE/BLOCK]...\n"
        "  --vst3    Korvane's VST3 bundle (default: this build's, " KORVANE_VST3_BUNDLE ")\n"
        "  --rounds  rounds whose medians are printed (default 9)\n"
        "  --slice   seconds of audio each chain processes in its turn (default 1)\n"
        "  --config  a sample rate and block size, as 48000/512; may repeat (default 48000/512 and 44100/64)\n";

    std::optional<Options> parseOptions (int argc, char** argv)
    {
        Options options;
        for (int i = 1; i < argc; ++i)
        {
            const juce::String option (argv[i]);
            if (i + 1 >= argc)
                return std::nullopt;
            const juce::String value (argv[++i]);
            if (option == "--vst3")
                options.vst3Bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else if (option == "--rounds")
                options.rounds = value.getIntValue();
            else if (option == "--slice")
                options.sliceSeconds = value.getDoubleValue();
            else if (option == "--config" && value.containsChar ('/'))
                options.configurations.push_back ({ value.upToFirstOccurrenceOf ("/", false, false).getDoubleValue(),
                                                    value.fromFirstOccurrenceOf ("/", false, false).getIntValue() });
            else
                return std::nullopt;
        }
        if (options.configurations.empty())
            options.configurations = { { 48000.0, 512 }, { 44100.0, 64 } };
        const bool valid = options.rounds > 0 && options.sliceSeconds > 0.0
                        && std::all_of (options.configurations.begin(), options.configurations.end(),
                                        [] (const auto& c) { return c.sampleRate >= 8000.0 && c.blockSize > 0; });
        return valid ? std::optional<Options> (options) : std::nullopt;
    }

    /** One slice: the same input through the chain block by block; returns its CPU seconds. */
    double runSlice (Chain& chain, const std::vector<float>& left, const std::vector<float>& right,
                     juce::AudioBuffer<float>& buffer, std::vector<StageChange>* changes)
    {
        const int blockSize = buffer.getNumSamples();
        const double start = threadSeconds();
        for (int first = 0; first + blockSize <= (int) left.size(); first += blockSize)
        {
            buffer.copyFrom (0, 0, left.data() + first, blockSize);
            buffer.copyFrom (1, 0, right.data() + first, blockSize);
            chain.process (buffer, changes);
        }
        return threadSeconds() - start;
    }

    bool runConfiguration (const Options& options, const benchmarks::Configuration& configuration,
                           juce::VST3PluginFormat& vst3, juce::LV2PluginFormat& lv2, bool printSettings)
    {
        const double rate = configuration.sampleRate;
        const int blockSize = configuration.blockSize;
        std::cout << "\n" << rate / 1000.0 << " kHz, " << blockSize << "-sample blocks: " << options.rounds
                  << " rounds of " << options.sliceSeconds << " s slices, chains in turn\n";

        std::vector<std::unique_ptr<Chain>> chains;
        chains.push_back (loadKorvane (vst3, options.vst3Bundle, rate, blockSize, printSettings));
        if (chains.front() == nullptr)
        {
            std::cout << "  Korvane's VST3 could not be loaded from " << options.vst3Bundle.getFullPathName() << "\n";
            return false;
        }
        for (const auto& description : peerChains())
            if (auto chain = loadPeerChain (lv2, description, rate, blockSize, printSettings))
                chains.push_back (std::move (chain));
        chains.push_back (std::make_unique<Chain>());
        chains.back()->name = "JUCE's stock dsp chain";
        chains.back()->stages.push_back (stockChainStage (rate, blockSize));

        const int sliceLength = (int) (rate * options.sliceSeconds) / blockSize * blockSize;
        const auto left = benchmarks::noiseInput (sliceLength, 1);
        const auto right = benchmarks::noiseInput (sliceLength, 2);
        const double sliceSeconds = (double) sliceLength / rate;
        juce::AudioBuffer<float> buffer (2, blockSize);

        // Hosts run their audio threads with denormals flushed; the peers' decaying
        // filters and feedback paths would otherwise be timed on a path no host takes.
        const juce::ScopedNoDenormals noDenormals;

        // One unmeasured slice each first: first touches of memory, lazily built tables.
        for (auto& chain : chains)
        {
            std::vector<StageChange> changes;
            runSlice (*chain, left, right, buffer, &changes);
            if (printSettings)
                for (const auto& change : changes)
                    std::cout << "  " << change.name << " changes its input by "
                              << juce::String (change.decibels(), 1) << " dB (difference against input, RMS)\n";
        }

        // realtime[chain][round]; each round starts one chain later, so that no chain
        // always follows the same one.
        const size_t n = chains.size();
        std::vector<std::vector<double>> realtime (n);
        for (int round = 0; round < options.rounds; ++round)
            for (size_t k = 0; k < n; ++k)
            {
                const size_t c = (k + (size_t) round) % n;
                realtime[c].push_back (sliceSeconds / runSlice (*chains[c], left, right, buffer, nullptr));
            }

        std::cout << "\n| Chain | Real-time factor | Korvane ÷ chain | lowest – highest |\n|---|---|---|---|\n";
        for (size_t c = 0; c < n; ++c)
        {
            // The ratio is taken round by round, between slices that ran moments apart.
            std::vector<double> ratios;
            for (int round = 0; round < options.rounds; ++round)
                ratios.push_back (realtime[0][(size_t) round] / realtime[c][(size_t) round]);
            std::cout << "| " << chains[c]->name << " | " << juce::roundToInt (median (realtime[c])) << "× | "
                      << juce::String (median (ratios), 2) << " | "
                      << juce::String (*std::min_element (ratios.begin(), ratios.end()), 2) << " – "
                      << juce::String (*std::max_element (ratios.begin(), ratios.end()), 2) << " |\n";
        }
        return true;
    }

    /** JUCE's LV2 hosting looks in ~/.lv2 before the system's folders, and a copy
        there of a plug-in the system also has can be the one it loads. The peers are
        timed as Debian installs them, so the user's folder is kept out while the
        format gathers its plug-ins (JUCE reads ~ from HOME). */
    std::unique_ptr<juce::LV2PluginFormat> systemLv2Format()
    {
        const juce::String home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        const auto emptyHome = juce::File::createTempFile ("home");
        emptyHome.createDirectory();
        setenv ("HOME", emptyHome.getFullPathName().toRawUTF8(), 1);
        auto format = std::make_unique<juce::LV2PluginFormat>();
        setenv ("HOME", home.toRawUTF8(), 1);
        emptyHome.deleteRecursively();
        return format;
    }
}

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);
    if (! options)
    {
        std::cerr << usage;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat vst3;
    const auto lv2 = systemLv2Format();

    std::cout << "Korvane's VST3 and its peers (LV2, from the system's LV2 folders), one process, same input.\n"
                 "Real-time factor: seconds of audio per second of CPU on this thread, the median of the rounds.\n"
                 "Korvane ÷ chain: Korvane's real-time factor over the chain's, round by round, and its median;\n"
                 "above 1, Korvane is the faster.\n";

    bool firstConfiguration = true;
    for (const auto& configuration : options->configurations)
    {
        if (! runConfiguration (*options, configuration, vst3, *lv2, firstConfiguration))
            return 1;
        firstConfiguration = false;
    }
    return 0;
}
