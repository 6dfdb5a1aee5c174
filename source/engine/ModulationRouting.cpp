// The routing loops are compiled once for every kernel target (this file includes itself
// through Highway's foreach_target); Highway's dispatch runs the best (see KernelTargets).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ModulationRouting.cpp"
#include <hwy/foreach_target.h>   // IWYU pragma: keep
#include <hwy/highway.h>

#include "SampleLoops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** std::clamp (v, lo, hi) lane by lane, by the same comparisons: a NaN passes through on
    every target, where the minimum and maximum instructions of the targets disagree on it. */
template <class D>
HWY_INLINE hn::Vec<D> Clamp (D d, hn::Vec<D> v, float lo, float hi)
{
    const auto low = hn::Set (d, lo);
    const auto high = hn::Set (d, hi);
    return hn::IfThenElse (hn::Lt (v, low), low, hn::IfThenElse (hn::Lt (high, v), high, v));
}

void RouteEnvelope (const float* envelope, const float* envToRate, const float* envToDepth, const float* rndAmount,
                    int n, float* rateOut, float* depthOut)
{
    constexpr float maxExtraRate = 30.0f;
    ForEachSample (hn::ScalableTag<float>(), n, [&] (auto d, int i) KORVANE_LOOP_BODY
    {
        const auto e = hn::LoadU (d, envelope + i);
        hn::StoreU (Clamp (d, e * hn::LoadU (d, envToRate + i), 0.0f, 1.0f) * hn::Set (d, maxExtraRate), d, rateOut + i);
        hn::StoreU (Clamp (d, hn::LoadU (d, rndAmount + i) + e * hn::LoadU (d, envToDepth + i), 0.0f, 1.0f), d, depthOut + i);
    });
}

void ComputeDelayTimes (const float* lfoLeft, const float* lfoRight, const float* random, const float* lag,
                        int n, float* delayLeft, float* delayRight)
{
    ForEachSample (hn::ScalableTag<float>(), n, [&] (auto d, int i) KORVANE_LOOP_BODY
    {
        const auto halfSwing = hn::Set (d, 0.024f);   // seconds
        const auto shortest = hn::Set (d, 0.001f);    // keeps the read point well clear of the write point

        // All inputs of a group are read before its outputs are written, which is what lets
        // the frame compute the delay times in place over the LFO waves.
        const auto rnd = hn::LoadU (d, random + i);
        const auto mLeft = Clamp (d, hn::LoadU (d, lfoLeft + i) + rnd, -1.0f, 1.0f);
        const auto mRight = Clamp (d, hn::LoadU (d, lfoRight + i) + rnd, -1.0f, 1.0f);
        const auto amount = hn::LoadU (d, lag + i);
        hn::StoreU ((amount * mLeft + amount) * halfSwing + shortest, d, delayLeft + i);
        hn::StoreU ((amount * mRight + amount) * halfSwing + shortest, d, delayRight + i);
    });
}

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "ModulationRouting.h"

namespace vobrak::engine
{

HWY_EXPORT (RouteEnvelope);
HWY_EXPORT (ComputeDelayTimes);

void routeEnvelope (const float* envelope, const float* envToRate, const float* envToDepth,
                    const float* rndAmount, int n, float* rateOut, float* depthOut) noexcept
{
    HWY_DYNAMIC_DISPATCH (RouteEnvelope) (envelope, envToRate, envToDepth, rndAmount, n, rateOut, depthOut);
}

void computeDelayTimes (const float* lfoLeft, const float* lfoRight, const float* random, const float* lag,
                        int n, float* delayLeft, float* delayRight) noexcept
{
    HWY_DYNAMIC_DISPATCH (ComputeDelayTimes) (lfoLeft, lfoRight, random, lag, n, delayLeft, delayRight);
}

} // namespace vobrak::engine

#endif
