// The delay line's loop is compiled once for every kernel target (this file includes itself
// through Highway's foreach_target); Highway's dispatch runs the best (see KernelTargets).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "LagDelay.cpp"
#include <hwy/foreach_target.h>   // IWYU pragma: keep
#include <hwy/highway.h>

#include "LagDelay.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** Samples first … end − 1 of one channel, as many at a time as d has lanes: the writes of a
    group first, then its reads. That reorders nothing as long as every read stays clear of the
    later writes of its group, which holds from ceil(D) = 4 up; the shortest delay the
    modulation asks for is over 40 samples. Stops early, returning where, at a group that
    comes closer (a NaN delay reads at 0), which the caller then takes a sample at a time.
    A lane wide, this is the plain loop: write, then read ceil(D) behind the next write
    position, in the same operations, so every width gives the same bits. */
template <class D>
HWY_INLINE int processGroups (D d, LagDelay::Ring& ring, int& w, float* samples, const float* delaySeconds,
                              const float* direct, const float* wet, float rate, int first, int end) noexcept
{
    using V = hn::Vec<D>;
    const hn::RebindToSigned<D> di;
    const int lanes = (int) hn::Lanes (d);
    constexpr int ringLength = LagDelay::ringLength;

    // Far beyond the longest delay the modulation can ask for (49 ms), yet inside the ring.
    const V maxDelaySamples = hn::Set (d, (float) (ringLength - 4));
    const V zero = hn::Zero (d);
    const V one = hn::Set (d, 1.0f);
    const V half = hn::Set (d, 0.5f);
    const V two = hn::Set (d, 2.0f);
    const V three = hn::Set (d, 3.0f);
    const auto wrapped = [&] (auto a) noexcept { return hn::IfThenElse (hn::Lt (a, hn::Zero (di)), a + hn::Set (di, ringLength), a); };

    int i = first;
    for (; i + lanes <= end; i += lanes)
    {
        // Clamped by comparisons, which turn a NaN into 0 (a legal index) on every target.
        const V raw = hn::LoadU (d, delaySeconds + i) * hn::Set (d, rate);
        const V positive = hn::IfThenElse (hn::Gt (raw, zero), raw, zero);
        const V delay = hn::IfThenElse (hn::Lt (positive, maxDelaySamples), positive, maxDelaySamples);

        // ceil for 0 <= delay < 2^31: truncate, then step up where that fell short.
        const V truncated = hn::ConvertTo (d, hn::ConvertTo (di, delay));
        const V delayCeil = truncated + hn::IfThenElseZero (hn::Lt (truncated, delay), one);

        if (lanes > 1 && ! hn::AllFalse (d, hn::Lt (delayCeil, hn::Set (d, 4.0f))))
            return i;

        // The write position after each write of the group, and each read base ceil(D) behind it.
        const auto positions = wrapped (hn::Iota (di, 1) + hn::Set (di, w - ringLength));
        const auto reads = wrapped (positions - hn::ConvertTo (di, delayCeil));

        const V x = hn::LoadU (d, samples + i);
        if (w >= LagDelay::guardLength && w + lanes <= ringLength)
        {
            hn::StoreU (x, d, ring.data() + w);   // clear of the guard and of the end
            w = w + lanes == ringLength ? 0 : w + lanes;
        }
        else
        {
            for (int k = 0; k < lanes; ++k)
            {
                LagDelay::write (ring, w, samples[i + k]);
                w = w + 1 == ringLength ? 0 : w + 1;
            }
        }

        // The guard copy after the ring makes the four neighbours of any base consecutive.
        const V p0 = hn::GatherIndex (d, ring.data(), reads);
        const V p1 = hn::GatherIndex (d, ring.data() + 1, reads);
        const V p2 = hn::GatherIndex (d, ring.data() + 2, reads);
        const V p3 = hn::GatherIndex (d, ring.data() + 3, reads);

        // The base sits ceil(D) behind the next write position, so the interpolated point
        // ends up D − 2 samples behind the sample just written.
        const V t = delayCeil - delay;
        const V t2 = t * t;
        const V t3 = t2 * t;
        const V m1 = (p2 - p0) * half;
        const V m2 = (p3 - p1) * half;
        const V delayed = (two * t3 - three * t2 + one) * p1
                        + (t3 - two * t2 + t) * m1
                        + (three * t2 - two * t3) * p2
                        + (t3 - t2) * m2;

        hn::StoreU (x * hn::LoadU (d, direct + i) + delayed * hn::LoadU (d, wet + i), d, samples + i);
    }
    return i;
}

/** One channel's n samples: the widest groups, and one sample at a time where they stop.
    (Not noexcept only because Highway's dispatch table cannot hold such functions.) */
void processLagChannel (LagDelay::Ring& ring, int& w, float* samples, const float* delaySeconds,
                        const float* direct, const float* wet, float rate, int n)
{
    const hn::ScalableTag<float> wide;
    const hn::CappedTag<float, 1> single;
    const int lanes = (int) hn::Lanes (wide);

    for (int i = 0; i < n;)
    {
        i = processGroups (wide, ring, w, samples, delaySeconds, direct, wet, rate, i, n);
        i = processGroups (single, ring, w, samples, delaySeconds, direct, wet, rate, i, std::min (n, i + lanes));
    }
}

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "KernelTargets.h"

namespace vobrak::engine
{

HWY_EXPORT (processLagChannel);

void LagDelay::prepare (float engineRate) noexcept
{
    kernels::chooseTargets();

    rate = engineRate;
    directGainSmoother.prepare (engineRate);
    wetGainSmoother.prepare (engineRate);
}

void LagDelay::clear() noexcept
{
    for (auto& ring : rings)
        ring.fill (0.0f);
}

void LagDelay::setTargets (float directGain, float wetGain) noexcept
{
    directGainSmoother.setTarget (directGain);
    wetGainSmoother.setTarget (wetGain);
}

void LagDelay::process (float* const* signal, const float* const* delaySeconds, int n) noexcept
{
    directGainSmoother.process (n);
    wetGainSmoother.process (n);

    for (size_t c = 0; c < rings.size(); ++c)
        HWY_DYNAMIC_DISPATCH (processLagChannel) (rings[c], writeIndices[c], signal[c], delaySeconds[c],
                                                  directGainSmoother.getValues(), wetGainSmoother.getValues(), rate, n);
}

} // namespace vobrak::engine

#endif
