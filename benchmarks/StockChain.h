#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace benchmarks
{
    /** A comparable effect built from JUCE's stock dsp blocks: a driven 24 dB ladder
        oversampled twice with IIR half-band filters, then a delay line with cubic
        (third-order Lagrange) interpolation whose time an oscillator modulates. */
    class StockChain
    {
    public:
        void prepare (double rate, int blockSize)
        {
            sampleRate = rate;
            const juce::dsp::ProcessSpec setup { rate, (juce::uint32) blockSize, 2 };
            oversampling.initProcessing ((size_t) blockSize);
            ladder.prepare ({ rate * 2.0, (juce::uint32) blockSize * 2, 2 });
            ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
            ladder.setCutoffFrequencyHz (2000.0f);
            ladder.setResonance (0.7f);
            ladder.setDrive (4.0f);

            delay.prepare (setup);
            delay.setMaximumDelayInSamples ((int) (rate * 0.05));
            lfo.prepare ({ rate, (juce::uint32) blockSize, 1 });
            lfo.setFrequency (4.0f);
            lfoValues.resize ((size_t) blockSize);
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            auto oversampled = oversampling.processSamplesUp (block);
            ladder.process (juce::dsp::ProcessContextReplacing<float> (oversampled));
            oversampling.processSamplesDown (block);

            const int n = buffer.getNumSamples();
            for (int i = 0; i < n; ++i)
                lfoValues[(size_t) i] = lfo.processSample (0.0f);

            for (int c = 0; c < 2; ++c)
            {
                auto* x = buffer.getWritePointer (c);
                for (int i = 0; i < n; ++i)
                {
                    const float delaySamples = (float) sampleRate * (0.013f + 0.012f * lfoValues[(size_t) i]);
                    delay.pushSample (c, x[i]);
                    x[i] = 0.5f * x[i] + 0.5f * delay.popSample (c, delaySamples);
                }
            }
        }

    private:
        double sampleRate = 48000.0;
        juce::dsp::Oversampling<float> oversampling { 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true };
        juce::dsp::LadderFilter<float> ladder;
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> delay { 48000 };
        juce::dsp::Oscillator<float> lfo { [] (float x) { return std::sin (x); } };
        std::vector<float> lfoValues;
    };
}
