/*
 * Sets up the follower's smoothers and sample period, and runs one slice through a Steps object
 * that advances the smoothers and writes the envelope state back when destroyed.
 */
#include "EnvelopeFollower.h"

#include "SampleSteps.h"

#include <cmath>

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
    // Attack and release get the same target, so Steps normally finds equal rates and skips
    // choosing between them.
    attackSmoother.setTarget (rate);
    releaseSmoother.setTarget (rate);
    sensitivitySmoother.setTarget (sensitivity);
}

void EnvelopeFollower::process (const float* left, const float* right, int n, float* envelope, float* meterCopy) noexcept
{
    // The envelope state is stored back only when steps goes out of scope after runSteps.
    Steps steps (*this, left, right, n, envelope, meterCopy);
    runSteps (n, steps);
}

} // namespace vobrak::engine
