/*
 * Follows the level of a stereo pair sample by sample. setTargets gives the attack and release
 * smoothers one shared rate. process advances all three smoothers for the slice, then runs a
 * one-pole that picks the attack or release rate for each sample. The envelope carries across
 * slices in envelopeState, which prepare clears.
 */
#include "EnvelopeFollower.h"

#include <cmath>

namespace vobrak::engine::reference
{

void EnvelopeFollower::prepare (float engineRate) noexcept
{
    samplePeriod = 1.0f / engineRate;
    attackSmoother.prepare (engineRate);
    releaseSmoother.prepare (engineRate);
    sensitivitySmoother.prepare (engineRate);
    envelopeState = 0.0f;
}

void EnvelopeFollower::setTargets (float rate, float sensitivity) noexcept
{
    attackSmoother.setTarget (rate);
    releaseSmoother.setTarget (rate);
    sensitivitySmoother.setTarget (sensitivity);
}

void EnvelopeFollower::process (const float* left, const float* right, int n,
                                float* envelope, float* meterCopy) noexcept
{
    attackSmoother.process (n);
    releaseSmoother.process (n);
    sensitivitySmoother.process (n);

    const float* attack = attackSmoother.getValues();
    const float* release = releaseSmoother.getValues();
    const float* sensitivity = sensitivitySmoother.getValues();

    float state = envelopeState;

    for (int i = 0; i < n; ++i)
    {
        // The channels are summed before rectifying, so content in opposite phase
        // cancels instead of counting twice.
        const float x = std::abs (left[i] + right[i]) * sensitivity[i];
        const float rate = x >= state ? attack[i] : release[i];
        // Each sample closes rate × period of the gap; e.g. a rate of 10 at 44100 Hz moves
        // 10/44100 ≈ 0.00023 of it per sample.
        state += (x - state) * rate * samplePeriod;
        envelope[i] = state;
        meterCopy[i] = state;
    }

    envelopeState = state;
}

} // namespace vobrak::engine::reference
