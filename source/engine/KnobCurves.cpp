/*
 * Reads knob curves by interpolation, and maps a division index to cycles per beat and bounce to
 * the smoothing filter's Q.
 */
#include "KnobCurves.h"

#include <algorithm>
#include <cmath>

namespace vobrak::engine
{

float lookup (const KnobCurve& curve, float position) noexcept
{
    const float p = position * 100.0f;
    const int i = std::clamp ((int) std::floor (p), 0, 100);
    // At position 1 (p = 100), j stays 100, so the read never passes the last entry, and f is 0.
    const int j = i == 100 ? 100 : i + 1;
    const float f = p - (float) i;
    return (1.0f - f) * curve[(size_t) i] + f * curve[(size_t) j];
}

float cyclesPerBeat (float rawDivision) noexcept
{
    const int index = std::clamp ((int) rawDivision, 0, (int) curves::cyclesPerBeatTable.size() - 1);
    return curves::cyclesPerBeatTable[(size_t) index];
}

float bounceQ (bool bounceOn) noexcept
{
    return bounceOn ? 2.0f : 0.707f;
}

} // namespace vobrak::engine
