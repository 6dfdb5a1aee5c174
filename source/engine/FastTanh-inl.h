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

    A rational x P(x²) / Q(x²) of degrees 7 and 6 with P (0) = 1, fitted on 0 … 7 for the least
    largest relative error (1.1e-6), held at its value at ±7 beyond, evaluated in single precision.

    It spends part of the engine's accuracy budget on a shorter chain. The ladder waits for the
    saturator once per sub-sample; a cubic in x² needs two multiply-add steps after x², where the
    quartic of the degree 9 and 8 rational before it (error 4.4e-9) needed three. That is about
    5 % of the tone filter's time. Against the straightforward engine, whose saturators use the
    library's tanh, the whole engine's worst relative RMS error (the equivalence test, every
    mode and rate, widest and plainest targets) went from 1.02e-6 to 5.65e-6: under 0.6 of the
    1e-5 allowed. P (0) = 1 keeps the small-signal gain exact: fitted freely (p0 = 1 − 1.0e-6)
    the same degrees gave 1.35e-5, since the resonant ladder magnifies a steady gain error.

    Properties, all checked for every float by the tests:
    - the error is below 1.4e-6 everywhere: the rational's own error, rounding in the two
      polynomials, and past the limit the value at 7, 1 − 3.6e-7 in float;
    - it is exactly odd and maps ±0 to ±0, so a silent saturator stays exactly silent;
    - it never leaves −1 … 1 (at the limit the value is 6 ulp below 1), so saturated
      states stay bounded. The rational itself rises monotonically; evaluated in float its
      value can step back by a few ulp between neighbouring inputs;
    - a NaN comes out as the value at the limit, with the NaN's sign.

    The rational is written once, as multiply-adds (evaluateFused), and the ladder runs it on
    every target with the target's own multiply-add: where the processor fuses them, the chain
    from x² to the quotient is two fused steps, and it rounds less; elsewhere each multiply-add
    is a product and a sum. fastTanh is the second form and fastTanhFused the first, for
    single floats: fastTanhFused uses std::fma, which rounds exactly as the instruction does,
    so each gives the ladder's bits on the targets it stands for. */
namespace fastTanhDetail
{
    constexpr float limit = 7.0f;
    constexpr float limitSquared = limit * limit;

    constexpr float p0 = 1.0f;
    constexpr float p1 = 0.12330168064709724508f;
    constexpr float p2 = 0.0022997254808268366704f;
    constexpr float p3 = 4.0232699743946038691e-6f;
    constexpr float q1 = 0.45662978334225038992f;
    constexpr float q2 = 0.02118419738985668422f;
    constexpr float q3 = 0.00014466109705103878877f;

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
/** fastTanh's rational with multiply-adds; o supplies constant, multiplyAdd and
    whereWithin (x, limit, inside, outside: inside where |x| <= limit, else outside, outside
    also for a NaN) for T; the products and the quotient are T's own. */
template <typename T, typename Operations>
HWY_INLINE T evaluateFused (const T& x, const Operations& o) noexcept
{
    using namespace ::vobrak::engine::fastTanhDetail;
    const auto c = [&] (float value) { return o.constant (value); };

    // The numerator's coefficients times x are ready before y is, so the odd factor costs no
    // step: numerator and denominator are each two multiply-adds after y2.
    const auto rational = [&] (const T& odd, const T& y)
    {
        const T y2 = y * y;
        const T numerator = o.multiplyAdd (y2, o.multiplyAdd (odd * c (p3), y, odd * c (p2)),
                                           o.multiplyAdd (odd * c (p1), y, odd * c (p0)));
        const T denominator = o.multiplyAdd (y2, o.multiplyAdd (c (q3), y, c (q2)), o.multiplyAdd (c (q1), y, c (1.0f)));
        return numerator / denominator;
    };

    // Past the limit the rational turns back towards zero, so there the value is the
    // rational's own at the limit. Choosing it afterwards, rather than clamping x first, keeps
    // the clamp's two steps off the chain from x to the quotient; the lanes past the limit
    // (where x², and so the rational, may overflow) are thrown away. Within the limit both
    // give the same bits.
    const T atLimit = rational (c (limit), c (limitSquared));
    return o.whereWithin (x, c (limit), rational (x, x * x), o.copySign (atLimit, x));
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
        float constant (float value) const noexcept { return value; }
        float copySign (float magnitude, float sign) const noexcept { return std::copysign (magnitude, sign); }
        float whereWithin (float x, float limit, float inside, float outside) const noexcept
        {
            return std::abs (x) <= limit ? inside : outside;
        }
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
