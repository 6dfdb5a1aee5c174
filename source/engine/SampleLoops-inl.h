// Loops over a slice's samples on one kernel target's vectors. Included once for every target
// (from a file that includes itself through Highway's foreach_target), so this guard flips with
// each target instead of closing after the first.
#ifndef KORVANE_SAMPLE_LOOPS_INL_H
#define KORVANE_SAMPLE_LOOPS_INL_H
/** Written after a loop body's parameter list: the body is inlined into the loop. On the one-lane
    target both passes of ForEachSample are the same instantiation of the body, and the compiler
    would otherwise keep a large body (the LFO's, with its tanh) as a function of its own, called
    for every sample: a few percent of the whole engine. */
#define KORVANE_LOOP_BODY __attribute__ ((always_inline))
#endif

#if defined(KORVANE_SAMPLE_LOOPS_INL_H_TARGET) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVANE_SAMPLE_LOOPS_INL_H_TARGET
 #undef KORVANE_SAMPLE_LOOPS_INL_H_TARGET
#else
 #define KORVANE_SAMPLE_LOOPS_INL_H_TARGET
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** Calls body (d, i) for i = first, first + lanes, … while a whole vector of d fits before end,
    and returns where it stopped. */
template <class D, class Body>
HWY_INLINE int ForEachGroup (D d, int first, int end, Body&& body)
{
    const int lanes = (int) hn::Lanes (d);
    int i = first;
    for (; i + lanes <= end; i += lanes)
        body (d, i);
    return i;
}

/** Runs groups (d, first, end), which goes through samples from first in vectors of d and returns
    where it stopped, over samples 0 … n − 1: in the vectors of d, then the rest a lane at a time.
    For loops that keep something of their own across the groups. */
template <class D, class Groups>
HWY_INLINE void WideThenSingle (D d, int n, Groups&& groups)
{
    const int i = groups (d, 0, n);
    groups (hn::CappedTag<hn::TFromD<D>, 1>(), i, n);
}

/** Calls body (d, i) over samples 0 … n − 1, with i stepping by d's lanes as far as whole
    vectors of d reach, then for each remaining sample with a one-lane d. */
template <class D, class Body>
HWY_INLINE void ForEachSample (D d, int n, Body&& body)
{
    WideThenSingle (d, n, [&] (auto dGroup, int first, int end) KORVANE_LOOP_BODY
    {
        return ForEachGroup (dGroup, first, end, body);
    });
}

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
