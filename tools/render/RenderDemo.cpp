#include "RenderDemo.h"

#include "AudioWriter.h"

#include <cmath>

juce::String writeDemoInput (const juce::File& file)
{
    // Four bars at 120 bpm: a kick on every beat, a hat between, and a plucked bass line.
    constexpr double rate = 48000.0;
    constexpr double beat = 0.5;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    const int length = (int) (rate * beat * 16.0);
    juce::AudioBuffer<float> demo (2, length);
    demo.clear();
    juce::Random noise (7);
    const double bassNotes[] { 55.0, 55.0, 65.41, 49.0 };

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double inBeat = std::fmod (t, beat);
        const double inHalf = std::fmod (t + beat / 2.0, beat);
        const int bar = (int) (t / (beat * 4.0)) % 4;

        const double kick = std::exp (-inBeat * 18.0) * std::sin (twoPi * (45.0 * inBeat + 5.0 * (1.0 - std::exp (-inBeat * 30.0))));
        const double hat = std::exp (-inHalf * 60.0) * (noise.nextFloat() * 2.0 - 1.0) * 0.25;
        const double bass = std::exp (-inBeat * 3.0) * std::sin (twoPi * bassNotes[bar] * t) * 0.35;

        demo.setSample (0, i, (float) (0.7 * kick + hat + bass));
        demo.setSample (1, i, (float) (0.7 * kick + 0.8 * hat + bass));
    }

    juce::WavAudioFormat wav;
    return writeAudioFile (wav, file, demo, rate, 24);
}
