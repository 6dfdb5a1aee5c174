/*
 * Generates a stereo LFO from two phasors that share one rate. The right channel reads its wave at
 * a phase offset by a gliding width. Both waves pass through a tanh shaper driven by the
 * per-sample shape, are scaled by depth, and are smoothed by a fixed 20 Hz one-pole whose states
 * persist across slices. Sync gives both phasors the host's rate and, on the first playing slice,
 * the host's phase.
 */
#include "StereoLfo.h"

#include <algorithm>
#include <cmath>

namespace vobrak::engine::reference
{

namespace
{
    /** The shaped wave at a phase: +1 at phase 0, −1 at phase 0.5. */
    inline float shapedWave (float phase, float drive) noexcept
    {
        // The fmod wraps a phase pushed past 1 by the width; e.g. phase 0.25 gives 2·|0.5 − 1| − 1
        // = 0.
        const float triangle = 2.0f * std::abs (2.0f * std::fmod (phase, 1.0f) - 1.0f) - 1.0f;

        // tanh(d·t) / tanh(d) tends to t as the drive goes to 0; taking the limit here
        // keeps a drive of exactly 0 (a smoother never given a target) from giving 0/0.
        if (drive < 1.0e-6f)
            return triangle;

        return std::tanh (drive * triangle) / std::tanh (drive);
    }
}

void StereoLfo::prepare (float engineRate) noexcept
{
    constexpr float twoPi = 6.28318530717958647692f;

    for (auto& phasor : phasors)
        phasor.prepare (engineRate);

    widthSmoother.prepare (engineRate);
    // At 44100 Hz this is 1 − e^(−2π·20/44100) ≈ 0.00285.
    outputCoefficient = std::clamp (1.0f - std::exp (-twoPi * 20.0f / engineRate), 0.0f, 1.0f);
}

void StereoLfo::setTargets (float rateHz, float width) noexcept
{
    for (auto& phasor : phasors)
        phasor.setRateTarget (rateHz);

    widthSmoother.setTarget (width);
}

void StereoLfo::process (int n, const SyncState& sync, const float* shape, const float* depth,
                         float* left, float* right, float* meterCopy) noexcept
{
    if (sync.enabled)
    {
        for (auto& phasor : phasors)
        {
            phasor.setRateTarget (sync.syncedRate);

            if (sync.firstSlice && sync.playing)
                phasor.setPhase (sync.hostPhase);
        }
    }

    widthSmoother.process (n);
    phasors[0].process (n);
    phasors[1].process (n);

    const float* leftPhases = phasors[0].getPhases();
    const float* rightPhases = phasors[1].getPhases();
    const float* width = widthSmoother.getValues();

    float leftState = outputStates[0];
    float rightState = outputStates[1];

    for (int i = 0; i < n; ++i)
    {
        const float leftWave = shapedWave (leftPhases[i], shape[i]);
        const float rightWave = shapedWave (rightPhases[i] + width[i], shape[i]);

        // The meter sees the left wave before depth and smoothing are applied.
        meterCopy[i] = leftWave;

        leftState += (leftWave * depth[i] - leftState) * outputCoefficient;
        rightState += (rightWave * depth[i] - rightState) * outputCoefficient;
        left[i] = leftState;
        right[i] = rightState;
    }

    outputStates[0] = leftState;
    outputStates[1] = rightState;
}

} // namespace vobrak::engine::reference
