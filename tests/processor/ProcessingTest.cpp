#include "AllocationCounter.h"
#include "KorvaneAudioProcessor.h"
#include "ParameterAccess.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    juce::AudioBuffer<float> noise (int channels, int samples, unsigned seed)
    {
        std::minstd_rand generator (seed);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, uniform (generator));
        return buffer;
    }

    /** Runs a whole signal through the processor block by block and returns the output. */
    juce::AudioBuffer<float> run (KorvaneAudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            processor.processBlock (block, midi);
        }
        return output;
    }

    struct FixedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> position;
        juce::Optional<PositionInfo> getPosition() const override { return position; }
    };
}

TEST (ProcessorLatency, ReportsTheDryPathDelayInHostSamples)
{
    const std::pair<double, int> cases[] {
        { 44100.0, 4 }, { 48000.0, 4 }, { 88200.0, 0 }, { 96000.0, 0 }, { 192000.0, 0 },
        // Below 44.1 kHz the engine repeats samples, and four engine samples are
        // fewer host samples.
        { 22050.0, 2 }, { 16000.0, 2 }, { 11025.0, 1 }, { 8000.0, 1 },
        // A host that does not know its rate yet is treated as 44.1 kHz.
        { 0.0, 4 },
    };

    KorvaneAudioProcessor processor;
    for (const auto& [rate, latency] : cases)
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;
    }
    processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 512);
    EXPECT_EQ (processor.getLatencySamples(), 4);
}

TEST (ProcessorProcessing, DryOnlyOutputIsTheInputDelayedByTheLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        KorvaneAudioProcessor processor;
        setParameter (processor, "MAINMix", 0.0f);
        setParameter (processor, "TONEDry", 0.0f);
        processor.prepareToPlay (rate, 512);

        // Let the gains glide up from silence, then compare sample for sample.
        run (processor, noise (2, (int) rate, 1), 512);
        const auto input = noise (2, 4096, 2);
        const auto output = run (processor, input, 333);

        const int latency = processor.getLatencySamples();
        for (int c = 0; c < 2; ++c)
            for (int i = latency; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - latency)) << c << " " << i;
    }
}

TEST (ProcessorProcessing, OutputLevelZeroIsExactSilence)
{
    KorvaneAudioProcessor processor;
    setParameter (processor, "OUTPUTLevel", 0.0f);
    setParameter (processor, "ENVSens", 1.0f);
    processor.prepareToPlay (48000.0, 256);
    const auto output = run (processor, noise (2, 20000, 3), 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), 0.0f);
}

TEST (ProcessorProcessing, MonoLayoutProcessesOneChannel)
{
    KorvaneAudioProcessor processor;
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
    ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::mono()));
    processor.prepareToPlay (44100.0, 512);
    const auto input = noise (1, 44100, 4);
    const auto output = run (processor, input, 512);

    float energy = 0.0f;
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        ASSERT_TRUE (std::isfinite (output.getSample (0, i)));
        energy += output.getSample (0, i) * output.getSample (0, i);
    }
    EXPECT_GT (energy, 1.0f);
}

TEST (ProcessorProcessing, MetersStartAtZeroAndFollowTheInput)
{
    KorvaneAudioProcessor processor;
    EXPECT_EQ (processor.engine.getMainMeter(), 0.0f);
    EXPECT_EQ (processor.engine.getLfoMeter(), 0.0f);
    processor.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.engine.getMainMeter(), 0.0f);

    // A steady 0.25 in both channels sums to 0.5, which the meter shows as 20 × 0.5.
    setParameter (processor, "ENVSens", 1.0f);
    juce::AudioBuffer<float> steady (2, 44100);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (steady.getWritePointer (c), 0.25f, steady.getNumSamples());
    run (processor, steady, 512);
    EXPECT_NEAR (processor.engine.getMainMeter(), 10.0f, 0.01f);
    EXPECT_GT (processor.engine.getEnvMeter(), 0.0f);
    EXPECT_NE (processor.engine.getLfoMeter(), 0.0f);

    const float held = processor.engine.getMainMeter();
    EXPECT_EQ (processor.engine.getMainMeter(), held);
}

TEST (ProcessorRealtime, CounterSeesAllocationsAndLocks)
{
    AllocationCounter counter;
    auto vector = std::make_unique<std::vector<float>> (100);
    juce::HeapBlock<float> block (100);
    EXPECT_GE (counter.getCount(), 2u);

    std::mutex mutex;
    juce::CriticalSection section;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const juce::ScopedLock scopedLock (section);
    }
    if (AllocationCounter::countsLocks())
    {
        EXPECT_GE (counter.getLockCount(), 2u);
    }
}

TEST (ProcessorRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    KorvaneAudioProcessor processor;
    FixedPlayHead playHead;
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (128.0);
    info.setPpqPosition (3.5);
    playHead.position = info;
    processor.setPlayHead (&playHead);

    juce::MidiBuffer midi;
    for (const double rate : { 44100.0, 22050.0, 96000.0 })
    {
        processor.prepareToPlay (rate, 4096);
        for (const int blockSize : { 1, 64, 1500, 4096 })
        {
            auto buffer = noise (2, blockSize, 6);
            const char* flip[] = { "LFOSync", "RNDSync", "TONEPre", "TONEDry", "RNDBounce" };
            size_t allocations = 0, locks = 0;
            for (int block = 0; block < 8; ++block)
            {
                // Move every parameter between blocks, as automation would.
                for (auto* parameter : processor.getParameters())
                    parameter->setValue (std::fmod (parameter->getValue() + 0.37f, 1.0f));
                setParameter (processor, flip[block % 5], (float) (block % 2));

                AllocationCounter counter;
                processor.processBlock (buffer, midi);
                allocations += counter.getCount();
                locks += counter.getLockCount();
            }
            EXPECT_EQ (allocations, 0u) << rate << " Hz, block " << blockSize;
            EXPECT_EQ (locks, 0u) << rate << " Hz, block " << blockSize;
        }
    }
    processor.setPlayHead (nullptr);
}

TEST (ProcessorProcessing, BypassKeepsTheReportedLatency)
{
    for (const double rate : { 44100.0, 22050.0, 96000.0 })
    {
        KorvaneAudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        const int latency = processor.getLatencySamples();
        const auto input = noise (2, 1000, 9);
        auto output = input;
        juce::MidiBuffer midi;
        processor.processBlockBypassed (output, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), i < latency ? 0.0f : input.getSample (c, i - latency)) << rate;
    }
}
