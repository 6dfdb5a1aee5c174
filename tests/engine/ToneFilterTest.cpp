#include "ToneFilter.h"

#include "FastTanh-inl.h"
#include "KnobCurves.h"
#include "reference/ToneFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace
{
using namespace vobrak::engine;

constexpr double pi = 3.14159265358979323846;

struct Settings
{
    float freqKnob, colour, resonanceKnob, slopeIndex;
};

/** A prepared filter whose smoothers already sit at the targets of the settings, as after
    the host prepares a running instance again. */
std::unique_ptr<ToneFilter> makeSettled (float engineRate, std::uint64_t factor, Settings s)
{
    auto filter = std::make_unique<ToneFilter>();
    filter->prepare (engineRate, factor);
    filter->setTargets (s.freqKnob, s.colour, s.resonanceKnob, s.slopeIndex);
    filter->prepare (engineRate, factor);
    return filter;
}

struct Stereo
{
    explicit Stereo (size_t length, float value = 0.0f) : left (length, value), right (length, value) {}
    std::vector<float> left, right;
};

/** Runs the buffers through in slices, calling check (filter) after every slice. */
template <typename Check>
void run (ToneFilter& filter, Stereo& signal, Check&& check)
{
    for (size_t start = 0; start < signal.left.size(); start += maxSliceLength)
    {
        const int n = (int) std::min<size_t> (maxSliceLength, signal.left.size() - start);
        float* channels[] = { signal.left.data() + start, signal.right.data() + start };
        filter.process (channels, n);
        check (filter);
    }
}

void run (ToneFilter& filter, Stereo& signal)
{
    run (filter, signal, [] (const ToneFilter&) {});
}

/** Amplitude of one frequency (not 0) in the tail of a signal, with a Goertzel filter. */
double amplitudeAt (const std::vector<float>& signal, size_t from, double frequency, double rate)
{
    const double coefficient = 2.0 * std::cos (2.0 * pi * frequency / rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
    {
        const double s0 = signal[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt (std::max (power, 0.0)) / (double) (signal.size() - from);
}

/** The knob position whose tone frequency is the given one (between two steps). */
float freqKnobFor (float frequency)
{
    const auto& curve = curves::toneFreqCurve;
    const auto above = std::upper_bound (curve.begin(), curve.end(), frequency);
    const auto i = (size_t) (above - curve.begin()) - 1;
    return ((float) i + (frequency - curve[i]) / (curve[i + 1] - curve[i])) / 100.0f;
}

TEST (ToneFilter, SilenceStaysSilence)
{
    const Settings settings[] = { { 0.0f, 0.0f, 0.0f, 3.0f }, { 0.5f, 0.5f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f, 0.0f } };
    for (const auto& s : settings)
    {
        auto filter = makeSettled (44100.0f, 2, s);
        Stereo signal (4096);
        run (*filter, signal);
        for (size_t i = 0; i < signal.left.size(); ++i)
            ASSERT_TRUE (signal.left[i] == 0.0f && signal.right[i] == 0.0f) << i;
        for (int stage = 0; stage < ToneFilter::numStages; ++stage)
            EXPECT_EQ (filter->getStageState (stage, 0), 0.0f);
    }

    // A loud left channel leaves a silent right channel exactly silent.
    auto filter = makeSettled (48000.0f, 2, { 0.7f, 0.3f, 1.0f, 3.0f });
    Stereo signal (4096);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-10.0f, 10.0f);
    for (auto& x : signal.left)
        x = noise (random);
    run (*filter, signal);
    for (size_t i = 0; i < signal.right.size(); ++i)
        ASSERT_EQ (signal.right[i], 0.0f) << i;
}

TEST (ToneFilter, SmallConstantInputSettlesAtTheLeakyLadderGain)
{
    // For small signals the saturator's slope at its offset point is c = 1 - tanh^2(0.1), so
    // a stage's state settles at 2cy / (1 + c) and one stage passes -g / (g + leak) of its
    // input at DC. The low-pass rows read G^n of the loop input u, the high-pass row the
    // binomial sum, 1 + ((1 + G)^n - 1) u; the feedback makes u = 1 / (1 + k G^4).
    const double c = 1.0 - std::pow (std::tanh (0.1), 2.0);
    const double leak = (1.0 - c) / (1.0 + c);

    struct Case
    {
        float engineRate;
        std::uint64_t factor;
        Settings settings;
        double quoted; // the level quoted for this setting, 0 where none is
    };
    const float knobFor2000 = freqKnobFor (2000.0f); // a quarter of it, 500 Hz, at colour 1
    const Case cases[] = {
        { 44100.0f, 2, { 0.0f, 0.0f, 0.0f, 0.0f }, 0.0 },   // 6 dB/oct: inverted
        { 44100.0f, 2, { 0.0f, 0.0f, 0.0f, 1.0f }, 0.0 },   // 12 dB/oct: polarity kept
        { 44100.0f, 2, { 0.0f, 0.0f, 0.0f, 2.0f }, 0.0 },   // 18 dB/oct: inverted
        { 44100.0f, 2, { 0.0f, 0.0f, 0.0f, 3.0f }, 0.592 }, // 24 dB/oct: polarity kept
        { 44100.0f, 2, { 0.0f, 0.0f, 1.0f, 3.0f }, 0.0 },
        { 44100.0f, 2, { knobFor2000, 1.0f, 1.0f, 3.0f }, 0.542 },
        { 44100.0f, 2, { knobFor2000, 1.0f, 0.0f, 0.0f }, 0.0 },
        { 96000.0f, 1, { 0.3f, 0.0f, 0.5f, 3.0f }, 0.0 },
    };

    for (const auto& t : cases)
    {
        const auto& s = t.settings;
        SCOPED_TRACE (testing::Message() << "rate " << t.engineRate << " knob " << s.freqKnob << " colour " << s.colour
                                         << " q " << s.resonanceKnob << " slope " << s.slopeIndex);

        const double frequency = lookup (curves::toneFreqCurve, s.freqKnob) * (1.0 - 0.75 * s.colour);
        const double g = 2.0 * pi * frequency / ((double) t.factor * t.engineRate);
        const double stageGain = -g / (g + leak);
        const double k = 2.0 * s.resonanceKnob;
        const int order = (int) s.slopeIndex + 1;
        const double u = 1.0 / (1.0 + k * std::pow (stageGain, 4));
        const double expected = s.colour == 0.0f ? std::pow (stageGain, order) * u
                                                 : 1.0 + (std::pow (1.0 + stageGain, order) - 1.0) * u;

        // +level on the left and -level on the right: half their difference cancels the
        // even-order bend of the offset saturator, which would otherwise shift the leak.
        // Much smaller levels do not help: near tanh(0.1) single precision quantises the
        // states coarsely enough to move the slowly settling fixed point.
        constexpr float level = 0.001f;
        auto filter = makeSettled (t.engineRate, t.factor, s);
        Stereo signal (16384, level);
        std::fill (signal.right.begin(), signal.right.end(), -level);
        run (*filter, signal);

        const double measured = (signal.left.back() - signal.right.back()) / (2.0 * level);
        EXPECT_NEAR (measured, expected, 1.0e-3 * std::abs (expected) + 1.0e-5);
        if (t.quoted != 0.0)
            EXPECT_NEAR (measured, t.quoted, 1.0e-3);
    }
}

TEST (ToneFilter, LoudInputAtFullResonanceStaysBoundedAndDecays)
{
    // The offset is the saturator's own tanh (0.1), a few 1e-9 from the library's.
    const float stateLow = -1.0f - fastTanh (0.1f);
    const float stateHigh = 1.0f - fastTanh (0.1f);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-100.0f, 100.0f);

    for (float freqKnob : { 0.0f, 1.0f })
        for (float colour : { 0.0f, 0.5f, 1.0f })
            for (float slope : { 0.0f, 1.0f, 2.0f, 3.0f })
            {
                SCOPED_TRACE (testing::Message() << "knob " << freqKnob << " colour " << colour << " slope " << slope);
                auto filter = makeSettled (44100.0f, 2, { freqKnob, colour, 1.0f, slope });

                Stereo loud (11025);
                for (size_t i = 0; i < loud.left.size(); ++i)
                {
                    loud.left[i] = noise (random);
                    loud.right[i] = noise (random);
                }
                bool statesInRange = true;
                run (*filter, loud, [&] (const ToneFilter& f)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int stage = 0; stage < ToneFilter::numStages; ++stage)
                            statesInRange = statesInRange && f.getStageState (stage, ch) >= stateLow
                                                          && f.getStageState (stage, ch) <= stateHigh;
                });
                EXPECT_TRUE (statesInRange);
                EXPECT_TRUE (std::all_of (loud.left.begin(), loud.left.end(), [] (float x) { return std::isfinite (x); }));

                // No self-oscillation: after the noise stops, the ladder rings down.
                Stereo quiet (22050);
                run (*filter, quiet);
                float tail = 0.0f;
                for (size_t i = quiet.left.size() - 1024; i < quiet.left.size(); ++i)
                    tail = std::max ({ tail, std::abs (quiet.left[i]), std::abs (quiet.right[i]) });
                EXPECT_LT (tail, 1.0e-4f);
            }
}

TEST (ToneFilter, ColourMorphsFromLowPassToHighPass)
{
    constexpr float rate = 44100.0f;
    const auto response = [&] (float colour, double frequency)
    {
        auto filter = makeSettled (rate, 2, { 0.5f, colour, 0.0f, 3.0f });
        Stereo signal (22050);
        for (size_t i = 0; i < signal.left.size(); ++i)
            signal.left[i] = 0.01f * (float) std::sin (2.0 * pi * frequency * (double) i / rate);
        run (*filter, signal);
        return amplitudeAt (signal.left, 11025, frequency, rate) / 0.01;
    };

    EXPECT_LT (response (1.0f, 30.0), 0.01 * response (1.0f, 5000.0));
    EXPECT_LT (response (0.0f, 5000.0), 0.1 * response (0.0f, 30.0));
}

TEST (ToneFilter, GainCompensationInterpolatesLinearFactors)
{
    const auto factor = [] (double db) { return std::pow (10.0, db / 20.0); };
    struct Case
    {
        float colour, slope;
        double expected;
    };
    const Case cases[] = {
        { 0.0f, 3.0f, factor (2.3) },
        { 0.0f, 0.0f, factor (0.3) },
        { 1.0f / 3.0f, 3.0f, factor (4.3) },
        { 2.0f / 3.0f, 1.0f, factor (1.0) },
        { 1.0f, 0.0f, factor (0.5) },
        { 1.0f, 3.0f, factor (0.8) },
        // Between rows the factors are blended, not the decibels.
        { 0.5f, 3.0f, 0.5 * (factor (4.3) + factor (1.2)) },
        { 1.0f / 6.0f, 1.0f, 0.5 * (factor (1.3) + factor (1.8)) },
    };

    ToneFilter filter;
    filter.prepare (44100.0f, 2);
    for (const auto& c : cases)
    {
        filter.setTargets (0.5f, c.colour, 0.0f, c.slope);
        EXPECT_NEAR (filter.getGainCompensation(), c.expected, 2.0e-6 * c.expected)
            << "colour " << c.colour << " slope " << c.slope;
    }
}

TEST (ToneFilter, GridReadsAHairBelowTheNamedColumn)
{
    // Slope index times the rounded third times three falls just short of the index, so
    // the named column gets a weight a hair below 1 and the column before it the rest.
    for (size_t slope : { 1, 2, 3 })
    {
        ToneFilter::Grid named {};
        for (auto& row : named)
            row[slope] = 1.0f;
        const float weight = ToneFilter::readGrid (named, 0.0f, (float) slope * 0.3333333f * 3.0f);
        EXPECT_LT (weight, 1.0f) << slope;
        EXPECT_GT (weight, 0.9999997f) << slope;
    }

    ToneFilter::Grid rows {};
    for (size_t r = 0; r < 4; ++r)
        rows[r].fill ((float) r * 10.0f);
    EXPECT_EQ (ToneFilter::readGrid (rows, 3.0f, 0.0f), 30.0f);
    EXPECT_FLOAT_EQ (ToneFilter::readGrid (rows, 1.5f, 2.0f), 15.0f);
    EXPECT_FLOAT_EQ (ToneFilter::readGrid (rows, 2.25f, 0.5f), 22.5f);
}

TEST (ToneFilter, ClosedFormSolvesTheLadderLoop)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    for (int trial = 0; trial < 1000; ++trial)
    {
        const std::array<float, 4> s { unit (random), unit (random), unit (random), unit (random) };
        const float input = 2.0f * unit (random);
        const float g = 0.25f * (unit (random) + 1.0f) + 0.001f;
        const float k = unit (random) + 1.0f;
        const float h = 1.0f / (std::pow (1.0f + g, 4.0f) + k * std::pow (g, 4.0f));

        std::array<float, 4> y {};
        vobrak::engine::reference::ToneFilter::solveStages (s, input, g, k, h, y);

        const float u = input - k * y[3];
        EXPECT_NEAR (y[0], (s[0] - g * u) / (1.0f + g), 1.0e-5f) << trial;
        EXPECT_NEAR (y[1], (s[1] - g * y[0]) / (1.0f + g), 1.0e-5f) << trial;
        EXPECT_NEAR (y[2], (s[2] - g * y[1]) / (1.0f + g), 1.0e-5f) << trial;
        EXPECT_NEAR (y[3], (s[3] - g * y[2]) / (1.0f + g), 1.0e-5f) << trial;
    }
}

/** Folds a frequency at the given rate into 0 … rate / 2. */
int fold (long long frequency, int rate)
{
    const auto f = (int) (frequency % rate);
    return f > rate / 2 ? rate - f : f;
}

TEST (ToneFilter, ReportsAliasingOfAHotSine)
{
    // Not a pass/fail figure: prints the level of everything that is not a harmonic of a
    // 5 kHz sine after the filter. With a 5 kHz input and a 44.1 kHz rate every component
    // the saturation makes sits on a multiple of 100 Hz, so 1 s of output analysed at
    // 10 Hz spacing (rectangular window, exact bins) shows all of them without leakage.
    constexpr int rate = 44100;
    constexpr int tone = 5000;
    constexpr int binSpacing = 10;

    for (float amplitude : { 1.0f, 4.0f })
    {
        auto filter = makeSettled ((float) rate, 2, { 1.0f, 0.0f, 0.0f, 3.0f });
        Stereo signal (2 * rate);
        for (size_t i = 0; i < signal.left.size(); ++i)
            signal.left[i] = amplitude * (float) std::sin (2.0 * pi * tone * (double) (i % rate) / rate);
        run (*filter, signal);

        const std::vector<float> tail (signal.left.begin() + rate, signal.left.end());
        std::vector<double> levels;
        for (int f = 0; f <= rate / 2; f += binSpacing)
            levels.push_back (f == 0 ? std::abs (std::accumulate (tail.begin(), tail.end(), 0.0)) / rate
                                     : amplitudeAt (tail, 0, f, rate));

        const double fundamental = levels[tone / binSpacing];
        const auto dbc = [&] (double level) { return 20.0 * std::log10 (std::max (level, 1.0e-30) / fundamental); };

        // A harmonic in the strict sense is k * 5 kHz below the Nyquist frequency. Anything
        // else at a multiple of 100 Hz is harmonic k folded back (k * 5000 mod 44100,
        // reflected): an alias, either left by the decimator (k <= 8) or folded inside the
        // oversampled ladder itself (k >= 9).
        const auto harmonicNumber = [&] (int f)
        {
            for (int k = 0; k <= rate / 100; ++k)
                if (fold ((long long) k * tone, rate) == f)
                    return k;
            return -1;
        };

        int worst = -1;
        for (int b = 0; b < (int) levels.size(); ++b)
        {
            const int f = b * binSpacing;
            const bool trueHarmonic = f % tone == 0;
            if (! trueHarmonic && (worst < 0 || levels[(size_t) b] > levels[(size_t) worst]))
                worst = b;
        }

        std::cout << std::fixed << std::setprecision (1)
                  << "[aliasing] 5 kHz sine, amplitude " << amplitude << ", knob 1, colour 0, 24 dB/oct, Q 0:"
                  << " fundamental " << 20.0 * std::log10 (fundamental) << " dBFS; harmonics 2-4 at";
        for (int k = 2; k <= 4; ++k)
            std::cout << " " << dbc (levels[(size_t) (k * tone / binSpacing)]);
        const int worstFrequency = worst * binSpacing;
        std::cout << " dBc; strongest non-harmonic component " << dbc (levels[(size_t) worst]) << " dBc at "
                  << worstFrequency << " Hz (fold of harmonic " << harmonicNumber (worstFrequency) << ")\n";

        EXPECT_LT (dbc (levels[(size_t) worst]), -20.0);
    }
}

} // namespace
