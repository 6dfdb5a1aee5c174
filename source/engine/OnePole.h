#pragma once

#include "Simd.h"

namespace vobrak::engine
{

/** The one-pole low-pass y += (x − y) c, four samples per step.

    Run sample by sample, the recurrence is a chain of a subtraction, a multiplication and
    an addition per sample. With r = 1 − c, four steps unroll to
        y[k + j] = r^(j+1) y[k − 1] + c (x[k + j] + r x[k + j − 1] + … + r^j x[k]),
    whose second part does not depend on y at all: only one multiplication and one addition
    per four samples remain in the chain. The sums round differently from the one-by-one
    form, by a few parts in 10^7 of the signal; it serves where that is far below what
    matters (the meters). It is not for audio that is a small difference of large values
    (the DC blocker), nor for anything that moves the lag's delay time, where a last-bit
    change shows in bright audio. */
class OnePole
{
public:
    explicit OnePole (float coefficient) noexcept
        : c (simd::broadcast (coefficient))
    {
        const float r = 1.0f - coefficient;
        r1 = simd::broadcast (r);
        r2 = simd::broadcast (r * r);
        r3 = simd::broadcast (r * r * r);
        carried = simd::make (r, r * r, r * r * r, r * r * r * r);
    }

    /** Filters four consecutive samples; state holds the last output in every lane before
        and after. */
    simd::Float4 step (simd::Float4 x, simd::Float4& state) const noexcept
    {
        using namespace simd;
        const Float4 fresh = c * ((x + r1 * shiftLanesUp<1> (x)) + (r2 * shiftLanesUp<2> (x) + r3 * shiftLanesUp<3> (x)));
        const Float4 y = fresh + carried * state;
        state = splat<3> (y);
        return y;
    }

private:
    simd::Float4 c, r1, r2, r3, carried;
};

} // namespace vobrak::engine
