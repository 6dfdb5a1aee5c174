/*
 * Drives KorvaneAudioProcessor through randomised host behaviour and checks two things. Every
 * processed block must contain only finite samples. No saved state, however damaged, may leave a
 * parameter outside its range or off its steps. Every random choice comes from one std::mt19937
 * seeded by stressSeed(), so a failing run replays exactly when KORVANE_STRESS_SEED is set. The
 * first test cycles through sample rates, bus layouts, block sizes, parameter moves and state
 * save/restore. The second restores bit-flipped, truncated and hand-built XML states, then checks
 * each parameter with expectParametersInRange.
 */
#include "KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    /** The seed comes from KORVANE_STRESS_SEED when set, so a failure can be replayed. */
    unsigned stressSeed()
    {
        const char* configured = std::getenv ("KORVANE_STRESS_SEED");
        // strtoul with base 10 gives 0 for text that is not a number, so a malformed variable
        // still yields a fixed, replayable seed.
        return configured != nullptr ? (unsigned) std::strtoul (configured, nullptr, 10) : 20261212u;
    }

    // count is not a real input; it is the number of real ones, so random() % count picks one of
    // the eight cases.
    enum class Input { silence, noise, huge, denormal, dc, nan, positiveInfinity, negativeInfinity, count };

    const char* describe (Input input)
    {
        // Entries follow the enum order, so the enum's value indexes its own name.
        const char* names[] { "silence", "full-scale noise", "+/-1e6", "denormals", "DC", "NaN", "+Inf", "-Inf" };
        return names[(int) input];
    }

    void fill (juce::AudioBuffer<float>& buffer, Input input, std::mt19937& random)
    {
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* x = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                switch (input)
                {
                    case Input::silence: x[i] = 0.0f; break;
                    // Only the sign is random: every sample is exactly +1e6 or -1e6.
                    case Input::huge: x[i] = uniform (random) > 0.0f ? 1.0e6f : -1.0e6f; break;
                    // Scaling by 1e-39 puts every non-zero value below float's smallest normal
                    // magnitude, so these samples are subnormal.
                    case Input::denormal: x[i] = uniform (random) * 1.0e-39f; break;
                    case Input::dc: x[i] = 0.5f; break;
                    case Input::noise:
                    case Input::nan:
                    case Input::positiveInfinity:
                    case Input::negativeInfinity:
                    // The non-finite cases start as ordinary noise; fill() then plants their
                    // single bad sample after this loop.
                    case Input::count: x[i] = uniform (random); break;
                }
            }
        }

        // The non-finite cases are single bad samples in otherwise normal audio.
        const bool nonFinite = input == Input::nan || input == Input::positiveInfinity || input == Input::negativeInfinity;
        // This value is computed for every input but written only when nonFinite is true.
        const float bad = input == Input::nan ? std::numeric_limits<float>::quiet_NaN()
                        : input == Input::positiveInfinity ? std::numeric_limits<float>::infinity()
                                                           : -std::numeric_limits<float>::infinity();
        // The guard keeps a zero-length buffer from reaching random() % 0. The bad sample always
        // goes into channel 0.
        if (nonFinite && buffer.getNumSamples() > 0)
            buffer.setSample (0, (int) (random() % (unsigned) buffer.getNumSamples()), bad);
    }

    // Stops at the first NaN or infinity. A buffer with no channels or no samples counts as
    // finite.
    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    // Checks every parameter's denormalised value: finite, within start and end, and already on a
    // legal step. For a parameter with interval 1, a raw value of 2.5 would snap to a whole number
    // and fail the last check. The ASSERTs leave only this helper early, but the test is still
    // marked failed.
    void expectParametersInRange (KorvaneAudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
            const float raw = processor.parameters.getRawParameterValue (parameter->getParameterID())->load();
            const auto& range = parameter->getNormalisableRange();
            ASSERT_TRUE (std::isfinite (raw)) << parameter->getParameterID();
            ASSERT_GE (raw, range.start) << parameter->getParameterID();
            ASSERT_LE (raw, range.end) << parameter->getParameterID();
            ASSERT_NEAR (range.snapToLegalValue (raw), raw, 1.0e-5f) << parameter->getParameterID();
        }
    }
}

TEST (Stress, AnyHostBehaviourGivesOnlyFiniteOutput)
{
    const unsigned seed = stressSeed();
    // Attaches the seed to every failure reported below, so a failure can be replayed.
    SCOPED_TRACE ("seed " + std::to_string (seed) + " (replay with KORVANE_STRESS_SEED)");
    std::mt19937 random (seed);

    const double rates[] { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };
    const int blockSizes[] { 0, 1, 2, 3, 17, 64, 127, 511, 512, 1023, 1024, 1025, 2048, 4097, 8192 };

    auto processor = std::make_unique<KorvaneAudioProcessor>();
    juce::MidiBuffer midi;
    juce::MemoryBlock savedState;
    long blocks = 0;
    double seconds = 0.0;
    int preparations = 0;

    for (int round = 0; round < 48; ++round)
    {
        // A new rate, sometimes after releasing, sometimes with the other layout.
        const double rate = rates[random() % std::size (rates)];
        // Half the rounds prepare again without releasing first, which covers a host that prepares
        // twice.
        if (random() % 2 == 0)
            processor->releaseResources();
        // One round in three switches layout. Resources are always released before setBusesLayout.
        if (random() % 3 == 0)
        {
            const auto set = random() % 2 == 0 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            processor->releaseResources();
            // Both mono-in/mono-out and stereo-in/stereo-out must be accepted.
            ASSERT_TRUE (processor->setBusesLayout (layout));
        }
        // This matches the largest entry in blockSizes. The uniform draw below covers 0 to 8192
        // inclusive, so no block exceeds what prepareToPlay was told.
        const int maxBlock = 8192;
        processor->prepareToPlay (rate, maxBlock);
        ++preparations;
        // Read after prepareToPlay, so the buffers match whichever layout is now active.
        const int channels = processor->getTotalNumInputChannels();

        for (int b = 0; b < 40; ++b)
        {
            // One block in four uses the edge-case sizes, such as 0, 1, and sizes around powers of
            // two. The rest are uniform in 0 to 8192.
            const int blockSize = random() % 4 == 0 ? blockSizes[random() % std::size (blockSizes)]
                                                    : (int) (random() % (unsigned) (maxBlock + 1));
            const auto input = (Input) (random() % (unsigned) Input::count);
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (channels) + " channels, block " + juce::String (blockSize)
                          + ", input " + describe (input));

            // Each parameter has a one-in-three chance of a new normalised value before every
            // block.
            for (auto* parameter : processor->getParameters())
                if (random() % 3 == 0)
                    parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

            // A restore may apply a state saved in an earlier round, under a different rate or
            // layout.
            if (random() % 10 == 0)
                processor->getStateInformation (savedState);
            else if (random() % 10 == 0 && savedState.getSize() > 0)
                processor->setStateInformation (savedState.getData(), (int) savedState.getSize());

            juce::AudioBuffer<float> buffer (channels, blockSize);
            fill (buffer, input, random);
            if (random() % 8 == 0)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);

            const bool badInput = input == Input::nan || input == Input::positiveInfinity || input == Input::negativeInfinity;
            ASSERT_TRUE (allFinite (buffer));

            // The block right after a bad sample must already be clean again.
            if (badInput)
            {
                // A 256-sample noise block follows every non-finite input. It is counted in the
                // totals like any other block.
                juce::AudioBuffer<float> next (channels, 256);
                fill (next, Input::noise, random);
                processor->processBlock (next, midi);
                ASSERT_TRUE (allFinite (next));
                ++blocks;
                seconds += 256.0 / rate;
            }
            ++blocks;
            // For example, a 512-sample block at 48000 Hz adds about 0.0107 s.
            seconds += blockSize / rate;
        }
    }

    std::cout << "stress: " << blocks << " blocks, " << seconds << " s of audio, " << preparations
              << " preparations, seed " << seed << "\n";
}

// good holds the state of a processor with random settings. It is the undamaged starting point
// that each attempt copies.
TEST (Stress, DamagedStateNeverLeavesAParameterOutOfRange)
{
    std::mt19937 random (stressSeed());
    KorvaneAudioProcessor source;
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
    juce::MemoryBlock good;
    source.getStateInformation (good);

    // One processor takes all 2000 attempts, so each attempt starts from whatever state the
    // previous restore left behind.
    KorvaneAudioProcessor processor;
    int tried = 0;
    for (int attempt = 0; attempt < 2000; ++attempt)
    {
        juce::MemoryBlock damaged (good);
        // Between 1 and 8 bit flips per copy.
        const int flips = 1 + (int) (random() % 8);
        for (int f = 0; f < flips; ++f)
        {
            // Requires good to be non-empty, since the index is taken modulo its size.
            const auto at = random() % damaged.getSize();
            // XOR with 1 << k for k in 0 to 7 flips exactly one bit of the chosen byte.
            damaged[at] = (char) (damaged[at] ^ (1 << (random() % 8)));
        }
        // One copy in four is also truncated to a length from 0 up to one byte short of its size,
        // so empty data is tried too.
        if (random() % 4 == 0)
            damaged.setSize (random() % damaged.getSize());

        processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
        expectParametersInRange (processor);
        ++tried;
    }

    // Text that reads as values of every kind, in a tree that is otherwise well formed.
    const char* values[] { "99", "-3", "7", "1e30", "-1e30", "inf", "nan", "", "abc", "0x10", "0.5.5", "1,5" };
    // Each value string is written into every parameter at once.
    for (const char* value : values)
    {
        juce::XmlElement tree ("Korvane");
        for (auto* p : processor.getParameters())
        {
            auto* child = tree.createNewChildElement ("PARAM");
            child->setAttribute ("id", dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
            child->setAttribute ("value", value);
        }
        juce::MemoryBlock block;
        // copyXmlToBinary wraps the tree in the binary form that JUCE's getXmlFromBinary reads
        // back.
        juce::AudioProcessor::copyXmlToBinary (tree, block);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        expectParametersInRange (processor);
        ++tried;
    }
    // tried ends at 2000 plus one per value string.
    std::cout << "damaged states tried: " << tried << "\n";
}
