#include "ModulationRouting.h"

#include <algorithm>

namespace vobrak::engine::reference
{

void routeEnvelope (const float* envelope, const float* envToRate, const float* envToDepth,
                    const float* rndAmount, int n, float* rateOut, float* depthOut) noexcept
{
    constexpr float maxExtraRate = 30.0f;

    for (int i = 0; i < n; ++i)
    {
        rateOut[i] = std::clamp (envelope[i] * envToRate[i], 0.0f, 1.0f) * maxExtraRate;
        depthOut[i] = std::clamp (rndAmount[i] + envelope[i] * envToDepth[i], 0.0f, 1.0f);
    }
}

void computeDelayTimes (const float* lfoLeft, const float* lfoRight, const float* random, const float* lag,
                        int n, float* delayLeft, float* delayRight) noexcept
{
    constexpr float halfSwing = 0.024f;   // seconds
    constexpr float shortest = 0.001f;    // keeps the read point well clear of the write point

    for (int i = 0; i < n; ++i)
    {
        // Both inputs of a sample are read before either output is written, which is
        // what lets the frame compute the delay times in place over the LFO waves.
        const float l = lfoLeft[i];
        const float r = lfoRight[i];
        const float mLeft = std::clamp (l + random[i], -1.0f, 1.0f);
        const float mRight = std::clamp (r + random[i], -1.0f, 1.0f);

        delayLeft[i] = (lag[i] * mLeft + lag[i]) * halfSwing + shortest;
        delayRight[i] = (lag[i] * mRight + lag[i]) * halfSwing + shortest;
    }
}

} // namespace vobrak::engine::reference
