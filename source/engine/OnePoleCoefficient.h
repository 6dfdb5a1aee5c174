#pragma once

#include <algorithm>
#include <cmath>

namespace vobrak::engine
{

inline constexpr double pi = 3.14159265358979323846;
inline constexpr float twoPi = 6.28318530717958647692f;

/** The coefficient c of the one-pole low-pass y += (x − y) c whose pole matches that of an
    analogue one-pole at cutoffHz: 1 − e^(−2π f / rate), kept within 0 … 1 for any rate. */
inline float onePoleCoefficient (float cutoffHz, float rate) noexcept
{
    return std::clamp (1.0f - std::exp (-twoPi * cutoffHz / rate), 0.0f, 1.0f);
}

} // namespace vobrak::engine
