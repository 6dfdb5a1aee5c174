#include "BenchmarkSignals.h"

#include "StockChain.h"

namespace
{
    void stockChain (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const int blockSize = (int) state.range (1);
        const int total = (int) rate;

        benchmarks::StockChain chain;
        chain.prepare (rate, blockSize);
        const auto left = benchmarks::noiseInput (total, 1);
        const auto right = benchmarks::noiseInput (total, 2);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (auto _ : state)
        {
            for (int start = 0; start + blockSize <= total; start += blockSize)
            {
                buffer.copyFrom (0, 0, left.data() + start, blockSize);
                buffer.copyFrom (1, 0, right.data() + start, blockSize);
                chain.process (buffer);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        benchmarks::reportRealtimeFactor (state, rate, total / blockSize * blockSize);
    }
}

BENCHMARK (stockChain)->Apply (benchmarks::configurations)->Unit (benchmark::kMillisecond);
