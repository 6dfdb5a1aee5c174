#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace benchmarks
{
    /** A noise signal with a slow swell, so the envelope follower has something to follow. */
    inline std::vector<float> noiseInput (int samples, unsigned seed)
    {
        std::minstd_rand generator (seed);
        std::uniform_real_distribution<float> uniform (-0.8f, 0.8f);
        std::vector<float> signal ((size_t) samples);
        for (int i = 0; i < samples; ++i)
            signal[(size_t) i] = uniform (generator) * (0.5f + 0.5f * std::sin ((float) i * 0.0005f));
        return signal;
    }

    /** Seconds of audio processed per second of CPU time. */
    inline void reportRealtimeFactor (benchmark::State& state, double sampleRate, int samplesPerIteration)
    {
        state.counters["realtime"] = benchmark::Counter ((double) samplesPerIteration / sampleRate,
                                                         benchmark::Counter::kIsIterationInvariantRate);
        state.SetItemsProcessed ((int64_t) state.iterations() * samplesPerIteration);
    }

    struct Configuration
    {
        double sampleRate;
        int blockSize;
    };

    // 44.1 and 48 kHz run the tone filter oversampled; 96 kHz does not.
    inline void configurations (benchmark::internal::Benchmark* b)
    {
        for (const int rate : { 48000, 44100, 96000 })
            for (const int block : { 64, 512 })
                b->Args ({ rate, block });
        b->ArgNames ({ "rate", "block" });
    }
}
