#include "Engine.h"
#include "FloatBits.h"
#include "ParameterTable.h"
#include "TargetPinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using vobrak::engine::Engine;
using vobrak::engine::defaultParameters;
using vobrak::engine::HostTransport;

namespace
{
    struct StereoSignal
    {
        explicit StereoSignal (int n, float value = 0.0f) : left ((size_t) n, value), right ((size_t) n, value) {}
        std::vector<float> left, right;
        float* channels[2] { left.data(), right.data() };
    };

    // Engines hold their delay rings by value, far too large for a test's stack.
    std::unique_ptr<Engine> preparedEngine (double rate)
    {
        auto engine = std::make_unique<Engine>();
        engine->prepare (rate);
        return engine;
    }
}

TEST (EngineFrame, DerivesItsRatesFromTheHostRate)
{
    struct Case
    {
        double hostRate;
        int baseFactor;
        float engineRate;
        std::uint64_t oversampling;
        int hostSamplesPerSlice;
    };
    const Case cases[] {
        { 44100.0, 1, 44100.0f, 2, 1024 }, { 48000.0, 1, 48000.0f, 2, 1024 }, { 88200.0, 1, 88200.0f, 1, 1024 },
        { 192000.0, 1, 192000.0f, 1, 1024 }, { 22050.0, 2, 44100.0f, 2, 512 }, { 16000.0, 3, 48000.0f, 2, 341 },
        { 8000.0, 6, 48000.0f, 2, 170 },
    };

    for (const auto& c : cases)
    {
        auto engine = preparedEngine (c.hostRate);
        SCOPED_TRACE (c.hostRate);
        EXPECT_EQ (engine->getBaseFactor(), c.baseFactor);
        EXPECT_EQ (engine->getEngineRate(), c.engineRate);
        EXPECT_EQ (engine->getOversamplingFactor(), c.oversampling);
        EXPECT_EQ (Engine::hostSamplesPerSlice (c.baseFactor), c.hostSamplesPerSlice);
        // Every engine sample of a full slice holds a copy of a host sample.
        EXPECT_LE (c.hostSamplesPerSlice * c.baseFactor, 1024);
    }
}

TEST (EngineFrame, ModulationIsTheSameWhicheverStageComesFirst)
{
    // With the tone first the modulators run inside the tone filter's kernel, with the lag first
    // in a loop of their own. Nothing of theirs depends on the order, so on every kernel target
    // the delay times and the modulators' meters must agree to the bit, over blocks of every
    // length and an input whose level keeps the envelope and the random rate moving.
    namespace kernels = vobrak::engine::kernels;
    auto toneFirst = defaultParameters();
    toneFirst.envSens = 0.8f;
    toneFirst.rndEnvTo = 0.5f;
    toneFirst.lfoSpeed = 0.7f;
    toneFirst.rndSpeed = 0.7f;
    toneFirst.rndBounce = true;
    toneFirst.modRnd = 0.6f;
    toneFirst.mainLag = 0.8f;
    toneFirst.tonePre = true;
    auto lagFirst = toneFirst;
    lagFirst.tonePre = false;

    for (const auto target : kernels::everyAvailableTarget())
    {
        SCOPED_TRACE (kernels::name (target));
        const kernels::ScopedTarget pinned (target);
        for (const double rate : { 48000.0, 96000.0 })
        {
            SCOPED_TRACE (rate);
            auto a = preparedEngine (rate);
            auto b = preparedEngine (rate);
            std::mt19937 random (5);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            for (int block = 0; block < 120; ++block)
            {
                const int n = 1 + block * 97 % 700;
                const float level = block % 7 < 3 ? 0.9f : 0.05f;
                StereoSignal x (n), y (n);
                for (size_t i = 0; i < (size_t) n; ++i)
                {
                    x.left[i] = y.left[i] = level * noise (random);
                    x.right[i] = y.right[i] = level * noise (random);
                }
                a->process (x.channels, 2, n, toneFirst, HostTransport {});
                b->process (y.channels, 2, n, lagFirst, HostTransport {});
                ASSERT_EQ (bitsOf (a->getLastDelayTime()), bitsOf (b->getLastDelayTime())) << block;
                ASSERT_EQ (bitsOf (a->getEnvMeter()), bitsOf (b->getEnvMeter())) << block;
                ASSERT_EQ (bitsOf (a->getRndMeter()), bitsOf (b->getRndMeter())) << block;
                ASSERT_EQ (bitsOf (a->getLfoMeter()), bitsOf (b->getLfoMeter())) << block;
            }
        }
    }
}

TEST (EngineFrame, LatencyFollowsEveryPreparation)
{
    auto engine = preparedEngine (48000.0);
    EXPECT_EQ (engine->getLatencyInHostSamples(), 4);
    engine->prepare (96000.0);
    EXPECT_EQ (engine->getLatencyInHostSamples(), 0);
    engine->prepare (44100.0);
    EXPECT_EQ (engine->getLatencyInHostSamples(), 4);
}

TEST (EngineFrame, SynchronisedLfoStandsStillWithoutTempo)
{
    auto parameters = defaultParameters();
    parameters.lfoSync = true;
    parameters.lfoSpeed = 1.0f;

    HostTransport noPlayHead;
    HostTransport noTempo;
    noTempo.hasPlayHead = true;
    noTempo.hasPosition = true;
    noTempo.isPlaying = true;

    for (const auto& transport : { noPlayHead, noTempo })
    {
        auto engine = preparedEngine (44100.0);
        StereoSignal signal (512);
        // The meter's own 20 Hz smoothing settles on the standing wave first.
        for (int block = 0; block < 200; ++block)
            engine->process (signal.channels, 2, 512, parameters, transport);
        const float settled = engine->getLfoMeter();
        for (int block = 0; block < 20; ++block)
            engine->process (signal.channels, 2, 512, parameters, transport);
        EXPECT_NEAR (engine->getLfoMeter(), settled, 1.0e-6f);
    }

    // The same settings running free do move.
    parameters.lfoSync = false;
    auto engine = preparedEngine (44100.0);
    StereoSignal signal (512);
    float lowest = 1.0f, highest = -1.0f;
    for (int block = 0; block < 100; ++block)
    {
        engine->process (signal.channels, 2, 512, parameters, noPlayHead);
        lowest = std::min (lowest, engine->getLfoMeter());
        highest = std::max (highest, engine->getLfoMeter());
    }
    EXPECT_GT (highest - lowest, 0.5f);
}

TEST (EngineFrame, TempoIsRememberedWhenThePositionGoesMissing)
{
    auto engine = preparedEngine (44100.0);
    auto parameters = defaultParameters();
    StereoSignal signal (64);

    HostTransport withTempo;
    withTempo.hasPlayHead = withTempo.hasPosition = withTempo.hasTempo = true;
    withTempo.tempo = 133.0;
    engine->process (signal.channels, 2, 64, parameters, withTempo);
    EXPECT_FLOAT_EQ (engine->getLastTempo(), 133.0f);

    HostTransport withoutPosition;
    withoutPosition.hasPlayHead = true;
    engine->process (signal.channels, 2, 64, parameters, withoutPosition);
    EXPECT_FLOAT_EQ (engine->getLastTempo(), 133.0f);

    HostTransport positionWithoutTempo;
    positionWithoutTempo.hasPlayHead = positionWithoutTempo.hasPosition = true;
    engine->process (signal.channels, 2, 64, parameters, positionWithoutTempo);
    EXPECT_FLOAT_EQ (engine->getLastTempo(), 0.0f);
}

TEST (EngineFrame, DryShareThroughTheLagKeepsTheInputWhenMixIsZero)
{
    // With the dry share inside the lag, mix 0 still passes the input: through
    // the tone filter and the DC blocker, but with no dry delay.
    auto parameters = defaultParameters();
    parameters.mainMix = 0.0f;
    parameters.toneColour = 0.0f;
    parameters.toneFreq = 1.0f;
    parameters.toneSlope = 3; // an even order keeps the polarity
    auto engine = preparedEngine (96000.0);

    StereoSignal warmUp (96000);
    engine->process (warmUp.channels, 2, 96000, parameters, {});

    const int n = 4096;
    StereoSignal signal (n);
    for (int i = 0; i < n; ++i)
        signal.left[(size_t) i] = signal.right[(size_t) i] = 0.25f * std::sin (2.0f * 3.14159265f * 440.0f * (float) i / 96000.0f);
    const auto input = signal.left;
    engine->process (signal.channels, 2, n, parameters, {});

    double product = 0.0, inputEnergy = 0.0, outputEnergy = 0.0;
    for (int i = 1024; i < n; ++i)
    {
        product += signal.left[(size_t) i] * input[(size_t) i];
        inputEnergy += std::pow (input[(size_t) i], 2.0);
        outputEnergy += std::pow (signal.left[(size_t) i], 2.0);
    }
    // A 440 Hz tone lies far below the 5 kHz low-pass: it comes through in
    // phase and at about its level (the filter's leak and gain compensation
    // move the level a little), and not delayed by the dry path's latency.
    EXPECT_GT (product / std::sqrt (inputEnergy * outputEnergy), 0.9);
    EXPECT_NEAR (std::sqrt (outputEnergy / inputEnergy), 1.0, 0.3);
}

TEST (EngineFrame, NonFiniteOrOverflowingInputNeverReachesTheOutput)
{
    auto parameters = defaultParameters();
    parameters.envSens = 1.0f;
    parameters.inputLevel = 1.0f;
    parameters.rndEnvTo = 1.0f;
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), 3.0e38f };

    for (const double rate : { 44100.0, 96000.0, 22050.0 })
    {
        for (const float value : bad)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, input " + std::to_string (value));
            auto engine = preparedEngine (rate);
            const int n = 512;
            std::vector<float> tone ((size_t) n);
            for (int i = 0; i < n; ++i)
                tone[(size_t) i] = 0.3f * std::sin (0.05f * (float) i);

            float lowestRandom = 2.0f, highestRandom = -2.0f;
            for (int block = 0; block < 120; ++block)
            {
                StereoSignal signal (n);
                signal.left = signal.right = tone;
                if (block == 10)
                    signal.left[100] = value;
                engine->process (signal.channels, 2, n, parameters, {});

                float energy = 0.0f;
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE (std::isfinite (signal.left[(size_t) i]) && std::isfinite (signal.right[(size_t) i]))
                        << "block " << block << " sample " << i;
                    energy += signal.left[(size_t) i] * signal.left[(size_t) i];
                }
                // Within one block of the bad sample the effect sounds again, and
                // the random modulator keeps stepping.
                if (block >= 12)
                {
                    EXPECT_GT (energy, 0.01f) << "block " << block;
                    lowestRandom = std::min (lowestRandom, engine->getRndMeter());
                    highestRandom = std::max (highestRandom, engine->getRndMeter());
                }
            }
            EXPECT_GT (highestRandom - lowestRandom, 1.0e-3f);
            EXPECT_TRUE (std::isfinite (engine->getEnvMeter()) && std::isfinite (engine->getMainMeter())
                         && std::isfinite (engine->getRndMeter()));
        }
    }
}

TEST (EngineFrame, TransportValuesThatAreNotNumbersCountAsNone)
{
    auto parameters = defaultParameters();
    parameters.lfoSync = parameters.rndSync = true;
    HostTransport transport;
    transport.hasPlayHead = transport.hasPosition = transport.isPlaying = true;
    transport.hasTempo = transport.hasQuarterNotePosition = true;
    transport.tempo = std::numeric_limits<double>::quiet_NaN();
    transport.quarterNotePosition = std::numeric_limits<double>::infinity();

    auto engine = preparedEngine (48000.0);
    StereoSignal signal (256, 0.1f);
    engine->process (signal.channels, 2, 256, parameters, transport);
    EXPECT_EQ (engine->getLastTempo(), 0.0f);
    EXPECT_TRUE (std::isfinite (engine->getLfoMeter()));
    for (const float x : signal.left)
        ASSERT_TRUE (std::isfinite (x));
}
