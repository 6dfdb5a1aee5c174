// Included once for every kernel target (from a file that includes itself through Highway's
// foreach_target), so this guard flips with each target instead of closing after the first.
#if defined(KORVANE_CLASSIC_TANH_INL_H_TARGET) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVANE_CLASSIC_TANH_INL_H_TARGET
 #undef KORVANE_CLASSIC_TANH_INL_H_TARGET
#else
 #define KORVANE_CLASSIC_TANH_INL_H_TARGET
#endif

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{

/** The classic single-precision tanh of the freely redistributable Sun mathematical library,
    operation for operation: tanh from expm1 (range reduction by ln 2 in two parts and a
    fifth-degree correction), all in float. The GNU C library's tanhf is this algorithm, so on
    such systems this gives exactly its bits, at every width, a single lane included.

    The LFO's shaper needs exactly the library's values: its output moves the lag's delay
    time, and the delay turns even a last-bit difference in the modulation into a measurable
    difference in the audio (a bit of the modulation is a fraction of a nanosecond, and a
    fraction of a nanosecond is a part in 10^5 of a bright signal). The saturators use the
    cheaper fastTanh instead, whose small differences stay small.

    The library's code branches on the argument; here every case that tanh can reach is
    computed for every lane and the right one chosen per lane:
    - |x| >= 1 takes expm1 (2|x|) with 2|x| in 2 … 44, reduced by k = 3 … 64 multiples of
      ln 2 (k = 1 and k <= 0 cannot occur there);
    - |x| < 1 takes expm1 (−2|x|), reduced by k = −1, −2 or −3 or not at all;
    - |x| is clamped to 22, where the library returns its constant 1 − 10^-30: that rounds
      to 1, which is also what the formula gives at 22, and the infinities follow;
    - below 2^-55, where the library returns x (1 + x), the formula gives x too;
    - a NaN is passed on, as the library's 1 / x ± 1 does. */
template <class D>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<D> ClassicTanh (D d, hwy::HWY_NAMESPACE::Vec<D> x)
{
    namespace hn = hwy::HWY_NAMESPACE;
    using V = hn::Vec<D>;
    const hn::RebindToSigned<D> di;

    constexpr float ln2Hi = 6.9313812256e-01f;    // exactly representable high part of ln 2
    constexpr float ln2Lo = 9.0580006145e-06f;
    constexpr float invLn2 = 1.4426950216e+00f;
    constexpr float q1 = -3.3333335072e-02f;
    constexpr float q2 = 1.5873016091e-03f;
    constexpr float q3 = -7.9365076090e-05f;
    constexpr float q4 = 4.0082177293e-06f;
    constexpr float q5 = -2.0109921195e-07f;

    const auto c = [&] (float value) { return hn::Set (d, value); };
    const auto bitsAsFloat = [&] (std::int32_t bits) { return hn::BitCast (d, hn::Set (di, bits)); };
    // y 2^k, through the exponent bits.
    const auto addToExponent = [&] (V y, hn::Vec<decltype (di)> k) { return hn::BitCast (d, hn::BitCast (di, y) + hn::ShiftLeft<23> (k)); };

    const V signMask = c (-0.0f);
    const V one = c (1.0f);
    const V half = c (0.5f);
    const V two = c (2.0f);

    // The clamp by comparison also takes a NaN to 22, so no lane converts a NaN to an integer.
    const V signBit = hn::And (x, signMask);
    const V absolute = hn::AndNot (signMask, x);
    const V a = hn::IfThenElse (hn::Lt (absolute, c (22.0f)), absolute, c (22.0f));
    const auto large = hn::Ge (a, one);
    const V twiceA = two * a;
    const V v = hn::IfThenElse (large, twiceA, hn::Or (twiceA, signMask));   // ±2|x|

    // Range reduction: k ln 2 off in two parts, with the rounding error of the subtraction
    // kept in c. The bounds are ln 2 / 2 and 1.5 ln 2, compared as bit patterns.
    const auto reduce = hn::Gt (twiceA, bitsAsFloat (0x3eb17218));
    const auto near = hn::AndNot (large, hn::Lt (twiceA, bitsAsFloat (0x3f851592)));
    const auto kFar = hn::ConvertTo (di, c (invLn2) * v + hn::Or (half, hn::And (v, signMask)));
    const V tFar = hn::ConvertTo (d, kFar);
    const V hi = hn::IfThenElse (near, v + c (ln2Hi), v - tFar * c (ln2Hi));
    const V lo = hn::IfThenElse (near, c (-ln2Lo), tFar * c (ln2Lo));
    const auto k = hn::IfThenElseZero (hn::RebindMask (di, reduce), hn::IfThenElse (hn::RebindMask (di, near), hn::Set (di, -1), kFar));
    const V reduced = hi - lo;
    const V r = hn::IfThenElse (reduce, reduced, v);
    const V carry = hn::IfThenElseZero (reduce, (hi - reduced) - lo);

    const V hfx = half * r;
    const V hxs = r * hfx;
    V poly = c (q4) + hxs * c (q5);
    poly = c (q3) + hxs * poly;
    poly = c (q2) + hxs * poly;
    poly = c (q1) + hxs * poly;
    const V r1 = one + hxs * poly;
    const V t = c (3.0f) - r1 * hfx;
    const V e = hxs * ((r1 - t) / (c (6.0f) - r * t));

    // The results of expm1 for each k that can occur.
    const V resultK0 = r - (r * e - hxs);   // also the tiny case
    const V e2 = (r * (e - carry) - carry) - hxs;
    const V eMinusR = e2 - r;
    const V resultKMinus1 = half * (r - e2) - half;
    const V resultFar = addToExponent (one - eMinusR, k) - one;
    const V powerMinusK = hn::BitCast (d, hn::ShiftLeft<23> (hn::Set (di, 0x7f) - k));   // 2^-k
    const V resultLow = addToExponent ((one - powerMinusK) - eMinusR, k);                // 1 − 2^-k is exact
    const V resultHigh = addToExponent ((r - (e2 + powerMinusK)) + one, k);

    const auto kBelow23 = hn::RebindMask (d, hn::Lt (k, hn::Set (di, 23)));
    const auto kAbove56 = hn::RebindMask (d, hn::Lt (hn::Set (di, 56), k));
    const auto kBelowMinus1 = hn::RebindMask (d, hn::Lt (k, hn::Set (di, -1)));
    const V expm1Large = hn::IfThenElse (kAbove56, resultFar, hn::IfThenElse (kBelow23, resultLow, resultHigh));
    const V expm1Small = hn::IfThenElse (reduce, hn::IfThenElse (kBelowMinus1, resultFar, resultKMinus1), resultK0);
    const V expm1 = hn::IfThenElse (large, expm1Large, expm1Small);

    // tanh from expm1: 1 − 2 / (t + 2) from 1 up, −t / (t + 2) below.
    const V quotient = hn::IfThenElse (large, two, hn::Zero (d) - expm1) / (expm1 + two);
    const V z = hn::IfThenElse (large, one - quotient, quotient);
    return hn::IfThenElse (hn::IsNaN (x), x + one, hn::Or (z, signBit));
}

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
