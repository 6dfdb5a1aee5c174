#include "ParameterSmoother.h"

#include "OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>

namespace vobrak::engine
{

ParameterSmoother::ParameterSmoother (float cutoffHz, float initialTarget, bool startActive) noexcept
    : cutoff (cutoffHz), target (initialTarget), active (startActive)
{
}

void ParameterSmoother::prepare (float rate) noexcept
{
    sampleRate = rate;
    coefficient = onePoleCoefficient (cutoff, rate);
    current = target;
    values.fill (target);
    constantValues = 0;
}

void ParameterSmoother::setTarget (float value) noexcept
{
    // Compared against the held target, not against where the glide is now: a knob
    // wobbling by less than the threshold must not restart a glide that is arriving.
    if (std::abs (value - target) > snapThreshold)
    {
        target = value;
        active = true;
        constantValues = 0;
    }
}

void ParameterSmoother::process (int n) noexcept
{
    if (! active)
        return;

    if (std::abs (target - current) < snapThreshold)
    {
        active = false;
        current = target;
        values.fill (target);
        return;
    }

    if (current + (target - current) * coefficient == current)
    {
        // Stalled: every step below would store current again.
        if (constantValues < n)
        {
            std::fill (values.begin() + constantValues, values.begin() + n, current);
            constantValues = n;
        }
        return;
    }

    constantValues = 0;
    for (int k = 0; k < n; ++k)
    {
        current += (target - current) * coefficient;
        values[(std::size_t) k] = current;
    }
}

} // namespace vobrak::engine
