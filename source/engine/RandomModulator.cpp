#include "RandomModulator.h"

#include "OnePoleCoefficient.h"

#include <cmath>

namespace vobrak::engine
{

namespace
{
    struct BiquadCoefficients
    {
        double b0, b1, b2, a1, a2;
    };

    /** The smoothing filter's coefficients: the bilinear resonant low-pass at cutoffHz. */
    BiquadCoefficients lowpass (float cutoffHz, float q, double period) noexcept
    {
        const double k = std::tan (pi * (double) cutoffHz * period);
        const double kOverQ = k / (double) q;
        const double kk = k * k;
        const double norm = 1.0 / (1.0 + kOverQ + kk);
        const double b0 = kk * norm;
        return { b0, 2.0 * b0, b0, 2.0 * (kk - 1.0) * norm, (1.0 - kOverQ + kk) * norm };
    }

    /** Where the filter's samples come from (the held levels, or a steady +1) and where its
        output goes: the meter's copy as it is, the output times the depth. */
    struct FilterSlice
    {
        const float* held;
        bool steadyLevel;
        const float* depth;
        float* out;
        float* meterCopy;

        double input (int i) const noexcept { return steadyLevel ? 1.0 : (double) held[i]; }

        void emit (int i, double y) const noexcept
        {
            const float level = (float) y;
            meterCopy[i] = level;
            out[i] = level * depth[i];
        }
    };

    /** The transposed direct form, one sample at a time. */
    void filterStep (const FilterSlice& slice, int i, const BiquadCoefficients& c, double& z1, double& z2) noexcept
    {
        const double x = slice.input (i);
        const double y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        slice.emit (i, y);
    }

    /** While the cutoff or the Q glides: new coefficients for every sample. */
    void filterGliding (const FilterSlice& slice, int n, const float* cutoff, const float* q, double period,
                        double& z1, double& z2) noexcept
    {
        for (int i = 0; i < n; ++i)
            filterStep (slice, i, lowpass (cutoff[i], q[i], period), z1, z2);
    }

    /** With constant coefficients, two samples per step: the transposed direct form unrolled
        over two samples leaves only one multiplication and two additions per two samples in
        the chain from state to state; the rest hangs off it. It rounds differently from the
        one-by-one form, far below the single precision the output ends in. */
    void filterSteady (const FilterSlice& slice, int n, const BiquadCoefficients& c, double& z1, double& z2) noexcept
    {
        const double e1 = c.b1 - c.a1 * c.b0;   // z1 gains e1 x per step besides -a1 z1 + z2
        const double e2 = c.b2 - c.a2 * c.b0;   // z2 gains e2 x per step besides -a2 z1
        const double p11 = c.a1 * c.a1 - c.a2, p12 = -c.a1;
        const double p21 = c.a1 * c.a2, p22 = -c.a2;
        const double x0To1 = e2 - c.a1 * e1, x0To2 = -c.a2 * e1;

        int i = 0;
        for (; i + 2 <= n; i += 2)
        {
            const double x0 = slice.input (i), x1 = slice.input (i + 1);
            slice.emit (i, c.b0 * x0 + z1);
            slice.emit (i + 1, (z2 - c.a1 * z1 + e1 * x0) + c.b0 * x1);
            const double nextZ1 = (p11 * z1 + p12 * z2) + (x0To1 * x0 + e1 * x1);
            const double nextZ2 = (p21 * z1 + p22 * z2) + (x0To2 * x0 + e2 * x1);
            z1 = nextZ1;
            z2 = nextZ2;
        }
        for (; i < n; ++i)
            filterStep (slice, i, c, z1, z2);
    }
} // namespace

RandomModulator::RandomModulator() noexcept
    : cutoffSmoother (1.0f, 100.0f, true),
      qSmoother (5.0f, 0.707f, true)
{
}

void RandomModulator::prepare (float engineRate) noexcept
{
    phasor.prepare (engineRate);
    cutoffSmoother.prepare (engineRate);
    qSmoother.prepare (engineRate);
    filterPeriod = 1.0 / (double) engineRate;
    z1 = 0.0;
    z2 = 0.0;
}

void RandomModulator::recoverFromNonFiniteState() noexcept
{
    if (! std::isfinite (phasor.getPhase()))
        phasor.setPhase (0.0f);
    if (! (std::isfinite (z1) && std::isfinite (z2)))
        z1 = z2 = 0.0;
}

void RandomModulator::setTargets (float rateHz, float cutoffHz, float q) noexcept
{
    phasor.setRateTarget (rateHz);
    cutoffSmoother.setTarget (cutoffHz);
    qSmoother.setTarget (q);
}

void RandomModulator::process (int n, const SyncState& sync, float speedKnob, const float* envToRate,
                               const float* depth, float* out, float* meterCopy) noexcept
{
    // A synchronised modulator keeps the host's grid: the envelope must not push it off.
    phasor.follow (sync);
    phasor.process (n, sync.enabled ? nullptr : envToRate);

    cutoffSmoother.process (n);
    qSmoother.process (n);
    const float* cutoff = cutoffSmoother.getValues();
    const float* q = qSmoother.getValues();

    const FilterSlice slice { phasor.getHeldValues(), speedKnob < 0.01f, depth, out, meterCopy };
    double state1 = z1, state2 = z2;

    // A glide moves one way only, so equal ends mean a constant slice (settled, or a glide
    // that has stalled short of its target): the coefficients are then the same for every
    // sample and tan runs once. Otherwise both glide and the coefficients follow them.
    if (cutoff[0] == cutoff[n - 1] && q[0] == q[n - 1])
        filterSteady (slice, n, lowpass (cutoff[0], q[0], filterPeriod), state1, state2);
    else
        filterGliding (slice, n, cutoff, q, filterPeriod, state1, state2);

    z1 = state1;
    z2 = state2;
}

} // namespace vobrak::engine
