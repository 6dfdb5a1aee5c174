/*
 * Produces a random sample-and-hold wave smoothed by a low-pass biquad. The phasor draws a new
 * held value at each wrap, and process runs those values through a filter whose cutoff and Q glide
 * per sample. With sync on, the phasor takes the host's rate and, on the first slice while
 * playing, the host's phase; the envelope's extra rate is then ignored. The filter's states z1 and
 * z2 persist across slices and only prepare clears them.
 */
#include "RandomModulator.h"

#include <cmath>

namespace vobrak::engine::reference
{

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

void RandomModulator::setTargets (float rateHz, float cutoffHz, float q) noexcept
{
    phasor.setRateTarget (rateHz);
    cutoffSmoother.setTarget (cutoffHz);
    qSmoother.setTarget (q);
}

void RandomModulator::process (int n, const SyncState& sync, float speedKnob, const float* envToRate,
                               const float* depth, float* out, float* meterCopy) noexcept
{
    constexpr double pi = 3.14159265358979323846;

    if (sync.enabled)
    {
        phasor.setRateTarget (sync.syncedRate);

        if (sync.firstSlice && sync.playing)
            phasor.setPhase (sync.hostPhase);

        // A synchronised modulator keeps the host's grid: the envelope must not push it off.
        phasor.process (n);
    }
    else
    {
        phasor.process (n, envToRate);
    }

    const bool steadyLevel = speedKnob < 0.01f;
    const float* held = phasor.getHeldValues();

    cutoffSmoother.process (n);
    qSmoother.process (n);
    const float* cutoff = cutoffSmoother.getValues();
    const float* q = qSmoother.getValues();

    for (int i = 0; i < n; ++i)
    {
        // Both glide, so the coefficients follow them sample by sample.
        const double k = std::tan (pi * (double) cutoff[i] * filterPeriod);
        // k is the bilinear pre-warp tan(π·fc·T); e.g. 100 Hz at 44100 Hz gives k ≈ 0.00712.
        const double kOverQ = k / (double) q[i];
        const double kk = k * k;
        const double norm = 1.0 / (1.0 + kOverQ + kk);
        const double b0 = kk * norm;
        const double b1 = 2.0 * b0;
        const double b2 = b0;
        const double a1 = 2.0 * (kk - 1.0) * norm;
        const double a2 = (1.0 - kOverQ + kk) * norm;

        // A speed knob below 0.01 feeds a constant 1 instead of the held values, so the output
        // settles to a steady level.
        const double x = steadyLevel ? 1.0 : (double) held[i];
        const double y = b0 * x + z1;
        // Transposed direct form II: z1 and z2 carry the filter state from one sample to the next.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;

        const float level = (float) y;
        meterCopy[i] = level;
        out[i] = level * depth[i];
    }
}

} // namespace vobrak::engine::reference
