#include "EnvelopeFollower.h"

#include <cmath>
#include <cstring>

namespace vobrak::engine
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

    // The channels are summed before rectifying, so content in opposite phase cancels
    // instead of counting twice.
    //
    // The frame gives both rates the same target, so they are normally equal sample for
    // sample; then the choice between them drops out of the recurrence. Equal bits suffice
    // (and are quick to compare): the choice then cannot change a value.
    if (std::memcmp (attack, release, sizeof (float) * (size_t) n) == 0)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = std::abs (left[i] + right[i]) * sensitivity[i];
            state += (x - state) * attack[i] * samplePeriod;
            envelope[i] = state;
            meterCopy[i] = state;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = std::abs (left[i] + right[i]) * sensitivity[i];
            const float rate = x >= state ? attack[i] : release[i];
            state += (x - state) * rate * samplePeriod;
            envelope[i] = state;
            meterCopy[i] = state;
        }
    }

    envelopeState = state;
}

} // namespace vobrak::engine
