#include "ModulationRouting.h"

#include "Simd.h"

#include <algorithm>

namespace vobrak::engine
{

void routeEnvelope (const float* envelope, const float* envToRate, const float* envToDepth,
                    const float* rndAmount, int n, float* rateOut, float* depthOut) noexcept
{
    constexpr float maxExtraRate = 30.0f;

    // clamp as std::clamp does it, NaN included: max (lo, v) and min (hi, v) return v when
    // v is NaN, like the SSE instructions with v second.
    const auto clamp = [] (simd::Float4 v, simd::Float4 lo, simd::Float4 hi) noexcept
    {
        return simd::min (hi, simd::max (lo, v));
    };
    const simd::Float4 zero = simd::zero4(), one = simd::broadcast (1.0f);

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        using namespace simd;
        const Float4 e = load (envelope + i);
        store (rateOut + i, clamp (e * load (envToRate + i), zero, one) * broadcast (maxExtraRate));
        store (depthOut + i, clamp (load (rndAmount + i) + e * load (envToDepth + i), zero, one));
    }

    for (; i < n; ++i)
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

    const simd::Float4 minusOne = simd::broadcast (-1.0f), one = simd::broadcast (1.0f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        // The same operations as below, four samples at a time (clamp with NaN kept).
        using namespace simd;
        const Float4 l = load (lfoLeft + i);
        const Float4 r = load (lfoRight + i);
        const Float4 rnd = load (random + i);
        const Float4 mLeft = min (one, max (minusOne, l + rnd));
        const Float4 mRight = min (one, max (minusOne, r + rnd));
        const Float4 amount = load (lag + i);
        store (delayLeft + i, (amount * mLeft + amount) * broadcast (halfSwing) + broadcast (shortest));
        store (delayRight + i, (amount * mRight + amount) * broadcast (halfSwing) + broadcast (shortest));
    }

    for (; i < n; ++i)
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

} // namespace vobrak::engine
