#pragma once

#include "ParameterSmoother.h"

#include <cmath>
#include <cstring>

namespace vobrak::engine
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

    /** The follower's recurrence a sample at a time (see runSteps), for one slice of n samples:
        made, it advances the smoothers by n; each call fills envelope[i] and meterCopy[i]. */
    class Steps
    {
    public:
        // Inline, like the rest: the loop keeps the state in a register only while no call
        // outside it has seen the object.
        Steps (EnvelopeFollower& f, const float* l, const float* r, int n, float* e, float* m) noexcept
            : follower (f),
              left (l),
              right (r),
              attack (advanced (f.attackSmoother, n)),
              release (advanced (f.releaseSmoother, n)),
              sensitivity (advanced (f.sensitivitySmoother, n)),
              envelope (e),
              meterCopy (m),
              samplePeriod (f.samplePeriod),
              // The frame gives both rates the same target, so they are normally equal sample
              // for sample; then the choice between them drops out of the recurrence. Equal
              // bits suffice (and are quick to compare): the choice then cannot change a value.
              equalRates (std::memcmp (attack, release, sizeof (float) * (size_t) n) == 0),
              state (f.envelopeState)
        {
        }

        ~Steps() { follower.envelopeState = state; }
        Steps (const Steps&) = delete;
        Steps& operator= (const Steps&) = delete;

        void operator() (int i) noexcept
        {
            // The channels are summed before rectifying, so content in opposite phase cancels
            // instead of counting twice.
            const float x = std::abs (left[i] + right[i]) * sensitivity[i];
            const float rate = equalRates || x >= state ? attack[i] : release[i];
            state += (x - state) * rate * samplePeriod;
            envelope[i] = state;
            meterCopy[i] = state;
        }

    private:
        static const float* advanced (ParameterSmoother& smoother, int n) noexcept
        {
            smoother.process (n);
            return smoother.getValues();
        }

        EnvelopeFollower& follower;
        const float* const left;
        const float* const right;
        const float* const attack;
        const float* const release;
        const float* const sensitivity;
        float* const envelope;
        float* const meterCopy;
        const float samplePeriod;
        const bool equalRates;
        float state;
    };

    float getEnvelope() const noexcept { return envelopeState; }

    void reset() noexcept { envelopeState = 0.0f; }

private:
    float samplePeriod = 1.0f / 44100.0f;
    ParameterSmoother attackSmoother { 5.0f, 0.0f };
    ParameterSmoother releaseSmoother { 5.0f, 0.0f };
    ParameterSmoother sensitivitySmoother { 5.0f, 0.0f };
    float envelopeState = 0.0f;
};

} // namespace vobrak::engine
