#pragma once

#include "ParameterSmoother.h"

namespace vobrak::engine::reference
{

/** Follows the level of the summed, rectified input with a one-pole that rises at
    the attack rate and falls at the release rate. */
class EnvelopeFollower
{
public:
    /** Clears the envelope as well. */
    void prepare (float engineRate) noexcept;

    /** rate: the attack and release rate in 1/s (both share it);
        sensitivity: the gain applied to the input before following. */
    void setTargets (float rate, float sensitivity) noexcept;

    /** Fills n envelope values and the meter's copy of them. */
    void process (const float* left, const float* right, int n, float* envelope, float* meterCopy) noexcept;

    float getEnvelope() const noexcept { return envelopeState; }

    void reset() noexcept { envelopeState = 0.0f; }

private:
    float samplePeriod = 1.0f / 44100.0f;
    ParameterSmoother attackSmoother { 5.0f, 0.0f };
    ParameterSmoother releaseSmoother { 5.0f, 0.0f };
    ParameterSmoother sensitivitySmoother { 5.0f, 0.0f };
    float envelopeState = 0.0f;
};

} // namespace vobrak::engine::reference
