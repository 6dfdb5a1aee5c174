#include "ToneFilter.h"

#include "KnobCurves.h"

#include <algorithm>
#include <cmath>

namespace vobrak::engine::reference
{

namespace
{
    using Grid = ToneFilter::Grid;

    // Rows: colour 0, 1/3, 2/3, 1. Columns: 6, 12, 18, 24 dB per octave. Row 0 picks the
    // stage of the slope's order (a low-pass, inverted for odd orders), row 3 the binomial
    // sums that make (1 - L)^n, the rows between blend the two. The thirds are stored as
    // the three-decimal fractions the filter was voiced with, not as exact thirds.
    constexpr std::array<Grid, ToneFilter::numWeights> weightGrids { {
        { { { 0.0f, 0.0f, 0.0f, 0.0f },            // w0, the ladder input
            { 0.333f, 0.333f, 0.333f, 0.333f },
            { 0.666f, 0.666f, 0.666f, 0.666f },
            { 1.0f, 1.0f, 1.0f, 1.0f } } },
        { { { 1.0f, 0.0f, 0.0f, 0.0f },            // w1
            { 1.0f, 0.666f, 1.0f, 1.333f },
            { 1.0f, 1.333f, 2.0f, 2.666f },
            { 1.0f, 2.0f, 3.0f, 4.0f } } },
        { { { 0.0f, 1.0f, 0.0f, 0.0f },            // w2
            { 0.0f, 1.0f, 1.0f, 2.0f },
            { 0.0f, 1.0f, 2.0f, 4.0f },
            { 0.0f, 1.0f, 3.0f, 6.0f } } },
        { { { 0.0f, 0.0f, 1.0f, 0.0f },            // w3
            { 0.0f, 0.0f, 1.0f, 1.333f },
            { 0.0f, 0.0f, 1.0f, 2.666f },
            { 0.0f, 0.0f, 1.0f, 4.0f } } },
        { { { 0.0f, 0.0f, 0.0f, 1.0f },            // w4
            { 0.0f, 0.0f, 0.0f, 1.0f },
            { 0.0f, 0.0f, 0.0f, 1.0f },
            { 0.0f, 0.0f, 0.0f, 1.0f } } },
    } };

    constexpr Grid gainCompensationDb { {
        { 0.3f, 1.3f, 1.6f, 2.3f },
        { 0.3f, 1.8f, 1.0f, 4.3f },
        { 0.6f, 1.0f, 1.0f, 1.2f },
        { 0.5f, 0.6f, 0.7f, 0.8f },
    } };

    // The factors are interpolated, not the decibels, so the table is converted once.
    const Grid gainCompensationFactors = []
    {
        Grid factors {};
        for (size_t row = 0; row < 4; ++row)
            for (size_t column = 0; column < 4; ++column)
                factors[row][column] = (float) std::pow (10.0, (double) gainCompensationDb[row][column] / 20.0);
        return factors;
    }();

    constexpr float twoPi = 6.28318530717958647692f;
} // namespace

void ToneFilter::prepare (float engineRate, std::uint64_t factor)
{
    oversamplingFactor = std::max<std::uint64_t> (factor, 1);
    const float oversampledRate = (float) oversamplingFactor * engineRate;

    cutoffSmoother.prepare (oversampledRate);
    resonanceSmoother.prepare (oversampledRate);
    for (auto& smoother : weightSmoothers)
        smoother.prepare (oversampledRate);

    samplePeriod = 1.0f / oversampledRate;
    drive = 1.0f;
    inverseDrive = 1.0f;
    bias = 0.1f;
    biasOffset = std::tanh (bias);

    upsampler.design (oversampledRate, passbandEdgeRatio * engineRate, stopbandEdgeRatio * engineRate);
    downsampler.design (oversampledRate, passbandEdgeRatio * engineRate, stopbandEdgeRatio * engineRate);

    for (auto& buffer : subSamples)
        buffer.assign ((size_t) oversamplingFactor, 0.0f);

    reset();
}

void ToneFilter::reset() noexcept
{
    for (auto& channel : stageOutputs)
        channel.fill (0.0f);
    for (auto& channel : stageStates)
        channel.fill (0.0f);
    upsampler.reset();
    downsampler.reset();
}

float ToneFilter::readGrid (const Grid& grid, float rowCoordinate, float columnCoordinate) noexcept
{
    const int row = std::clamp ((int) std::floor (rowCoordinate), 0, 3);
    const int nextRow = std::min (row, 2) + 1;
    const float rowFraction = rowCoordinate - (float) row;

    const int column = std::clamp ((int) std::floor (columnCoordinate), 0, 3);
    const int nextColumn = std::min (column, 2) + 1;
    const float columnFraction = columnCoordinate - (float) column;

    const auto blendRows = [&] (int c)
    {
        return (1.0f - rowFraction) * grid[(size_t) row][(size_t) c] + rowFraction * grid[(size_t) nextRow][(size_t) c];
    };

    return (1.0f - columnFraction) * blendRows (column) + columnFraction * blendRows (nextColumn);
}

void ToneFilter::setTargets (float freqKnob, float colour, float resonanceKnob, float slopeIndex) noexcept
{
    const float frequency = lookup (curves::toneFreqCurve, freqKnob) * (1.0f - 0.75f * colour);

    // Deliberately without a tan() pre-warp. A stage's pole sits where tan(pi f' T) = g,
    // so its corner lies near twice the nominal frequency, a little less at the top of
    // the range; the knob's frequency is a nominal value, not the -3 dB point.
    cutoffSmoother.setTarget (twoPi * frequency * samplePeriod);
    resonanceSmoother.setTarget (2.0f * resonanceKnob);

    // Index times a rounded third times three lands a hair below the named column
    // (0.99999994 for index 1), so the column before it keeps a sliver of weight. Keep
    // the product in this order and in single precision: the blend is part of the output.
    const float row = 3.0f * colour;
    const float column = slopeIndex * 0.3333333f * 3.0f;

    for (size_t w = 0; w < weightSmoothers.size(); ++w)
        weightSmoothers[w].setTarget (readGrid (weightGrids[w], row, column));

    gainCompensation = readGrid (gainCompensationFactors, row, column);
}

void ToneFilter::solveStages (const std::array<float, numStages>& s, float input,
                              float g, float k, float h,
                              std::array<float, numStages>& y) noexcept
{
    const float g2 = g * g;
    const float g3 = g2 * g;
    const float g4 = g3 * g;
    const float onePlusG = 1.0f + g;
    const float onePlusG3 = onePlusG * onePlusG * onePlusG;
    const float gPlus2g2Plusg3 = g + 2.0f * g2 + g3;   // g (1 + g)^2
    const float g2Plusg3 = g2 + g3;                    // g^2 (1 + g)

    y[0] = h * (onePlusG3 * s[0] - g * onePlusG3 * input
                + k * (g3 * s[1] - g2Plusg3 * s[2] + gPlus2g2Plusg3 * s[3]));
    y[1] = h * (onePlusG3 * s[1] - gPlus2g2Plusg3 * s[0] + (g2 + 2.0f * g3 + g4) * input
                + k * (g3 * s[2] - g2Plusg3 * s[3]));
    y[2] = h * (onePlusG3 * s[2] - gPlus2g2Plusg3 * s[1] + g2Plusg3 * s[0] - (g3 + g4) * input
                + k * g3 * s[3]);
    y[3] = h * (onePlusG3 * s[3] - gPlus2g2Plusg3 * s[2] + g2Plusg3 * s[1] - g3 * s[0] + g4 * input);
}

void ToneFilter::process (float* const* channels, int n) noexcept
{
    cutoffSmoother.process (n);
    resonanceSmoother.process (n);
    for (auto& smoother : weightSmoothers)
        smoother.process (n);

    // Zero stuffing divides the in-band amplitude by the factor; the gain restores it.
    const float stuffingGain = (float) oversamplingFactor;

    for (int i = 0; i < n; ++i)
    {
        const float g = cutoffSmoother[i];
        const float k = resonanceSmoother[i];
        const std::array<float, numWeights> w { weightSmoothers[0][i], weightSmoothers[1][i], weightSmoothers[2][i],
                                                weightSmoothers[3][i], weightSmoothers[4][i] };

        const float g2 = g * g;
        const float g4 = g2 * g2;
        const float h = 1.0f / (1.0f + 4.0f * g + 6.0f * g2 + 4.0f * g2 * g + (1.0f + k) * g4);

        for (int c = 0; c < numChannels; ++c)
        {
            auto& states = stageStates[(size_t) c];
            auto& outputs = stageOutputs[(size_t) c];
            auto& subs = subSamples[(size_t) c];
            const float x = channels[c][i];

            for (std::uint64_t j = 0; j < oversamplingFactor; ++j)
            {
                const float stuffed = j == 0 ? stuffingGain * x : 0.0f;
                const float input = (float) upsampler.processSample ((double) stuffed, c);

                solveStages (states, input, g, k, h, outputs);

                // Offset saturator on the trapezoidal update 2y - s: the bias makes the
                // curve asymmetric (even harmonics), subtracting tanh(bias) keeps 0 -> 0
                // so silence stays silence.
                for (size_t m = 0; m < (size_t) numStages; ++m)
                    states[m] = (std::tanh ((2.0f * outputs[m] - states[m]) * drive + bias) - biasOffset) * inverseDrive;

                const float mixed = w[0] * input + w[1] * outputs[0] + w[2] * outputs[1]
                                  + w[3] * outputs[2] + w[4] * outputs[3];
                subs[(size_t) j] = (float) downsampler.processSample ((double) mixed, c);
            }

            // The decimator has already removed what the dropped sub-samples would alias.
            channels[c][i] = subs[0];
        }
    }
}

} // namespace vobrak::engine::reference
