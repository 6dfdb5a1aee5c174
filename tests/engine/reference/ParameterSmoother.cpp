#include "ParameterSmoother.h"

#include <algorithm>
#include <cmath>

namespace vobrak::engine::reference
{

ParameterSmoother::ParameterSmoother (float cutoffHz, float initialTarget, bool startActive) noexcept
    : cutoff (cutoffHz), target (initialTarget), active (startActive)
{
}

void ParameterSmoother::prepare (float rate) noexcept
{
    constexpr float twoPi = 6.28318530717958647692f;
    sampleRate = rate;
    coefficient = std::clamp (1.0f - std::exp (-twoPi * cutoff / rate), 0.0f, 1.0f);
    current = target;
    values.fill (target);
}

void ParameterSmoother::setTarget (float value) noexcept
{
    // Compared against the held target, not against where the glide is now: a knob
    // wobbling by less than the threshold must not restart a glide that is arriving.
    if (std::abs (value - target) > snapThreshold)
    {
        target = value;
        active = true;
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

    for (int k = 0; k < n; ++k)
    {
        current += (target - current) * coefficient;
        values[(std::size_t) k] = current;
    }
}

} // namespace vobrak::engine::reference
