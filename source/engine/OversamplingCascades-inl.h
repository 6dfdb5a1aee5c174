// The tone filter's up-sampler and down-sampler on one kernel target's vectors. Included once
// for every target (from ToneFilter.cpp, which includes itself through Highway's foreach_target),
// so this guard flips with each target instead of closing after the first.
#include "ToneFilter.h"

#if defined(KORVANE_OVERSAMPLING_CASCADES_INL_H_TARGET) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVANE_OVERSAMPLING_CASCADES_INL_H_TARGET
 #undef KORVANE_OVERSAMPLING_CASCADES_INL_H_TARGET
#else
 #define KORVANE_OVERSAMPLING_CASCADES_INL_H_TARGET
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** The two elliptic cascades around the ladder, of the same design, run together on four lanes
    of doubles (up-sampler left and right, down-sampler left and right): one vector of four, two
    of two or four of one. Their coefficients and states stay in registers from construction
    to store.

    fixedFactor and fixedSections, when not 0, are the oversampling factor and the number of
    sections, so the loops unroll; unitZeros drops the sections' c2 (see EllipticLowpass). */
template <int fixedFactor, int fixedSections, bool unitZeros>
class OversamplingCascades
{
public:
    using DD = hn::CappedTag<double, 4>;
    using VD = hn::Vec<DD>;
    static constexpr int maxFactor = fixedFactor > 0 ? fixedFactor : ToneFilter::maxOversamplingFactor;
    static constexpr int maxSections = fixedSections > 0 ? fixedSections : ToneFilter::maxSections;

    explicit OversamplingCascades (const ToneFilter::Oversampling& o) : factor (o.factor), sections (o.sections)
    {
        const DD dd;
        for (int s = 0; s < numSections(); ++s)
        {
            c1[s] = hn::Set (dd, o.coefficients[(size_t) (4 * s)]);
            c2[s] = hn::Set (dd, o.coefficients[(size_t) (4 * s + 1)]);
            a1[s] = hn::Set (dd, o.coefficients[(size_t) (4 * s + 2)]);
            a2[s] = hn::Set (dd, o.coefficients[(size_t) (4 * s + 3)]);
            for (int g = 0; g < vectors; ++g)
            {
                w1[s][g] = hn::LoadU (dd, o.states.data() + 8 * s + g * lanes);
                w2[s][g] = hn::LoadU (dd, o.states.data() + 8 * s + 4 + g * lanes);
            }
        }
    }

    void store (ToneFilter::Oversampling& o) const
    {
        for (int s = 0; s < numSections(); ++s)
        {
            for (int g = 0; g < vectors; ++g)
            {
                hn::StoreU (w1[s][g], DD(), o.states.data() + 8 * s + g * lanes);
                hn::StoreU (w2[s][g], DD(), o.states.data() + 8 * s + 4 + g * lanes);
            }
        }
    }

    int numSubSamples() const { return fixedFactor > 0 ? fixedFactor : factor; }

    /** Runs both cascades over a step's sub-samples, slot[t] holding the four lanes' inputs of
        sub-sample t, into output. A cascade whose sample lies outside the slice (up or down
        false) keeps its states as they were; mayBePartial false promises that both run. */
    template <bool mayBePartial>
    HWY_INLINE void run (const double (*slot)[4], bool up, bool down, double (*output)[4])
    {
        const DD dd;
        VD x[maxFactor][vectors];
        for (int t = 0; t < numSubSamples(); ++t)
            for (int g = 0; g < vectors; ++g)
                x[t][g] = hn::Load (dd, slot[t] + g * lanes);

        const bool partial = mayBePartial && ! (up && down);
        VD kept1[maxSections][vectors], kept2[maxSections][vectors];
        if (partial)
        {
            for (int s = 0; s < numSections(); ++s)
                for (int g = 0; g < vectors; ++g)
                {
                    kept1[s][g] = w1[s][g];
                    kept2[s][g] = w2[s][g];
                }
        }

        for (int s = 0; s < numSections(); ++s)
        {
            for (int t = 0; t < numSubSamples(); ++t)
            {
                for (int g = 0; g < vectors; ++g)
                {
                    const VD w = hn::NegMulAdd (a1[s], w1[s][g], hn::NegMulAdd (a2[s], w2[s][g], x[t][g]));
                    const VD ends = unitZeros ? w + w2[s][g] : hn::MulAdd (c2[s], w2[s][g], w);
                    x[t][g] = hn::MulAdd (c1[s], w1[s][g], ends);
                    w2[s][g] = w1[s][g];
                    w1[s][g] = w;
                }
            }
        }

        if (partial)
        {
            for (int g = 0; g < vectors; ++g)
            {
                const auto upLanes = hn::Lt (hn::Iota (dd, (double) (g * lanes)), hn::Set (dd, 2.0));
                const auto running = up ? upLanes : hn::Not (upLanes);
                for (int s = 0; s < numSections(); ++s)
                {
                    w1[s][g] = hn::IfThenElse (running, w1[s][g], kept1[s][g]);
                    w2[s][g] = hn::IfThenElse (running, w2[s][g], kept2[s][g]);
                }
            }
        }

        for (int t = 0; t < numSubSamples(); ++t)
            for (int g = 0; g < vectors; ++g)
                hn::Store (x[t][g], dd, output[t] + g * lanes);
    }

private:
    static constexpr int lanes = (int) hn::MaxLanes (DD());
    static constexpr int vectors = 4 / lanes;

    int numSections() const { return fixedSections > 0 ? fixedSections : sections; }

    const int factor, sections;
    VD c1[maxSections], c2[maxSections], a1[maxSections], a2[maxSections];
    VD w1[maxSections][vectors], w2[maxSections][vectors];
};

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
