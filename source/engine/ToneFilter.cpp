#include "ToneFilter.h"

#include "FastTanh.h"
#include "KernelTargets.h"
#include "KnobCurves.h"

#include <hwy/detect_targets.h>

#include <algorithm>
#include <cmath>

namespace vobrak::engine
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
    oversamplingFactor = std::clamp<std::uint64_t> (factor, 1, maxOversamplingFactor);
    const float oversampledRate = (float) oversamplingFactor * engineRate;

    cutoffSmoother.prepare (oversampledRate);
    resonanceSmoother.prepare (oversampledRate);
    for (auto& smoother : weightSmoothers)
        smoother.prepare (oversampledRate);

    samplePeriod = 1.0f / oversampledRate;
    drive = 1.0f;
    inverseDrive = 1.0f;
    bias = 0.1f;
    // The saturator's own tanh, so that tanh (bias) − biasOffset is exactly 0 and silence
    // stays silence.
    biasOffset = fastTanh (bias);
    fusedBiasOffset = fastTanhFused (bias);

    upsampler.design (oversampledRate, passbandEdgeRatio * engineRate, stopbandEdgeRatio * engineRate);
    downsampler.design (oversampledRate, passbandEdgeRatio * engineRate, stopbandEdgeRatio * engineRate);

    reset();
}

void ToneFilter::reset() noexcept
{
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

KORVANE_ALWAYS_INLINE void ToneFilter::computeCoefficients (int first, SampleCoefficients* out) const noexcept
{
    using namespace simd;

    // Four engine samples at once, one per lane; transposed into per-sample columns below.
    const Float4 one = broadcast (1.0f);
    const Float4 g = load (cutoffSmoother.getValues() + first);
    const Float4 k = load (resonanceSmoother.getValues() + first);
    const Float4 g2 = g * g;
    const Float4 g4 = g2 * g2;
    const Float4 h = one / (one + broadcast (4.0f) * g + broadcast (6.0f) * g2 + broadcast (4.0f) * g2 * g + (one + k) * g4);

    // Every column of the closed form is made of a = h [ (1+g)^3, -g (1+g)^2, g^2 (1+g), -g^3 ]
    // and f = -k a: state column j of M is a shifted down j stages, the entries pushed out
    // at the bottom coming back at the top as f (the feedback), and the input's column is
    // -g a. So M[m][j] = a[m - j] on and below the diagonal and f[m - j + 4] above it.
    const Float4 q = one + g;
    const Float4 q2 = q * q;
    const Float4 a0 = h * (q2 * q), a1 = zero4() - h * (g * q2), a2 = h * (g2 * q), a3 = zero4() - h * (g2 * g);
    const Float4 minusK = zero4() - k;
    const Float4 f1 = minusK * a1, f2 = minusK * a2, f3 = minusK * a3;

    // The saturators' argument drive (2 y - s) + bias, with y = M s + m I and the states
    // kept before the inverse drive, is (2 M - 1) s scaled by drive * inverseDrive, plus
    // 2 drive m I, plus the bias.
    const Float4 scale = broadcast (drive * inverseDrive);
    const Float4 twice = scale + scale;
    const Float4 d = twice * a0 - scale;   // the diagonal
    const Float4 b1 = twice * a1, b2 = twice * a2, b3 = twice * a3;
    const Float4 e1 = twice * f1, e2 = twice * f2, e3 = twice * f3;
    Float4 columns[numStages][4] = { { d, b1, b2, b3 }, { e3, d, b1, b2 }, { e2, e3, d, b1 }, { e1, e2, e3, d } };

    const Float4 inputScale = broadcast (-2.0f * drive) * g;
    Float4 inputColumn[4] = { inputScale * a0, inputScale * a1, inputScale * a2, inputScale * a3 };

    // The weighted output w0 I + w · y: w · M s + (w0 + w · m) I, with w · m = -g (w · a).
    const Float4 w0 = load (weightSmoothers[0].getValues() + first);
    const Float4 w1 = load (weightSmoothers[1].getValues() + first);
    const Float4 w2 = load (weightSmoothers[2].getValues() + first);
    const Float4 w3 = load (weightSmoothers[3].getValues() + first);
    const Float4 w4 = load (weightSmoothers[4].getValues() + first);
    const Float4 weightedA = ((w1 * a0 + w2 * a1) + (w3 * a2 + w4 * a3));
    const Float4 outputScale = broadcast (inverseDrive);
    Float4 outputWeights[4] = { weightedA * outputScale,
                                ((w1 * f3 + w2 * a0) + (w3 * a1 + w4 * a2)) * outputScale,
                                ((w1 * f2 + w2 * f3) + (w3 * a0 + w4 * a1)) * outputScale,
                                ((w1 * f1 + w2 * f2) + (w3 * f3 + w4 * a0)) * outputScale };
    alignas (16) float inputWeights[4];
    store (inputWeights, w0 - g * weightedA);

    for (auto& column : columns)
        transpose (column[0], column[1], column[2], column[3]);
    transpose (inputColumn[0], inputColumn[1], inputColumn[2], inputColumn[3]);
    transpose (outputWeights[0], outputWeights[1], outputWeights[2], outputWeights[3]);

    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < numStages; ++j)
            out[i].stateColumns[j] = columns[j][i];
        out[i].inputColumn = inputColumn[i];
        out[i].outputWeights = outputWeights[i];
        out[i].inputWeight = inputWeights[i];
    }
}

template <int fixedFactor, int fixedSections, bool unitZeros>
void ToneFilter::run (float* const* channels, int n) noexcept
{
    using namespace simd;

    // With a factor known at compile time each cascade takes all of a sample's sub-samples
    // in one call; otherwise they go one by one through a runtime loop.
    constexpr int block = fixedFactor > 0 ? fixedFactor : 1;
    const int factor = fixedFactor > 0 ? fixedFactor : (int) oversamplingFactor;

    // Zero stuffing divides the in-band amplitude by the factor; the gain restores it. The
    // cascades leave their section gains to the caller: the up-sampler's go in with the
    // stuffing gain, the down-sampler's onto the one sub-sample kept.
    const Double2 inputGain = broadcast ((double) factor * upsampler.getCascadeGain());
    const Double2 outputGain = broadcast (downsampler.getCascadeGain());
    const Float4 biasLanes = broadcast (bias);
    const Float4 offsetLanes = broadcast (biasOffset);

    Float4 left = load (stageStates[0].data());
    Float4 right = load (stageStates[1].data());
    float* const out[2] = { channels[0], channels[1] };

    // One ladder sub-sample for both channels: lanes 0 and 1 of `input` are the left and
    // right ladder inputs; returns the weighted outputs in the same lanes.
    const auto ladderStep = [&] (const SampleCoefficients& c, Float4 input) noexcept
    {
        // The output reads the states before this sub-sample's update.
        const Float4 mixed = sumLanesPairwise (c.outputWeights * left, c.outputWeights * right)
                           + broadcast (c.inputWeight) * input;

        const auto argument = [&] (Float4 s, Float4 in) noexcept
        {
            return ((c.stateColumns[0] * splat<0> (s) + c.stateColumns[1] * splat<1> (s))
                    + (c.stateColumns[2] * splat<2> (s) + c.stateColumns[3] * splat<3> (s)))
                 + (c.inputColumn * in + biasLanes);
        };

        // Offset saturator on the trapezoidal update: the bias makes the curve asymmetric
        // (even harmonics), subtracting tanh(bias) keeps 0 -> 0.
        left = fastTanh (argument (left, splat<0> (input))) - offsetLanes;
        right = fastTanh (argument (right, splat<1> (input))) - offsetLanes;
        return mixed;
    };

    const auto upsample = [&] (int i, Float4* inputs) noexcept
    {
        const Double2 x = lowToDouble (make (out[0][i], out[1][i], 0.0f, 0.0f)) * inputGain;
        for (int j = 0; j < factor; j += block)
        {
            Double2 sub[block];
            for (int b = 0; b < block; ++b)
                sub[b] = j + b == 0 ? x : zero2();
            upsampler.processStereo<block, fixedSections, unitZeros> (sub);
            for (int b = 0; b < block; ++b)
                inputs[j + b] = toFloat (sub[b]);
        }
    };

    const auto downsample = [&] (int i, const Float4* mixed) noexcept
    {
        Double2 kept = zero2();
        for (int j = 0; j < factor; j += block)
        {
            Double2 sub[block];
            for (int b = 0; b < block; ++b)
                sub[b] = lowToDouble (mixed[j + b]);
            downsampler.processStereo<block, fixedSections, unitZeros> (sub);
            if (j == 0)
                kept = sub[0];
        }

        // The decimator has already removed what the dropped sub-samples would alias.
        alignas (16) float result[4];
        store (result, toFloat (kept * outputGain));
        out[0][i] = result[0];
        out[1][i] = result[1];
    };

    const int subSamples = std::min (factor, maxOversamplingFactor);
    Float4 inputs[maxOversamplingFactor] {}, nextInputs[maxOversamplingFactor] {};
    Float4 mixed[3][maxOversamplingFactor] {};
    SampleCoefficients coefficients[4];

    // The ladder's states form the one long dependency chain here (a tanh and a matrix
    // product per sub-sample). The elliptic filters only feed it and read it, so they run
    // skewed around it, the up-sampler one engine sample ahead and the down-sampler two
    // behind, and come first in each step: their work is then ready to run at once and
    // fills the gaps in the chain. Each filter still sees its samples in order, so the
    // arithmetic is unchanged.
    if (n > 0)
        upsample (0, inputs);

    for (int i = 0; i < n; ++i)
    {
        // The last group may reach past n, never past the smoothers' 1024 values; the extra
        // coefficients are computed and not used.
        if ((i & 3) == 0)
            computeCoefficients (i, coefficients);

        if (i + 1 < n)
            upsample (i + 1, nextInputs);
        if (i >= 2)
            downsample (i - 2, mixed[(i - 2) % 3]);

        const SampleCoefficients& c = coefficients[i & 3];
        for (int j = 0; j < subSamples; ++j)
            mixed[i % 3][j] = ladderStep (c, inputs[j]);

        for (int j = 0; j < subSamples; ++j)
            inputs[j] = nextInputs[j];
    }

    for (int i = std::max (0, n - 2); i < n; ++i)
        downsample (i, mixed[i % 3]);

    store (stageStates[0].data(), left);
    store (stageStates[1].data(), right);
}

#if KORVANE_WIDE_TONE_KERNEL

// The wide kernel: run's arithmetic in registers twice as wide, with fused multiply-adds.
// The two channels' ladders share one eight-lane register (left stages in lanes 0 to 3, right
// in 4 to 7), and the up-sampler's and down-sampler's cascades share four-lane registers (up
// in lanes 0 and 1, down in 2 and 3), a sample apart as in run. The ladder's recurrence is
// what bounds the speed, and the fused steps take about a fifth off its chain of dependent
// steps; the compiler also fuses the other products and sums, which only rounds less. The
// tests hold the results to run's within rounding.
#pragma GCC push_options
#pragma GCC target ("avx,fma")

} // namespace vobrak::engine
#include "SimdWide.h"
namespace vobrak::engine
{

void ToneFilter::computeCoefficientsWide (int first, SampleCoefficients* out) const noexcept
{
    // computeCoefficients, operation for operation, on eight samples at once.
    using namespace simd;
    const Float8 one = broadcast8 (1.0f);
    const Float8 zero = zero8();
    const Float8 g = load8 (cutoffSmoother.getValues() + first);
    const Float8 k = load8 (resonanceSmoother.getValues() + first);
    const Float8 g2 = g * g;
    const Float8 g4 = g2 * g2;
    const Float8 h = one / (one + broadcast8 (4.0f) * g + broadcast8 (6.0f) * g2 + broadcast8 (4.0f) * g2 * g + (one + k) * g4);

    const Float8 q = one + g;
    const Float8 q2 = q * q;
    const Float8 a0 = h * (q2 * q), a1 = zero - h * (g * q2), a2 = h * (g2 * q), a3 = zero - h * (g2 * g);
    const Float8 minusK = zero - k;
    const Float8 f1 = minusK * a1, f2 = minusK * a2, f3 = minusK * a3;

    const Float8 scale = broadcast8 (drive * inverseDrive);
    const Float8 twice = scale + scale;
    const Float8 d = twice * a0 - scale;
    const Float8 b1 = twice * a1, b2 = twice * a2, b3 = twice * a3;
    const Float8 e1 = twice * f1, e2 = twice * f2, e3 = twice * f3;
    Float8 columns[numStages][4] = { { d, b1, b2, b3 }, { e3, d, b1, b2 }, { e2, e3, d, b1 }, { e1, e2, e3, d } };

    const Float8 inputScale = broadcast8 (-2.0f * drive) * g;
    Float8 inputColumn[4] = { inputScale * a0, inputScale * a1, inputScale * a2, inputScale * a3 };

    const Float8 w0 = load8 (weightSmoothers[0].getValues() + first);
    const Float8 w1 = load8 (weightSmoothers[1].getValues() + first);
    const Float8 w2 = load8 (weightSmoothers[2].getValues() + first);
    const Float8 w3 = load8 (weightSmoothers[3].getValues() + first);
    const Float8 w4 = load8 (weightSmoothers[4].getValues() + first);
    const Float8 weightedA = ((w1 * a0 + w2 * a1) + (w3 * a2 + w4 * a3));
    const Float8 outputScale = broadcast8 (inverseDrive);
    Float8 outputWeights[4] = { weightedA * outputScale,
                                ((w1 * f3 + w2 * a0) + (w3 * a1 + w4 * a2)) * outputScale,
                                ((w1 * f2 + w2 * f3) + (w3 * a0 + w4 * a1)) * outputScale,
                                ((w1 * f1 + w2 * f2) + (w3 * f3 + w4 * a0)) * outputScale };
    alignas (32) float inputWeights[8];
    _mm256_store_ps (inputWeights, (w0 - g * weightedA).v);

    for (auto& column : columns)
        transposeHalves (column[0], column[1], column[2], column[3]);
    transposeHalves (inputColumn[0], inputColumn[1], inputColumn[2], inputColumn[3]);
    transposeHalves (outputWeights[0], outputWeights[1], outputWeights[2], outputWeights[3]);

    // Row r of each transposed half is sample r (low half) and sample 4 + r (high half).
    for (int r = 0; r < 4; ++r)
    {
        for (int j = 0; j < numStages; ++j)
        {
            out[r].stateColumns[j] = lowHalf (columns[j][r]);
            out[r + 4].stateColumns[j] = highHalf (columns[j][r]);
        }
        out[r].inputColumn = lowHalf (inputColumn[r]);
        out[r + 4].inputColumn = highHalf (inputColumn[r]);
        out[r].outputWeights = lowHalf (outputWeights[r]);
        out[r + 4].outputWeights = highHalf (outputWeights[r]);
        out[r].inputWeight = inputWeights[r];
        out[r + 4].inputWeight = inputWeights[r + 4];
    }
}

template <int fixedFactor, int fixedSections>
__attribute__ ((flatten)) void ToneFilter::runWide (float* const* channels, int n) noexcept
{
    using namespace simd;
    static_assert (fixedFactor > 0 && fixedSections > 0, "the wide kernel is only built for fixed cases");
    constexpr int factor = fixedFactor;
    constexpr int sections = fixedSections;

    const Double2 inputGain = broadcast ((double) factor * upsampler.getCascadeGain());
    const Double2 outputGain = broadcast (downsampler.getCascadeGain());
    const Float8 biasLanes = broadcast8 (bias);
    const Float8 offsetLanes = broadcast8 (fusedBiasOffset);

    Float8 states = combine (load (stageStates[0].data()), load (stageStates[1].data()));
    float* const out[2] = { channels[0], channels[1] };

    const auto broadcastHalves = [] (const Float4& a) noexcept { return Float8 { _mm256_broadcast_ps (&a.v) }; };

    const auto ladderStep = [&] (const SampleCoefficients& c, Float4 input) noexcept
    {
        const Float8 products = broadcastHalves (c.outputWeights) * states;
        const Float4 mixed = sumLanesPairwise (lowHalf (products), highHalf (products)) + broadcast (c.inputWeight) * input;

        // The input's share does not wait for the states; the states' four products go in
        // as two fused chains of two, three steps from the states to the argument. With
        // silent states and input the argument is exactly the bias, so silence stays silent.
        const Float8 in = combine (splat<0> (input), splat<1> (input));
        const Float8 inputShare = multiplyAdd (broadcastHalves (c.inputColumn), in, biasLanes);
        const Float8 low = multiplyAdd (broadcastHalves (c.stateColumns[1]), splatHalves<1> (states),
                                        multiplyAdd (broadcastHalves (c.stateColumns[0]), splatHalves<0> (states), inputShare));
        const Float8 high = multiplyAdd (broadcastHalves (c.stateColumns[3]), splatHalves<3> (states),
                                         broadcastHalves (c.stateColumns[2]) * splatHalves<2> (states));
        states = fastTanhDetail::evaluateFused (low + high) - offsetLanes;
        return mixed;
    };

    // Both cascades' sections, up-sampler in the low lanes, down-sampler in the high ones.
    const auto* upSections = upsampler.getLaneSections();
    const auto* downSections = downsampler.getLaneSections();
    auto* upStates = upsampler.getLaneStates();
    auto* downStates = downsampler.getLaneStates();
    Double4 c1[sections], a1[sections], a2[sections];
    Double4 w1[sections] {}, w2[sections] {};   // filled by pack before the first use
    for (int s = 0; s < sections; ++s)
    {
        c1[s] = combine (upSections[s][0], downSections[s][0]);
        a1[s] = combine (upSections[s][2], downSections[s][2]);
        a2[s] = combine (upSections[s][3], downSections[s][3]);
    }

    const auto pack = [&] () noexcept
    {
        for (int s = 0; s < sections; ++s)
        {
            w1[s] = combine (upStates[s].w1, downStates[s].w1);
            w2[s] = combine (upStates[s].w2, downStates[s].w2);
        }
    };
    const auto unpack = [&] () noexcept
    {
        for (int s = 0; s < sections; ++s)
        {
            upStates[s] = { lowHalf (w1[s]), lowHalf (w2[s]) };
            downStates[s] = { highHalf (w1[s]), highHalf (w2[s]) };
        }
    };

    const auto upsample = [&] (int i, Float4* inputs) noexcept
    {
        Double2 sub[factor] {};
        sub[0] = lowToDouble (make (out[0][i], out[1][i], 0.0f, 0.0f)) * inputGain;
        upsampler.processStereo<factor, sections, true> (sub);
        for (int j = 0; j < factor; ++j)
            inputs[j] = toFloat (sub[j]);
    };

    const auto finish = [&] (int i, Double2 kept) noexcept
    {
        alignas (16) float result[4];
        store (result, toFloat (kept * outputGain));
        out[0][i] = result[0];
        out[1][i] = result[1];
    };

    const auto downsample = [&] (int i, const Float4* mixedSubs) noexcept
    {
        Double2 sub[factor];
        for (int j = 0; j < factor; ++j)
            sub[j] = lowToDouble (mixedSubs[j]);
        downsampler.processStereo<factor, sections, true> (sub);
        finish (i, sub[0]);
    };

    // Up-sampling of sample i + 1 and down-sampling of sample i - 2 in the same registers.
    const auto bothCascades = [&] (int i, Float4* inputs, const Float4* mixedSubs) noexcept
    {
        Double4 sub[factor];
        sub[0] = combine (lowToDouble (make (out[0][i + 1], out[1][i + 1], 0.0f, 0.0f)) * inputGain, lowToDouble (mixedSubs[0]));
        for (int j = 1; j < factor; ++j)
            sub[j] = combine (zero2(), lowToDouble (mixedSubs[j]));

        for (int s = 0; s < sections; ++s)
        {
            for (int t = 0; t < factor; ++t)
            {
                const Double4 w = sub[t] - a1[s] * w1[s] - a2[s] * w2[s];
                sub[t] = (w + w2[s]) + c1[s] * w1[s];
                w2[s] = w1[s];
                w1[s] = w;
            }
        }

        for (int j = 0; j < factor; ++j)
            inputs[j] = toFloat (lowHalf (sub[j]));
        finish (i - 2, highHalf (sub[0]));
    };

    Float4 inputs[factor] {}, nextInputs[factor] {};
    Float4 mixed[3][factor] {};
    SampleCoefficients coefficients[8];
    bool packed = false;

    if (n > 0)
        upsample (0, inputs);

    for (int i = 0; i < n; ++i)
    {
        // Eight samples of coefficients at a time; the last group may reach past n, never
        // past the smoothers' 1024 values.
        if ((i & 7) == 0)
            computeCoefficientsWide (i, coefficients);

        // The cascades' work goes between the ladder's two sub-samples: it is ready to run,
        // and issued there it fills the gaps while the first sub-sample's chain resolves.
        const SampleCoefficients& c = coefficients[i & 7];
        mixed[i % 3][0] = ladderStep (c, inputs[0]);

        if (i + 1 < n && i >= 2)
        {
            if (! packed)
                pack();
            packed = true;
            bothCascades (i, nextInputs, mixed[(i - 2) % 3]);
        }
        else
        {
            if (packed)
                unpack();
            packed = false;
            if (i + 1 < n)
                upsample (i + 1, nextInputs);
            if (i >= 2)
                downsample (i - 2, mixed[(i - 2) % 3]);
        }

        for (int j = 1; j < factor; ++j)
            mixed[i % 3][j] = ladderStep (c, inputs[j]);

        for (int j = 0; j < factor; ++j)
            inputs[j] = nextInputs[j];
    }

    if (packed)
        unpack();

    for (int i = std::max (0, n - 2); i < n; ++i)
        downsample (i, mixed[i % 3]);

    store (stageStates[0].data(), lowHalf (states));
    store (stageStates[1].data(), highHalf (states));
}

#pragma GCC pop_options

#endif

bool ToneFilter::isWideKernelInUse() const noexcept
{
#if KORVANE_WIDE_TONE_KERNEL
    const int sections = upsampler.getNumSections();
    const bool fixedCase = (oversamplingFactor == 2 && sections == 6) || (oversamplingFactor == 1 && sections == 1);
    return (kernels::inUse() & (HWY_AVX2 | HWY_AVX3 | HWY_AVX3_DL)) != 0 && fixedCase && upsampler.hasUnitCircleZeros()
        && downsampler.hasUnitCircleZeros() && downsampler.getNumSections() == sections;
#else
    return false;
#endif
}

void ToneFilter::process (float* const* channels, int n) noexcept
{
    cutoffSmoother.process (n);
    resonanceSmoother.process (n);
    for (auto& smoother : weightSmoothers)
        smoother.process (n);

#if KORVANE_WIDE_TONE_KERNEL
    if (isWideKernelInUse())
    {
        if (oversamplingFactor == 2)
            runWide<2, 6> (channels, n);
        else
            runWide<1, 1> (channels, n);
        return;
    }
#endif

    // The engine's two cases get unrolled kernels: twice oversampled between 12th-order
    // filters below 88.2 kHz, and at the engine rate between 2nd-order ones above.
    const int sections = upsampler.getNumSections();
    const bool unitZeros = upsampler.hasUnitCircleZeros() && downsampler.hasUnitCircleZeros()
                        && downsampler.getNumSections() == sections;
    if (oversamplingFactor == 2 && sections == 6 && unitZeros)
        run<2, 6, true> (channels, n);
    else if (oversamplingFactor == 1 && sections == 1 && unitZeros)
        run<1, 1, true> (channels, n);
    else
        run<0, 0, false> (channels, n);
}

} // namespace vobrak::engine
