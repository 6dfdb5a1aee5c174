#include "HostedPlugin.h"

#include <cmath>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    constexpr float twoPi = 6.28318530717958647692f;

    /** A loaded, prepared plug-in with a few settings, driven block by block. */
    struct Session
    {
        explicit Session (std::initializer_list<std::pair<const char*, float>> settings)
        {
            plugin = hosted::loadVst3 (rate, blockSize);
            if (plugin == nullptr)
                return;
            for (const auto& [name, normalised] : settings)
            {
                auto* parameter = hosted::findParameter (*plugin, name);
                EXPECT_NE (parameter, nullptr) << name;
                if (parameter != nullptr)
                    parameter->setValueNotifyingHost (normalised);
            }
            plugin->prepareToPlay (rate, blockSize);
        }

        ~Session()
        {
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        std::vector<float> run (const std::function<float (int)>& input, int samples)
        {
            std::vector<float> output;
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int start = 0; start < samples; start += blockSize)
            {
                for (int i = 0; i < blockSize; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, input (start + i));
                plugin->processBlock (buffer, midi);
                for (int i = 0; i < blockSize; ++i)
                    output.push_back (buffer.getSample (0, i));
            }
            return output;
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };

    double rms (const std::vector<float>& x, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) (x.size() - from));
    }

    /** Level of one frequency in a signal (a single-bin DFT), as an amplitude. */
    double amplitudeAt (const std::vector<float>& x, size_t from, double frequency)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = from; i < x.size(); ++i)
        {
            const double phase = 2.0 * M_PI * frequency * (double) i / rate;
            re += x[i] * std::cos (phase);
            im += x[i] * std::sin (phase);
        }
        return 2.0 * std::sqrt (re * re + im * im) / (double) (x.size() - from);
    }

    std::function<float (int)> sine (float frequency, float amplitude)
    {
        return [=] (int i) { return amplitude * std::sin (twoPi * frequency * (float) i / (float) rate); };
    }
}

TEST (Vst3Audio, ToneFilterLowPassesAndDistorts)
{
    // Wet only, no lag movement, the lowest cut-off with the steepest slope.
    const std::initializer_list<std::pair<const char*, float>> settings {
        { "MAIN Mix", 1.0f }, { "MAIN Lag", 0.0f }, { "TONE Freq", 0.0f }, { "TONE Color", 0.0f },
        { "TONE Slope", 1.0f }, { "INPUT Level", 1.0f }, { "OUTPUT Level", 0.68f },
    };
    const int samples = (int) rate;
    const size_t settled = (size_t) rate / 2;

    Session low (settings), high (settings);
    ASSERT_TRUE (low.plugin != nullptr && high.plugin != nullptr);
    const auto lowOut = low.run (sine (200.0f, 0.02f), samples);
    const auto highOut = high.run (sine (8000.0f, 0.02f), samples);

    // 8 kHz lies four octaves above the corner of a 24 dB low-pass.
    EXPECT_LT (rms (highOut, settled), rms (lowOut, settled) * 0.01);

    // Driven hard, the saturating stages add harmonics to a low tone.
    Session loud (settings);
    const auto loudOut = loud.run (sine (200.0f, 0.8f), samples);
    const double fundamental = amplitudeAt (loudOut, settled, 200.0);
    const double harmonics = amplitudeAt (loudOut, settled, 400.0) + amplitudeAt (loudOut, settled, 600.0);
    EXPECT_GT (fundamental, 0.1);
    EXPECT_GT (harmonics / fundamental, 0.01);
    for (const float x : loudOut)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (Vst3Audio, MovingLagBendsThePitchAsTheDelayTimeChanges)
{
    // Only the LFO moves the lag, across its whole range, with an almost plain triangle.
    // LFO Speed 0.25 gives 0.808 Hz; width 0 keeps both channels together.
    Session session ({ { "MAIN Mix", 1.0f }, { "MAIN Lag", 1.0f }, { "MOD LFO", 1.0f }, { "MOD RND", 0.0f },
                       { "LFO Speed", 0.25f }, { "LFO Shape", 0.0f }, { "LFO Width", 0.0f },
                       { "TONE Freq", 1.0f }, { "TONE Color", 0.0f }, { "TONE Slope", 1.0f } });
    ASSERT_NE (session.plugin, nullptr);

    const float carrier = 1000.0f;
    const auto output = session.run (sine (carrier, 0.05f), (int) rate * 5);

    // Instantaneous frequency from the spacing of rising zero crossings.
    std::vector<double> frequencies;
    double lastCrossing = -1.0;
    for (size_t i = (size_t) rate; i + 1 < output.size(); ++i)
    {
        if (output[i] <= 0.0f && output[i + 1] > 0.0f)
        {
            const double crossing = (double) i + output[i] / (output[i] - output[i + 1]);
            if (lastCrossing >= 0.0)
                frequencies.push_back (rate / (crossing - lastCrossing));
            lastCrossing = crossing;
        }
    }
    ASSERT_GT (frequencies.size(), 1000u);
    const auto [lowest, highest] = std::minmax_element (frequencies.begin(), frequencies.end());

    // The delay time runs (m + 1) * 24 ms + 1 ms with m a triangle of 0.808 Hz: its
    // slope is 0.024 s * 4 * 0.808 Hz, and a delay changing at rate d' shifts the
    // pitch by the factor 1 - d'.
    const double slope = 0.024 * 4.0 * 0.808;
    EXPECT_NEAR (*highest, carrier * (1.0 + slope), carrier * slope * 0.15);
    EXPECT_NEAR (*lowest, carrier * (1.0 - slope), carrier * slope * 0.15);
}
