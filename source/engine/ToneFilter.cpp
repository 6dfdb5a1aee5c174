// The tone filter's kernel is compiled once for every kernel target (this file includes
// itself through Highway's foreach_target); Highway's dispatch runs the best (see KernelTargets).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ToneFilter.cpp"
#include <hwy/foreach_target.h>   // IWYU pragma: keep
#include <hwy/highway.h>

#include "ModulationSteps.h"
#include "OversamplingCascades-inl.h"
#include "ToneLadder-inl.h"

#include <algorithm>
#include <type_traits>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** The ladder, both channels, n engine samples, between the up-sampler and the down-sampler.

    The ladder's states form the one long dependency chain here (a tanh and a matrix product per
    sub-sample). The elliptic filters only feed it and read it, so they run skewed around it, the
    up-sampler one engine sample ahead and the down-sampler two behind, together in the same
    registers, issued between the ladder's first and second sub-samples: their work is then
    ready to run at once and fills the gaps in the chain. Each filter still sees its samples in
    order, so the arithmetic is unchanged.

    Engine sample i is up-sampled in step i - 1 (from slot (i + 2) % 3, into upOutputs
    [(i + 1) % 2]), run through the ladder in step i and down-sampled in step i + 2. Each slot is
    filled two steps before its cascades read it: a vector read of values stored one by one must
    wait until those stores leave the processor, which takes the longer the more work is in
    flight, and a step later would chain every step's cascades to the last.

    withSteps: the frame's modulation steps run for engine sample i in step i, beside the
    ladder, whose chain leaves room for them. */
template <int fixedFactor, int fixedSections, bool unitZeros, bool withSteps>
HWY_INLINE void RunToneKernel (const ToneFilter::KernelArguments& a)
{
    const hn::CappedTag<float, 8> d;
    Ladder<decltype (d)> ladder (d, a.ladder);
    using Cascades = OversamplingCascades<fixedFactor, fixedSections, unitZeros>;
    Cascades cascades (a.oversampling);
    const int factor = cascades.numSubSamples();
    const int n = a.n;
    float* const out[2] = { a.channels[0], a.channels[1] };
    const double inputGain = a.oversampling.inputGain, outputGain = a.oversampling.outputGain;

    // The cascades' inputs, a step's worth in each of three slots: lanes 0 and 1 the
    // up-sampler's (the stuffed sample, zeros after it), lanes 2 and 3 the ladder's weighted
    // outputs for the down-sampler. Each is written a step or more before it is read.
    HWY_ALIGN double slots[3][Cascades::maxFactor][4] {};
    // The up-sampler's outputs, the ladder's inputs a step later, alternating.
    HWY_ALIGN double upOutputs[2][Cascades::maxFactor][4] {};

    const auto stuff = [&] (int sample, double* slot)
    {
        slot[0] = (double) out[0][sample] * inputGain;
        slot[1] = (double) out[1][sample] * inputGain;
    };

    /** Both cascades over a slot, and the down-sampler's kept sub-sample into the output at
        down (-1 for none). The decimator has already removed what the dropped sub-samples
        would alias. */
    const auto resample = [&] (auto mayBePartial, const double (*slot)[4], bool up, int down, double (*upOutput)[4])
    {
        cascades.template run<decltype (mayBePartial)::value> (slot, up, down >= 0, upOutput);
        if (down >= 0)
        {
            out[0][down] = (float) (upOutput[0][2] * outputGain);
            out[1][down] = (float) (upOutput[0][3] * outputGain);
        }
    };

    if (n > 0)
    {
        stuff (0, slots[2][0]);
        resample (std::true_type(), slots[2], true, -1, upOutputs[0]);
        for (int sample = 1; sample < std::min (n, 3); ++sample)
            stuff (sample, slots[sample - 1][0]);
    }

    LadderCoefficients coefficients;
    // The slots of steps i, i + 1 and i + 2, kept as counters: a remainder by 3 in every
    // step costs more than the arithmetic around it.
    int now = 0, next = 1, later = 2;
    for (int i = 0; i < n + 2; ++i)
    {
        const bool up = i + 1 < n;
        const int down = i >= 2 ? i - 2 : -1;
        double (*upOutput)[4] = upOutputs[(i + 1) & 1];
        if (i >= n)
        {
            if (down >= 0)
                resample (std::true_type(), slots[now], false, down, upOutput);
        }
        else
        {
            // Eight samples of coefficients at a time; the last group may reach past n, never
            // past the smoothers' 1024 values, and its extra coefficients are not used.
            if (i % LadderCoefficients::samples == 0)
                ComputeLadderCoefficients (d, a.glides, a.ladder, i, coefficients);
            const int sample = i % LadderCoefficients::samples;
            const double (*inputs)[4] = upOutputs[i & 1];
            double (*mixed)[4] = slots[later];

            ladder.step (coefficients, sample, (float) inputs[0][0], (float) inputs[0][1], mixed[0]);
            if (up && down >= 0)
                resample (std::false_type(), slots[now], up, down, upOutput);
            else if (up || down >= 0)
                resample (std::true_type(), slots[now], up, down, upOutput);
            if (i + 3 < n)
                stuff (i + 3, slots[later][0]);
            if constexpr (withSteps)
                (*a.beside) (i);
            for (int j = 1; j < factor; ++j)
                ladder.step (coefficients, sample, (float) inputs[j][0], (float) inputs[j][1], mixed[j]);
        }

        const int used = now;
        now = next;
        next = later;
        later = used;
    }

    ladder.store (a.ladder);
    cascades.store (a.oversampling);
}

// The engine's two cases get unrolled kernels: twice oversampled between 12th-order filters
// below 88.2 kHz, and at the engine rate between 2nd-order ones above.
// Flattened, so that the helpers' vectors stay in registers across the whole slice.
template <int fixedFactor, int fixedSections, bool unitZeros>
HWY_INLINE void RunToneKernelWithOrWithoutSteps (const ToneFilter::KernelArguments& a)
{
    if (a.beside != nullptr)
        RunToneKernel<fixedFactor, fixedSections, unitZeros, true> (a);
    else
        RunToneKernel<fixedFactor, fixedSections, unitZeros, false> (a);
}

HWY_FLATTEN void RunToneTwiceOversampled (const ToneFilter::KernelArguments& a) { RunToneKernelWithOrWithoutSteps<2, 6, true> (a); }
HWY_FLATTEN void RunToneAtEngineRate (const ToneFilter::KernelArguments& a) { RunToneKernelWithOrWithoutSteps<1, 1, true> (a); }
void RunToneAnyDesign (const ToneFilter::KernelArguments& a) { RunToneKernelWithOrWithoutSteps<0, 0, false> (a); }

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "KernelTargets.h"
#include "KnobCurves.h"
#include "OnePoleCoefficient.h"

#include <cmath>

namespace vobrak::engine
{

HWY_EXPORT (RunToneTwiceOversampled);
HWY_EXPORT (RunToneAtEngineRate);
HWY_EXPORT (RunToneAnyDesign);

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
} // namespace

void ToneFilter::prepare (float engineRate, std::uint64_t factor)
{
    kernels::chooseTargets();

    oversampling.factor = (int) std::clamp<std::uint64_t> (factor, 1, maxOversamplingFactor);
    const float oversampledRate = (float) oversampling.factor * engineRate;

    cutoffSmoother.prepare (oversampledRate);
    resonanceSmoother.prepare (oversampledRate);
    for (auto& smoother : weightSmoothers)
        smoother.prepare (oversampledRate);

    samplePeriod = 1.0f / oversampledRate;
    ladder.drive = 1.0f;
    ladder.inverseDrive = 1.0f;
    ladder.bias = 0.1f;

    oversamplingFilter.design (oversampledRate, passbandEdgeRatio * engineRate, stopbandEdgeRatio * engineRate);
    const auto& sections = oversamplingFilter.getNormalisedSections();
    oversampling.sections = std::min ((int) sections.size(), maxSections);
    for (size_t s = 0; s < (size_t) oversampling.sections; ++s)
    {
        oversampling.coefficients[4 * s] = sections[s].c1;
        oversampling.coefficients[4 * s + 1] = sections[s].c2;
        oversampling.coefficients[4 * s + 2] = sections[s].a1;
        oversampling.coefficients[4 * s + 3] = sections[s].a2;
    }
    oversampling.inputGain = (double) oversampling.factor * oversamplingFilter.getCascadeGain();
    oversampling.outputGain = oversamplingFilter.getCascadeGain();

    reset();
}

void ToneFilter::reset() noexcept
{
    ladder.stages.fill (0.0f);
    oversampling.states.fill (0.0);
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

void ToneFilter::process (float* const* channels, int n, ModulationSteps* beside) noexcept
{
    cutoffSmoother.process (n);
    resonanceSmoother.process (n);
    for (auto& smoother : weightSmoothers)
        smoother.process (n);

    const Glides glides { cutoffSmoother.getValues(), resonanceSmoother.getValues(),
                          { weightSmoothers[0].getValues(), weightSmoothers[1].getValues(), weightSmoothers[2].getValues(),
                            weightSmoothers[3].getValues(), weightSmoothers[4].getValues() } };
    const KernelArguments arguments { channels, n, glides, ladder, oversampling, beside };

    const bool unitZeros = oversamplingFilter.hasUnitCircleZeros();
    if (oversampling.factor == 2 && oversampling.sections == 6 && unitZeros)
        HWY_DYNAMIC_DISPATCH (RunToneTwiceOversampled) (arguments);
    else if (oversampling.factor == 1 && oversampling.sections == 1 && unitZeros)
        HWY_DYNAMIC_DISPATCH (RunToneAtEngineRate) (arguments);
    else
        HWY_DYNAMIC_DISPATCH (RunToneAnyDesign) (arguments);
}

} // namespace vobrak::engine

#endif
