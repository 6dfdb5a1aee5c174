#include "BenchmarkSignals.h"
#include "BusyEngine.h"
#include "KorvaneAudioProcessor.h"
#include "ParameterAccess.h"
#include "ParameterIds.h"

#include "EnvelopeFollower.h"
#include "TargetPinning.h"
#include "LagDelay.h"
#include "RandomModulator.h"
#include "StereoLfo.h"
#include "ToneFilter.h"

using namespace vobrak::engine;

namespace
{
    constexpr int secondsOfAudio = 1;

    /** The whole effect through processBlock, with every stage busy: a driven,
        resonant 24 dB filter, a fast LFO and random generator deepened by the
        envelope of a noise input, a long lag, and automation every block.
        overflowEveryBlock puts one sample that the input level overflows into every
        block, so the engine drops and restarts its states once per block. */
    void wholeEngineWith (benchmark::State& state, kernels::Target kernelTarget, bool overflowEveryBlock)
    {
        const kernels::ScopedTarget target (kernelTarget);
        const double rate = (double) state.range (0);
        const int blockSize = (int) state.range (1);
        const int total = (int) rate * secondsOfAudio;

        juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<KorvaneAudioProcessor>();
        namespace id = ParameterIds;
        for (const auto& setting : benchmarks::busyEngine)
            setParameter (*processor, setting.id, setting.plainValue);
        processor->prepareToPlay (rate, blockSize);

        const auto left = benchmarks::noiseInput (total, 1);
        const auto right = benchmarks::noiseInput (total, 2);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto* freq = processor->parameters.getParameter (id::toneFreq);
        auto* mix = processor->parameters.getParameter (id::mainMix);

        for (auto _ : state)
        {
            int block = 0;
            for (int start = 0; start + blockSize <= total; start += blockSize, ++block)
            {
                freq->setValue (0.3f + 0.4f * (float) (block % 50) / 50.0f);
                mix->setValue (0.4f + 0.2f * (float) (block % 30) / 30.0f);
                buffer.copyFrom (0, 0, left.data() + start, blockSize);
                buffer.copyFrom (1, 0, right.data() + start, blockSize);
                if (overflowEveryBlock)
                    buffer.setSample (0, blockSize / 2, 3.0e38f);
                processor->processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetLabel (kernels::name (kernelTarget));
        benchmarks::reportRealtimeFactor (state, rate, total / blockSize * blockSize);
    }

    void wholeEngine (benchmark::State& state) { wholeEngineWith (state, kernels::widest(), false); }

    /** The same on the plainest kernel target, as on a processor without vector extensions. */
    void wholeEnginePlainKernel (benchmark::State& state) { wholeEngineWith (state, kernels::plainest(), false); }

    /** The same on each kernel target this processor has, widest first (the third argument
        counts them); the last is the plainest, as on a processor without vector extensions. */
    void wholeEngineOnEachTarget (benchmark::State& state)
    {
        const auto targets = kernels::everyAvailableTarget();
        if ((size_t) state.range (2) >= targets.size())
        {
            state.SkipWithError ("this processor has fewer kernel targets");
            return;
        }
        wholeEngineWith (state, targets[(size_t) state.range (2)], false);
    }

    /** The cost of the recovery from non-finite states, paid once in every block. */
    void recoveryEveryBlock (benchmark::State& state) { wholeEngineWith (state, kernels::widest(), true); }

    struct Slice
    {
        explicit Slice (unsigned seed)
            : left (benchmarks::noiseInput (maxSliceLength, seed)), right (benchmarks::noiseInput (maxSliceLength, seed + 1))
        {
        }
        std::vector<float> left, right;
    };

    /** Calls process (first, n) for maxSliceLength samples in pieces of the length the
        benchmark's second argument names: short pieces show what a stage costs per call, as
        the engine pays it in every slice of a small host block. */
    template <typename Process>
    void inPiecesOfTheSecondArgument (const benchmark::State& state, Process&& process)
    {
        const int length = (int) state.range (1);
        for (int first = 0; first + length <= maxSliceLength; first += length)
            process (first, length);
    }

    void toneFilterStageWith (benchmark::State& state, bool wideKernel)
    {
        // As the processor runs every block: stages called directly would otherwise measure
        // the slow path of decaying states.
        const juce::ScopedNoDenormals noDenormals;
        const kernels::Target kernelTarget = wideKernel ? kernels::widest() : kernels::plainest();
        const kernels::ScopedTarget target (kernelTarget);
        const float engineRate = (float) state.range (0);
        ToneFilter filter;
        filter.prepare (engineRate, (std::uint64_t) std::ceil (88200.0f / engineRate));
        filter.setTargets (0.6f, 0.3f, 0.7f, 3.0f);
        Slice slice (3);
        for (auto _ : state)
        {
            inPiecesOfTheSecondArgument (state, [&] (int first, int n)
            {
                float* channels[2] { slice.left.data() + first, slice.right.data() + first };
                filter.process (channels, n);
            });
            benchmark::DoNotOptimize (slice.left.data());
        }
        state.SetLabel (kernels::name (kernelTarget));
        benchmarks::reportRealtimeFactor (state, engineRate, maxSliceLength);
    }

    void toneFilterStage (benchmark::State& state) { toneFilterStageWith (state, true); }
    void toneFilterStagePlainKernel (benchmark::State& state) { toneFilterStageWith (state, false); }

    void modulatorStage (benchmark::State& state)
    {
        // As the processor runs every block: stages called directly would otherwise measure
        // the slow path of decaying states.
        const juce::ScopedNoDenormals noDenormals;
        const float engineRate = (float) state.range (0);
        EnvelopeFollower envelope;
        RandomModulator random;
        StereoLfo lfo;
        envelope.prepare (engineRate);
        random.prepare (engineRate);
        lfo.prepare (engineRate);
        envelope.setTargets (10.0f, 6.0f);
        random.setTargets (12.0f, 5.0f, 2.0f);
        lfo.setTargets (8.0f, 0.25f);

        Slice slice (5);
        std::vector<float> shape (maxSliceLength, 4.0f), depth (maxSliceLength, 0.5f), env (maxSliceLength),
            meter (maxSliceLength), rate (maxSliceLength, 3.0f), out (maxSliceLength), l (maxSliceLength),
            r (maxSliceLength);
        const SyncState free;
        for (auto _ : state)
        {
            inPiecesOfTheSecondArgument (state, [&] (int first, int n)
            {
                envelope.process (slice.left.data() + first, slice.right.data() + first, n, env.data(), meter.data());
                random.process (n, free, 0.7f, rate.data(), depth.data(), out.data(), meter.data());
                lfo.process (n, free, shape.data(), depth.data(), l.data(), r.data(), meter.data());
            });
            benchmark::DoNotOptimize (out.data());
        }
        benchmarks::reportRealtimeFactor (state, engineRate, maxSliceLength);
    }

    void lagStage (benchmark::State& state)
    {
        // As the processor runs every block: stages called directly would otherwise measure
        // the slow path of decaying states.
        const juce::ScopedNoDenormals noDenormals;
        const float engineRate = (float) state.range (0);
        auto lag = std::make_unique<LagDelay>();
        lag->prepare (engineRate);
        lag->setTargets (0.5f, 0.5f);
        Slice slice (6);
        std::vector<float> delay (maxSliceLength);
        for (int i = 0; i < maxSliceLength; ++i)
            delay[(size_t) i] = 0.02f + 0.01f * std::sin ((float) i * 0.01f);
        for (auto _ : state)
        {
            inPiecesOfTheSecondArgument (state, [&] (int first, int n)
            {
                float* channels[2] { slice.left.data() + first, slice.right.data() + first };
                const float* delays[2] { delay.data() + first, delay.data() + first };
                lag->process (channels, delays, n);
            });
            benchmark::DoNotOptimize (slice.left.data());
        }
        benchmarks::reportRealtimeFactor (state, engineRate, maxSliceLength);
    }
}

BENCHMARK (wholeEngine)->Apply (benchmarks::configurations)->Unit (benchmark::kMillisecond);
BENCHMARK (wholeEnginePlainKernel)->Apply (benchmarks::configurations)->Unit (benchmark::kMillisecond);
BENCHMARK (wholeEngineOnEachTarget)
    ->ArgsProduct ({ { 48000 }, { 512 }, benchmark::CreateDenseRange (0, 5, 1) })
    ->ArgNames ({ "rate", "block", "target" })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (recoveryEveryBlock)->Args ({ 48000, 512 })->ArgNames ({ "rate", "block" })->Unit (benchmark::kMillisecond);
BENCHMARK (toneFilterStage)->ArgsProduct ({ { 48000, 96000 }, { 64, maxSliceLength } })->ArgNames ({ "engineRate", "piece" });
BENCHMARK (toneFilterStagePlainKernel)->Args ({ 48000, maxSliceLength })->Args ({ 96000, maxSliceLength })->ArgNames ({ "engineRate", "piece" });
BENCHMARK (modulatorStage)->ArgsProduct ({ { 48000 }, { 64, maxSliceLength } })->ArgNames ({ "engineRate", "piece" });
BENCHMARK (lagStage)->ArgsProduct ({ { 48000 }, { 64, maxSliceLength } })->ArgNames ({ "engineRate", "piece" });
