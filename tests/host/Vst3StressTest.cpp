#include "HostedPlugin.h"

#include <random>

namespace
{
    unsigned stressSeed()
    {
        const char* configured = std::getenv ("KORVANE_STRESS_SEED");
        return configured != nullptr ? (unsigned) std::strtoul (configured, nullptr, 10) : 20261212u;
    }
}

TEST (Vst3Stress, SurvivesAnyHostBehaviourWithFiniteOutput)
{
    const unsigned seed = stressSeed();
    SCOPED_TRACE ("seed " + std::to_string (seed) + " (replay with KORVANE_STRESS_SEED)");
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    auto plugin = hosted::loadVst3();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    const double rates[] { 8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };
    juce::MidiBuffer midi;
    juce::MemoryBlock state;
    long blocks = 0;
    double seconds = 0.0;

    for (int round = 0; round < 16; ++round)
    {
        const double rate = rates[random() % std::size (rates)];
        const auto set = random() % 3 == 0 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        plugin->releaseResources();
        ASSERT_TRUE (plugin->setBusesLayout (layout));
        plugin->prepareToPlay (rate, 8192);
        const int channels = set.size();

        for (int b = 0; b < 30; ++b)
        {
            const int blockSize = random() % 5 == 0 ? 1 : (int) (random() % 8193u);
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (channels) + " channels, block " + juce::String (blockSize));

            for (auto* parameter : plugin->getParameters())
                if (parameter != bypass && random() % 4 == 0)
                    parameter->setValueNotifyingHost ((float) (random() % 1000u) / 999.0f);
            if (random() % 6 == 0)
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
            if (random() % 8 == 0)
                plugin->getStateInformation (state);
            else if (random() % 8 == 0 && state.getSize() > 0)
                plugin->setStateInformation (state.getData(), (int) state.getSize());

            juce::AudioBuffer<float> buffer (channels, blockSize);
            const float scale = random() % 4 == 0 ? 1.0e6f : 1.0f;
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, scale * uniform (random));
            if (blockSize > 0 && random() % 4 == 0)
            {
                const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity() };
                buffer.setSample (0, (int) (random() % (unsigned) blockSize), bad[random() % 3]);
            }

            plugin->processBlock (buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "channel " << c << " sample " << i;
            ++blocks;
            seconds += blockSize / rate;
        }
    }
    plugin->releaseResources();
    std::cout << "VST3 stress: " << blocks << " blocks, " << seconds << " s of audio, seed " << seed << "\n";
}
