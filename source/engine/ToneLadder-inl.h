// The tone filter's saturating ladder on one kernel target's vectors. Included once for every
// target (from ToneFilter.cpp, which includes itself through Highway's foreach_target), so this
// guard flips with each target instead of closing after the first.
#include "ToneFilter.h"

#if defined(KORVANE_TONE_LADDER_INL_H_TARGET) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVANE_TONE_LADDER_INL_H_TARGET
 #undef KORVANE_TONE_LADDER_INL_H_TARGET
#else
 #define KORVANE_TONE_LADDER_INL_H_TARGET
#endif

#include <hwy/highway.h>

#include "FastTanh-inl.h"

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
    V constant (float value) const { return hn::Set (d, value); }
    V multiplyAdd (V a, V b, V c) const { return hn::MulAdd (a, b, c); }
    V copySign (V magnitude, V sign) const { return hn::CopySign (magnitude, sign); }
    V whereWithin (V x, V limit, V inside, V outside) const { return hn::IfThenElse (hn::Le (hn::Abs (x), limit), inside, outside); }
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
struct LadderCoefficients
{
    static constexpr int samples = 8;
    HWY_ALIGN float stateColumns[ToneFilter::numStages][samples * 4];
    HWY_ALIGN float inputColumn[samples * 4];
    HWY_ALIGN float outputWeights[samples * 4];
    HWY_ALIGN float inputWeight[samples];
};

/** Coefficients for engine samples first … first + 7, as many at a time as d has lanes. */
template <class D>
HWY_INLINE void ComputeLadderCoefficients (D d, const ToneFilter::Glides& glides, const ToneFilter::LadderState& ladder,
                                           int first, LadderCoefficients& out)
{
    using V = hn::Vec<D>;
    const int lanes = (int) hn::Lanes (d);
    const V one = hn::Set (d, 1.0f);
    const V zero = hn::Zero (d);

    for (int r = 0; r < LadderCoefficients::samples; r += lanes)
    {
        const int i = first + r;
        const V g = hn::LoadU (d, glides.cutoff + i);
        const V k = hn::LoadU (d, glides.resonance + i);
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
        const V scale = hn::Set (d, ladder.drive * ladder.inverseDrive);
        const V twice = scale + scale;
        const V diagonal = twice * a0 - scale;
        const V b1 = twice * a1, b2 = twice * a2, b3 = twice * a3;
        const V e1 = twice * f1, e2 = twice * f2, e3 = twice * f3;
        hn::StoreInterleaved4 (diagonal, b1, b2, b3, d, out.stateColumns[0] + 4 * r);
        hn::StoreInterleaved4 (e3, diagonal, b1, b2, d, out.stateColumns[1] + 4 * r);
        hn::StoreInterleaved4 (e2, e3, diagonal, b1, d, out.stateColumns[2] + 4 * r);
        hn::StoreInterleaved4 (e1, e2, e3, diagonal, d, out.stateColumns[3] + 4 * r);

        const V inputScale = hn::Set (d, -2.0f * ladder.drive) * g;
        hn::StoreInterleaved4 (inputScale * a0, inputScale * a1, inputScale * a2, inputScale * a3, d, out.inputColumn + 4 * r);

        // The weighted output w0 I + w · y: w · M s + (w0 + w · m) I, with w · m = -g (w · a).
        const V w0 = hn::LoadU (d, glides.weights[0] + i);
        const V w1 = hn::LoadU (d, glides.weights[1] + i);
        const V w2 = hn::LoadU (d, glides.weights[2] + i);
        const V w3 = hn::LoadU (d, glides.weights[3] + i);
        const V w4 = hn::LoadU (d, glides.weights[4] + i);
        const V weightedA = ((w1 * a0 + w2 * a1) + (w3 * a2 + w4 * a3));
        const V outputScale = hn::Set (d, ladder.inverseDrive);
        hn::StoreInterleaved4 (weightedA * outputScale,
                               ((w1 * f3 + w2 * a0) + (w3 * a1 + w4 * a2)) * outputScale,
                               ((w1 * f2 + w2 * f3) + (w3 * a0 + w4 * a1)) * outputScale,
                               ((w1 * f1 + w2 * f2) + (w3 * f3 + w4 * a0)) * outputScale,
                               d, out.outputWeights + 4 * r);
        hn::StoreU (w0 - g * weightedA, d, out.inputWeight + r);
    }
}

/** The ladder's eight states (four stages of two channels) in as many vectors of D as they
    need: one of eight lanes, two of four (a channel each), or, on the one-lane target, eight of
    one. Within each block of four lanes, lane m is stage m of one channel. */
template <class D>
class Ladder
{
public:
    using V = hn::Vec<D>;
    static constexpr int lanes = (int) hn::MaxLanes (D());
    static constexpr int vectors = 8 / lanes;
    static_assert (lanes == 1 || lanes % 4 == 0, "a ladder vector holds whole channels or one stage");

    Ladder (D d, const ToneFilter::LadderState& state)
        : bias (hn::Set (d, state.bias)),
          // The saturator's own tanh of the bias, so that tanh (bias) − offset is exactly 0
          // and silence stays silent.
          offset (SaturatorTanh (d, bias))
    {
        for (int v = 0; v < vectors; ++v)
            states[v] = hn::LoadU (d, state.stages.data() + v * lanes);
    }

    void store (ToneFilter::LadderState& state) const
    {
        for (int v = 0; v < vectors; ++v)
            hn::StoreU (states[v], D(), state.stages.data() + v * lanes);
    }

    /** One sub-sample of both channels, whose inputs are left and right, with the coefficients
        of the given sample; the weighted outputs (of the states before this sub-sample) go to
        lanes 2 (left) and 3 (right) of downInput, where the down-sampler reads. */
    HWY_INLINE void step (const LadderCoefficients& c, int sample, float left, float right, double* downInput)
    {
        const D d;

        // Stage j's state spread over the stage lanes of its channel.
        V stage[4][vectors];
        for (int v = 0; v < vectors; ++v)
        {
#if HWY_TARGET == HWY_SCALAR
            for (int j = 0; j < 4; ++j)
                stage[j][v] = states[v / 4 * 4 + j];
#else
            stage[0][v] = hn::Broadcast<0> (states[v]);
            stage[1][v] = hn::Broadcast<1> (states[v]);
            stage[2][v] = hn::Broadcast<2> (states[v]);
            stage[3][v] = hn::Broadcast<3> (states[v]);
#endif
        }

        for (int v = 0; v < vectors; ++v)
        {
            const V input = channelInputs (left, right, v);

            // The output reads the states before this sub-sample's update; off the chain.
            if (lanes >= 4 || v % 4 == 0)
                storeChannelMix (hn::MulAdd (hn::Set (d, c.inputWeight[sample]), input, weightedStates (c, sample, v, stage)),
                                 v, downInput);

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
    }

private:
    /** Coefficients in the lane order of vector v: a row of four per sample, the same row in
        every block of four lanes, or the one entry of the vector's stage. */
    static V row (const float* rows, int sample, int v)
    {
#if HWY_TARGET == HWY_SCALAR
        return hn::LoadU (D(), rows + 4 * sample + v % 4);
#else
        (void) v;
        return hn::LoadDup128 (D(), rows + 4 * sample);
#endif
    }

    /** Vector v's input: for a vector of eight lanes the left input in lanes 0 … 3 and the
        right in 4 … 7, else the input of the channel whose stages vector v holds. */
    static V channelInputs (float left, float right, int v)
    {
        const D d;
#if HWY_TARGET != HWY_SCALAR
        if constexpr (lanes == 8)
        {
            const hn::Half<D> half;
            return hn::Combine (d, hn::Set (half, right), hn::Set (half, left));
        }
#endif
        return hn::Set (d, v * lanes < 4 ? left : right);
    }

    /** The output weights times the states before the update, summed over each channel's
        stages: in every lane of the channel's block of four, or in the first stage's vector. */
    V weightedStates (const LadderCoefficients& c, int sample, int v, const V (&stage)[4][vectors]) const
    {
#if HWY_TARGET == HWY_SCALAR
        const D d;
        const float* w = c.outputWeights + 4 * sample;
        return hn::MulAdd (hn::Set (d, w[3]), stage[3][v], hn::MulAdd (hn::Set (d, w[2]), stage[2][v],
                           hn::MulAdd (hn::Set (d, w[1]), stage[1][v], hn::Set (d, w[0]) * stage[0][v])));
#else
        (void) stage;
        const V products = row (c.outputWeights, sample, v) * states[v];
        const V pairs = products + hn::Shuffle1032 (products);
        return pairs + hn::Shuffle2301 (pairs);
#endif
    }

    /** The weighted outputs of vector v into lanes 2 (left) and 3 (right) of downInput. */
    static void storeChannelMix (V mix, int v, double* downInput)
    {
#if HWY_TARGET != HWY_SCALAR
        if constexpr (lanes == 8)
        {
            downInput[2] = (double) hn::GetLane (mix);
            downInput[3] = (double) hn::GetLane (hn::UpperHalf (hn::Half<D>(), mix));
            return;
        }
#endif
        downInput[v * lanes < 4 ? 2 : 3] = (double) hn::GetLane (mix);
    }

    V states[vectors];
    V bias, offset;
};

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
