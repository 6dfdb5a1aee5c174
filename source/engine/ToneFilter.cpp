// The tone filter's kernel is compiled once for every kernel target (this file includes
// itself through Highway's foreach_target); Highway's dispatch runs the best (see KernelTargets).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ToneFilter.cpp"
#include <hwy/foreach_target.h>   // IWYU pragma: keep
#include <hwy/highway.h>

#include "FastTanh-inl.h"
#include "ToneFilter.h"

#include <algorithm>
#include <type_traits>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** fastTanh's fused evaluation on d's lanes: fused where the target has fused multiply-adds,
    a product and a sum elsewhere. */
template <class D>
struct TanhOperations
{
    using V = hn::Vec<D>;
    D d;
    V minimum (V a, V b) const { return hn::Min (a, b); }
    V maximum (V a, V b) const { return hn::Max (a, b); }
    V constant (float value) const { return hn::Set (d, value); }
    V multiplyAdd (V a, V b, V c) const { return hn::MulAdd (a, b, c); }
};

template <class D>
HWY_INLINE hn::Vec<D> SaturatorTanh (D d, hn::Vec<D> x)
{
    return evaluateFused (x, TanhOperations<D> { d });
}

/** The ladder's coefficients of up to eight engine samples, shared by both channels and every
    sub-sample. With s the four states and I the ladder input, the solved stage outputs are
    y = M s + m I (M and m from the closed form). The kernel needs only
    - the argument of the saturators, v = drive (2 y − s) + bias
          = stateColumns · s + inputColumn · I + bias, and
    - the weighted output, w0 I + w · y = outputWeights · s + inputWeight · I,
    both linear in the previous states, so each sub-sample costs two small dot products and
    one tanh per stage. Each column is kept as a row of four floats per sample (one per
    stage), the layout the ladder's vectors load. */
struct Coefficients
{
    static constexpr int samples = 8;
    HWY_ALIGN float stateColumns[ToneFilter::numStages][samples * 4];
    HWY_ALIGN float inputColumn[samples * 4];
    HWY_ALIGN float outputWeights[samples * 4];
    HWY_ALIGN float inputWeight[samples];
};

/** Coefficients for engine samples first … first + 7, as many at a time as d has lanes. */
template <class D>
HWY_INLINE void ComputeCoefficients (D d, const ToneFilter::KernelArguments& a, int first, Coefficients& out)
{
    using V = hn::Vec<D>;
    const int lanes = (int) hn::Lanes (d);
    const V one = hn::Set (d, 1.0f);
    const V zero = hn::Zero (d);

    for (int r = 0; r < Coefficients::samples; r += lanes)
    {
        const int i = first + r;
        const V g = hn::LoadU (d, a.cutoff + i);
        const V k = hn::LoadU (d, a.resonance + i);
        const V g2 = g * g;
        const V g4 = g2 * g2;
        const V h = one / (one + hn::Set (d, 4.0f) * g + hn::Set (d, 6.0f) * g2 + hn::Set (d, 4.0f) * g2 * g + (one + k) * g4);

        // Every column of the closed form is made of a = h [ (1+g)^3, -g (1+g)^2, g^2 (1+g), -g^3 ]
        // and f = -k a: state column j of M is a shifted down j stages, the entries pushed out
        // at the bottom coming back at the top as f (the feedback), and the input's column is
        // -g a. So M[m][j] = a[m - j] on and below the diagonal and f[m - j + 4] above it.
        const V q = one + g;
        const V q2 = q * q;
        const V a0 = h * (q2 * q), a1 = zero - h * (g * q2), a2 = h * (g2 * q), a3 = zero - h * (g2 * g);
        const V minusK = zero - k;
        const V f1 = minusK * a1, f2 = minusK * a2, f3 = minusK * a3;

        // The saturators' argument drive (2 y - s) + bias, with y = M s + m I and the states
        // kept before the inverse drive, is (2 M - 1) s scaled by drive * inverseDrive, plus
        // 2 drive m I, plus the bias.
        const V scale = hn::Set (d, a.drive * a.inverseDrive);
        const V twice = scale + scale;
        const V diagonal = twice * a0 - scale;
        const V b1 = twice * a1, b2 = twice * a2, b3 = twice * a3;
        const V e1 = twice * f1, e2 = twice * f2, e3 = twice * f3;
        hn::StoreInterleaved4 (diagonal, b1, b2, b3, d, out.stateColumns[0] + 4 * r);
        hn::StoreInterleaved4 (e3, diagonal, b1, b2, d, out.stateColumns[1] + 4 * r);
        hn::StoreInterleaved4 (e2, e3, diagonal, b1, d, out.stateColumns[2] + 4 * r);
        hn::StoreInterleaved4 (e1, e2, e3, diagonal, d, out.stateColumns[3] + 4 * r);

        const V inputScale = hn::Set (d, -2.0f * a.drive) * g;
        hn::StoreInterleaved4 (inputScale * a0, inputScale * a1, inputScale * a2, inputScale * a3, d, out.inputColumn + 4 * r);

        // The weighted output w0 I + w · y: w · M s + (w0 + w · m) I, with w · m = -g (w · a).
        const V w0 = hn::LoadU (d, a.weights[0] + i);
        const V w1 = hn::LoadU (d, a.weights[1] + i);
        const V w2 = hn::LoadU (d, a.weights[2] + i);
        const V w3 = hn::LoadU (d, a.weights[3] + i);
        const V w4 = hn::LoadU (d, a.weights[4] + i);
        const V weightedA = ((w1 * a0 + w2 * a1) + (w3 * a2 + w4 * a3));
        const V outputScale = hn::Set (d, a.inverseDrive);
        hn::StoreInterleaved4 (weightedA * outputScale,
                               ((w1 * f3 + w2 * a0) + (w3 * a1 + w4 * a2)) * outputScale,
                               ((w1 * f2 + w2 * f3) + (w3 * a0 + w4 * a1)) * outputScale,
                               ((w1 * f1 + w2 * f2) + (w3 * f3 + w4 * a0)) * outputScale,
                               d, out.outputWeights + 4 * r);
        hn::StoreU (w0 - g * weightedA, d, out.inputWeight + r);
    }
}

/** A ladder vector's input: for a vector of eight lanes the left input in lanes 0 … 3 and
    the right in 4 … 7, else the input of the channel whose stages start at firstLane. */
template <class D>
HWY_INLINE hn::Vec<D> ChannelInputs (D d, float left, float right, int firstLane)
{
    if constexpr (hn::MaxLanes (D()) == 8)
    {
        const hn::Half<D> half;
        return Combine (d, hn::Set (half, right), hn::Set (half, left));   // found by argument-dependent lookup
    }
    else
    {
        return hn::Set (d, firstLane < 4 ? left : right);
    }
}

/** Every lane of each block of four set to the block's sum: a channel's weighted states.
    (Found by argument-dependent lookup, as single-lane targets have no such shuffles.) */
template <class D>
HWY_INLINE hn::Vec<D> BlockSums (D, hn::Vec<D> products)
{
    if constexpr (hn::MaxLanes (D()) >= 4)
    {
        const auto pairs = products + Shuffle1032 (products);
        return pairs + Shuffle2301 (pairs);
    }
    else
    {
        return products;
    }
}

/** The weighted outputs of a ladder vector into lanes 2 (left) and 3 (right) of downInput. */
template <class D>
HWY_INLINE void StoreChannelMix (D, hn::Vec<D> mix, int firstLane, double* downInput)
{
    if constexpr (hn::MaxLanes (D()) == 8)
    {
        downInput[2] = (double) hn::GetLane (mix);
        downInput[3] = (double) hn::GetLane (UpperHalf (hn::Half<D>(), mix));
    }
    else
    {
        downInput[firstLane < 4 ? 2 : 3] = (double) hn::GetLane (mix);
    }
}

/** The ladder, both channels, n engine samples, between the up-sampler and the down-sampler.

    The ladder's eight states (four stages of two channels) fill as many vectors as they need:
    one of eight lanes, two of four (a channel each), or eight of one. Within each block of four
    lanes, lane m is stage m of one channel. The two elliptic cascades run on four lanes of
    doubles (up-sampler left and right, down-sampler left and right), one vector of four, two
    of two or four of one.

    The ladder's states form the one long dependency chain here (a tanh and a matrix product per
    sub-sample). The elliptic filters only feed it and read it, so they run skewed around it, the
    up-sampler one engine sample ahead and the down-sampler two behind, together in the same
    registers, issued between the ladder's first and second sub-samples: their work is then
    ready to run at once and fills the gaps in the chain. Each filter still sees its samples in
    order, so the arithmetic is unchanged.

    fixedFactor and fixedSections, when not 0, are the oversampling factor and the number of
    sections, so the loops unroll; unitZeros drops the sections' c2 (see EllipticLowpass). */
template <int fixedFactor, int fixedSections, bool unitZeros>
HWY_INLINE void RunToneKernel (const ToneFilter::KernelArguments& a)
{
    const hn::CappedTag<float, 8> d;
    using V = hn::Vec<decltype (d)>;
    constexpr int lanes = (int) hn::MaxLanes (d);
    constexpr int ladderVectors = 8 / lanes;
    static_assert (lanes == 1 || lanes % 4 == 0, "a ladder vector holds whole channels or one stage");

    const hn::CappedTag<double, 4> dd;
    using VD = hn::Vec<decltype (dd)>;
    constexpr int doubleLanes = (int) hn::MaxLanes (dd);
    constexpr int cascadeVectors = 4 / doubleLanes;

    constexpr int maxFactor = fixedFactor > 0 ? fixedFactor : ToneFilter::maxOversamplingFactor;
    constexpr int maxSections = fixedSections > 0 ? fixedSections : ToneFilter::maxSections;
    const int factor = fixedFactor > 0 ? fixedFactor : a.factor;
    const int sections = fixedSections > 0 ? fixedSections : a.sections;
    const int n = a.n;
    float* const out[2] = { a.channels[0], a.channels[1] };

    const V bias = hn::Set (d, a.bias);
    // The saturator's own tanh of the bias, so that tanh (bias) − offset is exactly 0 and
    // silence stays silent.
    const V offset = SaturatorTanh (d, bias);

    V states[ladderVectors];
    for (int v = 0; v < ladderVectors; ++v)
        states[v] = hn::LoadU (d, a.stageStates + v * lanes);

    // Coefficients in the lane order of the vectors: a row of four per sample, the same row
    // in every block of four lanes, or the one entry of the vector's stage.
    const auto row = [&] (const float* rows, int sample, int v)
    {
        if constexpr (lanes >= 4)
            return hn::LoadDup128 (d, rows + 4 * sample);
        else
            return hn::LoadU (d, rows + 4 * sample + v % 4);
    };

    /** One ladder sub-sample of both channels, whose inputs are left and right; the weighted
        outputs go to lanes 2 (left) and 3 (right) of downInput, where the down-sampler reads. */
    const auto ladderStep = [&] (const Coefficients& c, int sample, float left, float right, double* downInput)
    {
        // Stage j's state spread over the stage lanes of its channel.
        V stage[4][ladderVectors];
        for (int v = 0; v < ladderVectors; ++v)
        {
            if constexpr (lanes >= 4)
            {
                stage[0][v] = hn::Broadcast<0> (states[v]);
                stage[1][v] = hn::Broadcast<1> (states[v]);
                stage[2][v] = hn::Broadcast<2> (states[v]);
                stage[3][v] = hn::Broadcast<3> (states[v]);
            }
            else
            {
                for (int j = 0; j < 4; ++j)
                    stage[j][v] = states[v / 4 * 4 + j];
            }
        }

        for (int v = 0; v < ladderVectors; ++v)
        {
            const V input = ChannelInputs (d, left, right, v * lanes);

            // The output reads the states before this sub-sample's update; off the chain.
            if (lanes >= 4 || v % 4 == 0)
            {
                V weighted;
                if constexpr (lanes >= 4)
                {
                    weighted = BlockSums (d, row (c.outputWeights, sample, v) * states[v]);
                }
                else
                {
                    const float* w = c.outputWeights + 4 * sample;
                    weighted = hn::MulAdd (hn::Set (d, w[3]), stage[3][v], hn::MulAdd (hn::Set (d, w[2]), stage[2][v],
                               hn::MulAdd (hn::Set (d, w[1]), stage[1][v], hn::Set (d, w[0]) * stage[0][v])));
                }
                StoreChannelMix (d, hn::MulAdd (hn::Set (d, c.inputWeight[sample]), input, weighted), v * lanes, downInput);
            }

            // The input's share does not wait for the states; the states' four products go in
            // as two chains of two, three steps from the states to the argument where they fuse.
            // With silent states and input the argument is exactly the bias.
            const V inputShare = hn::MulAdd (row (c.inputColumn, sample, v), input, bias);
            const V low = hn::MulAdd (row (c.stateColumns[1], sample, v), stage[1][v],
                                      hn::MulAdd (row (c.stateColumns[0], sample, v), stage[0][v], inputShare));
            const V high = hn::MulAdd (row (c.stateColumns[3], sample, v), stage[3][v], row (c.stateColumns[2], sample, v) * stage[2][v]);

            // Offset saturator on the trapezoidal update: the bias makes the curve asymmetric
            // (even harmonics), subtracting its own tanh keeps 0 -> 0.
            states[v] = SaturatorTanh (d, low + high) - offset;
        }
    };

    // The cascades' coefficients and states, in registers for the whole slice.
    VD c1[maxSections], c2[maxSections], a1[maxSections], a2[maxSections];
    VD w1[maxSections][cascadeVectors], w2[maxSections][cascadeVectors];
    for (int s = 0; s < sections; ++s)
    {
        c1[s] = hn::Set (dd, a.sectionCoefficients[4 * s]);
        c2[s] = hn::Set (dd, a.sectionCoefficients[4 * s + 1]);
        a1[s] = hn::Set (dd, a.sectionCoefficients[4 * s + 2]);
        a2[s] = hn::Set (dd, a.sectionCoefficients[4 * s + 3]);
        for (int g = 0; g < cascadeVectors; ++g)
        {
            w1[s][g] = hn::LoadU (dd, a.cascadeStates + 8 * s + g * doubleLanes);
            w2[s][g] = hn::LoadU (dd, a.cascadeStates + 8 * s + 4 + g * doubleLanes);
        }
    }

    // The cascades' inputs, a step's worth in each of three slots: lanes 0 and 1 the
    // up-sampler's (the stuffed sample, zeros after it), lanes 2 and 3 the ladder's weighted
    // outputs for the down-sampler. Each is written a step or more before it is read.
    HWY_ALIGN double slots[3][maxFactor][4] {};
    // The up-sampler's outputs, the ladder's inputs a step later, alternating.
    HWY_ALIGN double upOutputs[2][maxFactor][4] {};

    /** Zero stuffing divides the in-band amplitude by the factor; the gain restores it. */
    const auto stuff = [&] (int sample, double* slot)
    {
        slot[0] = (double) out[0][sample] * a.inputGain;
        slot[1] = (double) out[1][sample] * a.inputGain;
    };

    /** Runs both cascades over a slot: the up-sampler into upOutput, the down-sampler's kept
        sub-sample into the output at down. A cascade whose sample is out of the slice (up
        false, down -1) keeps its states as they were. The decimator has already removed what
        the dropped sub-samples would alias. */
    const auto cascades = [&] (auto edge, const double (*slot)[4], bool up, int down, double (*upOutput)[4])
    {
        constexpr bool mayBePartial = decltype (edge)::value;
        VD x[maxFactor][cascadeVectors];
        for (int t = 0; t < factor; ++t)
            for (int g = 0; g < cascadeVectors; ++g)
                x[t][g] = hn::Load (dd, slot[t] + g * doubleLanes);

        const bool partial = mayBePartial && (! up || down < 0);
        VD kept1[maxSections][cascadeVectors], kept2[maxSections][cascadeVectors];
        if (partial)
        {
            for (int s = 0; s < sections; ++s)
                for (int g = 0; g < cascadeVectors; ++g)
                {
                    kept1[s][g] = w1[s][g];
                    kept2[s][g] = w2[s][g];
                }
        }

        for (int s = 0; s < sections; ++s)
        {
            for (int t = 0; t < factor; ++t)
            {
                for (int g = 0; g < cascadeVectors; ++g)
                {
                    const VD w = hn::NegMulAdd (a1[s], w1[s][g], hn::NegMulAdd (a2[s], w2[s][g], x[t][g]));
                    const VD ends = unitZeros ? w + w2[s][g] : hn::MulAdd (c2[s], w2[s][g], w);
                    x[t][g] = hn::MulAdd (c1[s], w1[s][g], ends);
                    w2[s][g] = w1[s][g];
                    w1[s][g] = w;
                }
            }
        }

        if (partial)
        {
            for (int g = 0; g < cascadeVectors; ++g)
            {
                const auto upLanes = hn::Lt (hn::Iota (dd, (double) (g * doubleLanes)), hn::Set (dd, 2.0));
                const auto running = up ? upLanes : hn::Not (upLanes);
                for (int s = 0; s < sections; ++s)
                {
                    w1[s][g] = hn::IfThenElse (running, w1[s][g], kept1[s][g]);
                    w2[s][g] = hn::IfThenElse (running, w2[s][g], kept2[s][g]);
                }
            }
        }

        for (int t = 0; t < factor; ++t)
            for (int g = 0; g < cascadeVectors; ++g)
                hn::Store (x[t][g], dd, upOutput[t] + g * doubleLanes);

        if (down >= 0)
        {
            out[0][down] = (float) (upOutput[0][2] * a.outputGain);
            out[1][down] = (float) (upOutput[0][3] * a.outputGain);
        }
    };

    Coefficients coefficients;

    // Engine sample i is up-sampled in step i - 1 (from slot (i + 2) % 3, into upOutputs
    // [(i + 1) % 2]), run through the ladder in step i and down-sampled in step i + 2. Each
    // slot is filled two steps before its cascades read it: a vector read of values stored
    // one by one must wait until those stores leave the processor, which takes the longer the
    // more work is in flight, and a step later would chain every step's cascades to the last.
    if (n > 0)
    {
        stuff (0, slots[2][0]);
        cascades (std::true_type(), slots[2], true, -1, upOutputs[0]);
        for (int sample = 1; sample < std::min (n, 3); ++sample)
            stuff (sample, slots[sample - 1][0]);
    }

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
                cascades (std::true_type(), slots[now], false, down, upOutput);
        }
        else
        {
            // Eight samples of coefficients at a time; the last group may reach past n, never
            // past the smoothers' 1024 values, and its extra coefficients are not used.
            if (i % Coefficients::samples == 0)
                ComputeCoefficients (d, a, i, coefficients);
            const int sample = i % Coefficients::samples;
            const double (*inputs)[4] = upOutputs[i & 1];
            double (*mixed)[4] = slots[later];

            ladderStep (coefficients, sample, (float) inputs[0][0], (float) inputs[0][1], mixed[0]);
            if (up && down >= 0)
                cascades (std::false_type(), slots[now], up, down, upOutput);
            else if (up || down >= 0)
                cascades (std::true_type(), slots[now], up, down, upOutput);
            if (i + 3 < n)
                stuff (i + 3, slots[later][0]);
            for (int j = 1; j < factor; ++j)
                ladderStep (coefficients, sample, (float) inputs[j][0], (float) inputs[j][1], mixed[j]);
        }

        const int used = now;
        now = next;
        next = later;
        later = used;
    }

    for (int v = 0; v < ladderVectors; ++v)
        hn::StoreU (states[v], d, a.stageStates + v * lanes);
    for (int s = 0; s < sections; ++s)
    {
        for (int g = 0; g < cascadeVectors; ++g)
        {
            hn::StoreU (w1[s][g], dd, a.cascadeStates + 8 * s + g * doubleLanes);
            hn::StoreU (w2[s][g], dd, a.cascadeStates + 8 * s + 4 + g * doubleLanes);
        }
    }
}

// The engine's two cases get unrolled kernels: twice oversampled between 12th-order filters
// below 88.2 kHz, and at the engine rate between 2nd-order ones above.
// Flattened, so that the helpers' vectors stay in registers across the whole slice.
HWY_FLATTEN void RunToneTwiceOversampled (const ToneFilter::KernelArguments& a) { RunToneKernel<2, 6, true> (a); }
HWY_FLATTEN void RunToneAtEngineRate (const ToneFilter::KernelArguments& a) { RunToneKernel<1, 1, true> (a); }
void RunToneAnyDesign (const ToneFilter::KernelArguments& a) { RunToneKernel<0, 0, false> (a); }

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "KernelTargets.h"
#include "KnobCurves.h"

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

    constexpr float twoPi = 6.28318530717958647692f;
} // namespace

void ToneFilter::prepare (float engineRate, std::uint64_t factor)
{
    kernels::chooseTargets();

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

    oversamplingFilter.design (oversampledRate, passbandEdgeRatio * engineRate, stopbandEdgeRatio * engineRate);
    const auto& sections = oversamplingFilter.getNormalisedSections();
    sectionCount = std::min ((int) sections.size(), maxSections);
    for (size_t s = 0; s < (size_t) sectionCount; ++s)
    {
        sectionCoefficients[4 * s] = sections[s].c1;
        sectionCoefficients[4 * s + 1] = sections[s].c2;
        sectionCoefficients[4 * s + 2] = sections[s].a1;
        sectionCoefficients[4 * s + 3] = sections[s].a2;
    }

    reset();
}

void ToneFilter::reset() noexcept
{
    for (auto& channel : stageStates)
        channel.fill (0.0f);
    cascadeStates.fill (0.0);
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

void ToneFilter::process (float* const* channels, int n) noexcept
{
    cutoffSmoother.process (n);
    resonanceSmoother.process (n);
    for (auto& smoother : weightSmoothers)
        smoother.process (n);

    const KernelArguments arguments { channels, n, cutoffSmoother.getValues(), resonanceSmoother.getValues(),
                                      { weightSmoothers[0].getValues(), weightSmoothers[1].getValues(), weightSmoothers[2].getValues(),
                                        weightSmoothers[3].getValues(), weightSmoothers[4].getValues() },
                                      drive, inverseDrive, bias, (int) oversamplingFactor, sectionCount,
                                      (double) oversamplingFactor * oversamplingFilter.getCascadeGain(), oversamplingFilter.getCascadeGain(),
                                      sectionCoefficients.data(), stageStates[0].data(), cascadeStates.data() };

    const bool unitZeros = oversamplingFilter.hasUnitCircleZeros();
    if (oversamplingFactor == 2 && sectionCount == 6 && unitZeros)
        HWY_DYNAMIC_DISPATCH (RunToneTwiceOversampled) (arguments);
    else if (oversamplingFactor == 1 && sectionCount == 1 && unitZeros)
        HWY_DYNAMIC_DISPATCH (RunToneAtEngineRate) (arguments);
    else
        HWY_DYNAMIC_DISPATCH (RunToneAnyDesign) (arguments);
}

} // namespace vobrak::engine

#endif
