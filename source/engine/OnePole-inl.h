// Included once for every kernel target (from a file that includes itself through Highway's
// foreach_target), so this guard flips with each target instead of closing after the first.
#if defined(KORVANE_ONE_POLE_INL_H_TARGET) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVANE_ONE_POLE_INL_H_TARGET
 #undef KORVANE_ONE_POLE_INL_H_TARGET
#else
 #define KORVANE_ONE_POLE_INL_H_TARGET
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** The one-pole low-pass y += (x − y) c, on as many consecutive samples at a time as D has
    lanes (one to four).

    Run sample by sample, the recurrence is a chain of a subtraction, a multiplication and
    an addition per sample. With r = 1 − c, four steps unroll to
        y[k + j] = r^(j+1) y[k − 1] + c (x[k + j] + r x[k + j − 1] + … + r^j x[k]),
    whose second part does not depend on y at all: only one multiplication and one addition
    per four samples remain in the chain. A lane wide, the same expression is c x + r y.
    The sums round differently from the one-by-one form, by a few parts in 10^7 of the
    signal; it serves where that is far below what matters (the meters). It is not for audio
    that is a small difference of large values (the DC blocker), nor for anything that moves
    the lag's delay time, where a last-bit change shows in bright audio. */
template <class D>
class OnePole
{
public:
    using V = hn::Vec<D>;
    static constexpr int lanes = (int) hn::MaxLanes (D());
    static_assert (lanes <= 4, "the unrolled sum has four terms");

    OnePole (D d, float coefficient) noexcept
    {
        const float r = 1.0f - coefficient;
        const float powers[4] = { r, r * r, r * r * r, r * r * r * r };
        c = hn::Set (d, coefficient);
        r1 = hn::Set (d, powers[0]);
        r2 = hn::Set (d, powers[1]);
        r3 = hn::Set (d, powers[2]);
        carried = hn::LoadU (d, powers);
    }

    /** Filters D's lanes of consecutive samples; state holds the last output in every lane
        before and after. */
    V step (V x, V& state) const noexcept
    {
        const V fresh = c * ((x + r1 * LanesUp<1> (x)) + (r2 * LanesUp<2> (x) + r3 * LanesUp<3> (x)));
        const V y = fresh + carried * state;
        state = hn::Broadcast<lanes - 1> (y);
        return y;
    }

private:
    /** Lanes moved up by k: lane i receives lane i − k, the lowest k lanes are 0. */
    template <int k>
    static V LanesUp (V x) noexcept
    {
#if HWY_TARGET == HWY_SCALAR
        // The one lane has none below it.
        (void) x;
        return hn::Zero (D());
#else
        return hn::ShiftLeftLanes<k> (D(), x);
#endif
    }

    V c, r1, r2, r3, carried;
};

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
