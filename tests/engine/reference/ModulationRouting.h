#pragma once

namespace vobrak::engine::reference
{

/** Splits the envelope between the random modulator's rate and depth, per sample:
    rateOut = clamp(envelope × envToRate, 0, 1) × 30 Hz,
    depthOut = clamp(rndAmount + envelope × envToDepth, 0, 1). */
void routeEnvelope (const float* envelope, const float* envToRate, const float* envToDepth,
                    const float* rndAmount, int n, float* rateOut, float* depthOut) noexcept;

/** Turns the modulation into the lag's delay times in seconds, per channel and sample:
    with m = clamp(lfo + random, −1, 1), delay = (lag × m + lag) × 0.024 + 0.001,
    so 1 ms up to 1 + 48 × lag ms around a centre of 1 + 24 × lag ms.
    delayLeft and delayRight may be the very arrays that hold lfoLeft and lfoRight. */
void computeDelayTimes (const float* lfoLeft, const float* lfoRight, const float* random, const float* lag,
                        int n, float* delayLeft, float* delayRight) noexcept;

} // namespace vobrak::engine::reference
