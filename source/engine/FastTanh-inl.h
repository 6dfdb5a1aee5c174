// The saturators' tanh. Its constants are defined once; its evaluation is compiled once for
// every kernel target that includes this header (from a file that includes itself through
// Highway's foreach_target) and once more, for the static target, as the single-float forms
// fastTanh and fastTanhFused that the tests check.
#ifndef KORVANE_FAST_TANH_INL_H
#define KORVANE_FAST_TANH_INL_H

#include <cmath>

namespace vobrak::engine
{

/** tanh for the tone filter's saturators, several times cheaper than the library's and short
    enough in latency for the ladder's per-sub-sample recurrence. (The LFO's shaper needs the
    library's exact values and uses ClassicTanh instead.)

    A minimax rational x P(x²) / Q(x²) of degrees 9 and 8, fitted on 0 … 7.8 (approximation
    error 4.4e-9), with x clamped to ±7.8, evaluated in single precision. Properties, all
    checked for every float by the tests:
    - the error is below 3.6e-7 everywhere: rounding in the two polynomials gives up to
      about 4 ulp, and past the clamp the result stays at tanh (7.8) = 1 − 3.4e-7;
    - it is exactly odd and maps ±0 to ±0, so a silent saturator stays exactly silent;
    - it never leaves −1 … 1 (the clamp sits where rounding cannot carry the quotient past 1),
      so saturated states stay bounded. The rational itself rises monotonically; evaluated
      in float its value can step back by a few ulp between neighbouring inputs;
    - a NaN comes out as tanh (7.8): the clamp takes it to the limit.

    The rational is written once, as multiply-adds (evaluateFused), and the ladder runs it on
    every target with the target's own multiply-add: where the processor fuses them, the chain
    from x to the quotient is three fused steps instead of five separate ones, and it rounds
    less; elsewhere each multiply-add is a product and a sum. fastTanh is the second form and
    fastTanhFused the first, for single floats: fastTanhFused uses std::fma, which rounds
    exactly as the instruction does, so each gives the ladder's bits on the targets it stands
    for. */
namespace fastTanhDetail
{
    constexpr float limit = 7.8f;
    constexpr float limitSquared = limit * limit;

    constexpr float p0 = 0.9999999767525085583f;
    constexpr float p1 = 0.13450669856295817988f;
    constexpr float p2 = 0.0035791963154339705928f;
    constexpr float p3 = 0.000022033563734844306737f;
    constexpr float p4 = 1.5459421268844358652e-8f;
    constexpr float q1 = 0.46783993302916317705f;
    constexpr float q2 = 0.026192629845959228249f;
    constexpr float q3 = 0.00034242658099237417503f;
    constexpr float q4 = 8.6077452424771697135e-7f;

    // The SSE minimum and maximum: the second operand when either is NaN.
    inline float minimum (float a, float b) noexcept { return a < b ? a : b; }
    inline float maximum (float a, float b) noexcept { return a > b ? a : b; }

} // namespace fastTanhDetail

} // namespace vobrak::engine

#endif

// The evaluation, entered once per target; its operations come from the caller.
#if defined(KORVANE_FAST_TANH_INL_H_TARGET) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVANE_FAST_TANH_INL_H_TARGET
 #undef KORVANE_FAST_TANH_INL_H_TARGET
#else
 #define KORVANE_FAST_TANH_INL_H_TARGET
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
/** fastTanh's rational with multiply-adds; o supplies minimum, maximum, constant and
    multiplyAdd for T, the products and the quotient are T's own. */
template <typename T, typename Operations>
HWY_INLINE T evaluateFused (const T& x, const Operations& o) noexcept
{
    using namespace ::vobrak::engine::fastTanhDetail;
    const auto c = [&] (float value) { return o.constant (value); };

    const T clamped = o.maximum (o.minimum (x, c (limit)), c (-limit));
    const T y = o.minimum (x * x, c (limitSquared));
    const T y2 = y * y;

    const T numerator = o.multiplyAdd (clamped * y2, o.multiplyAdd (c (p4), y2, o.multiplyAdd (c (p3), y, c (p2))),
                                       clamped * o.multiplyAdd (c (p1), y, c (p0)));
    const T denominator = o.multiplyAdd (y2, o.multiplyAdd (c (q4), y2, o.multiplyAdd (c (q3), y, c (q2))),
                                         o.multiplyAdd (c (q1), y, c (1.0f)));
    return numerator / denominator;
}
} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vobrak::engine
{
namespace fastTanhDetail
{
    /** The operations of evaluateFused for single floats, fused or as a product and a sum. */
    template <bool fused>
    struct ScalarOperations
    {
        float minimum (float a, float b) const noexcept { return fastTanhDetail::minimum (a, b); }
        float maximum (float a, float b) const noexcept { return fastTanhDetail::maximum (a, b); }
        float constant (float value) const noexcept { return value; }
        float multiplyAdd (float a, float b, float c) const noexcept
        {
            if constexpr (fused)
                return std::fma (a, b, c);
            else
                return a * b + c;
        }
    };

} // namespace fastTanhDetail

// Built for the static target like the evaluation they call (NEON on 64-bit ARM).
HWY_ATTR inline float fastTanh (float x) noexcept
{
    return HWY_NAMESPACE::evaluateFused (x, fastTanhDetail::ScalarOperations<false> {});
}

HWY_ATTR inline float fastTanhFused (float x) noexcept
{
    return HWY_NAMESPACE::evaluateFused (x, fastTanhDetail::ScalarOperations<true> {});
}
} // namespace vobrak::engine
#endif

#endif
