#pragma once

#include "Simd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vobrak::engine
{

/** The classic single-precision tanh of the freely redistributable Sun mathematical library,
    operation for operation: tanh from expm1 (range reduction by ln 2 in two parts and a
    fifth-degree correction), all in float. The GNU C library's tanhf is this algorithm, so on
    such systems these functions give exactly its bits.

    The LFO's shaper needs exactly the library's values: its output moves the lag's delay
    time, and the delay turns even a last-bit difference in the modulation into a measurable
    difference in the audio (a bit of the modulation is a fraction of a nanosecond, and a
    fraction of a nanosecond is a part in 10^5 of a bright signal). The saturators use the
    cheaper fastTanh instead, whose small differences stay small.

    classicTanh (Float4) runs four arguments at once without branches: every case of the
    scalar code is computed and the right one chosen per lane. */
namespace classicTanhDetail
{
    constexpr float one = 1.0f;
    constexpr float ln2Hi = 6.9313812256e-01f;    // exactly representable high part of ln 2
    constexpr float ln2Lo = 9.0580006145e-06f;
    constexpr float invLn2 = 1.4426950216e+00f;
    constexpr float q1 = -3.3333335072e-02f;
    constexpr float q2 = 1.5873016091e-03f;
    constexpr float q3 = -7.9365076090e-05f;
    constexpr float q4 = 4.0082177293e-06f;
    constexpr float q5 = -2.0109921195e-07f;

    inline std::uint32_t bitsOf (float f) noexcept
    {
        std::uint32_t u;
        std::memcpy (&u, &f, sizeof u);
        return u;
    }

    inline float floatOf (std::uint32_t u) noexcept
    {
        float f;
        std::memcpy (&f, &u, sizeof f);
        return f;
    }

    /** exp (x) − 1 for |x| below the overflow threshold. */
    inline float expm1 (float x) noexcept
    {
        std::uint32_t hx = bitsOf (x);
        const bool negative = (hx & 0x80000000u) != 0;
        hx &= 0x7fffffffu;

        float c = 0.0f;
        std::int32_t k = 0;
        if (hx > 0x3eb17218u)   // |x| > ln 2 / 2: reduce by k ln 2
        {
            float hi, lo;
            if (hx < 0x3f851592u)   // and |x| < 1.5 ln 2
            {
                hi = negative ? x + ln2Hi : x - ln2Hi;
                lo = negative ? -ln2Lo : ln2Lo;
                k = negative ? -1 : 1;
            }
            else
            {
                k = (std::int32_t) (invLn2 * x + (negative ? -0.5f : 0.5f));
                const float t = (float) k;
                hi = x - t * ln2Hi;   // exact: ln2Hi has its low bits clear
                lo = t * ln2Lo;
            }
            x = hi - lo;
            c = (hi - x) - lo;
        }
        else if (hx < 0x33000000u)   // |x| < 2^-25
        {
            return x;
        }

        const float hfx = 0.5f * x;
        const float hxs = x * hfx;
        const float r1 = one + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
        float t = 3.0f - r1 * hfx;
        float e = hxs * ((r1 - t) / (6.0f - x * t));
        if (k == 0)
            return x - (x * e - hxs);

        e = (x * (e - c) - c);
        e -= hxs;
        if (k == -1)
            return 0.5f * (x - e) - 0.5f;
        if (k == 1)
            return x < -0.25f ? -2.0f * (e - (x + 0.5f)) : one + 2.0f * (x - e);

        float y;
        if (k <= -2 || k > 56)
        {
            y = one - (e - x);
            return floatOf (bitsOf (y) + ((std::uint32_t) k << 23)) - one;
        }
        if (k < 23)
        {
            t = floatOf (0x3f800000u - (0x1000000u >> k));   // 1 − 2^-k
            y = t - (e - x);
        }
        else
        {
            t = floatOf ((std::uint32_t) (0x7f - k) << 23);   // 2^-k
            y = x - (e + t);
            y += one;
        }
        return floatOf (bitsOf (y) + ((std::uint32_t) k << 23));
    }
} // namespace classicTanhDetail

inline float classicTanh (float x) noexcept
{
    using namespace classicTanhDetail;
    const std::uint32_t jx = bitsOf (x);
    const std::uint32_t ix = jx & 0x7fffffffu;
    const bool negative = (jx & 0x80000000u) != 0;

    if (ix >= 0x7f800000u)   // infinity or NaN
        return negative ? one / x - one : one / x + one;

    float z;
    if (ix < 0x41b00000u)   // |x| < 22
    {
        if (ix == 0)
            return x;
        if (ix < 0x24000000u)   // |x| < 2^-55
            return x * (one + x);
        if (ix >= 0x3f800000u)   // |x| >= 1
        {
            const float t = classicTanhDetail::expm1 (2.0f * std::fabs (x));
            z = one - 2.0f / (t + 2.0f);
        }
        else
        {
            const float t = classicTanhDetail::expm1 (-2.0f * std::fabs (x));
            z = -t / (t + 2.0f);
        }
    }
    else
    {
        z = one - 1.0e-30f;
    }
    return negative ? -z : z;
}

/** classicTanh on a vector of lanes without branches, for any lane type L that supplies the
    operations (SSE2 below, AVX2 and AVX-512 in StereoLfo.cpp). Comparisons give an L::Mask;
    choose (mask, a, b) picks a where the mask is set, zeroUnless (mask, a) clears a where it
    is not, and addToExponent (y, k) multiplies by 2^k through the exponent bits. Only the cases that tanh can reach are
    computed, each for every lane, and the right one chosen per lane:
    - |x| >= 1 takes expm1 (2|x|) with 2|x| in 2 … 44, reduced by k = 3 … 64 multiples of
      ln 2 (k = 1 and k <= 0 cannot occur there);
    - |x| < 1 takes expm1 (−2|x|), reduced by k = −1, −2 or −3 or not at all;
    - |x| is clamped to 22, where the scalar code returns its constant 1 − 10^-30: that rounds
      to 1, which is also what the formula gives at 22, and the infinities follow;
    - below 2^-55, where the scalar code returns x (1 + x), the formula gives x too;
    - a NaN is passed on, as the scalar code's 1 / x ± 1 does. */
template <typename L>
inline void classicTanhLanes (const typename L::Float& x, typename L::Float& out) noexcept
{
    using namespace classicTanhDetail;
    using F = typename L::Float;
    using I = typename L::Int;
    using M = typename L::Mask;

    const F signMask = L::broadcast (-0.0f);
    const F oneV = L::broadcast (one);
    const F half = L::broadcast (0.5f);
    const F two = L::broadcast (2.0f);

    const F signBit = L::andBits (x, signMask);
    const F a = L::min (L::andNotBits (signMask, x), L::broadcast (22.0f));
    const M large = L::atLeast (a, oneV);
    const F twiceA = L::mul (two, a);
    const F v = L::choose (large, twiceA, L::orBits (twiceA, signMask));   // ±2|x|

    // Range reduction: k ln 2 off in two parts, with the rounding error of the subtraction
    // kept in c. The bounds are ln 2 / 2 and 1.5 ln 2, compared as bit patterns.
    const M reduce = L::greater (twiceA, L::asFloat (L::broadcastInt (0x3eb17218)));
    const M near = L::maskAndNot (large, L::less (twiceA, L::asFloat (L::broadcastInt (0x3f851592))));
    const I kFar = L::truncate (L::add (L::mul (L::broadcast (invLn2), v), L::orBits (half, L::andBits (v, signMask))));
    const F tFar = L::toFloat (kFar);
    const F hi = L::choose (near, L::add (v, L::broadcast (ln2Hi)), L::sub (v, L::mul (tFar, L::broadcast (ln2Hi))));
    const F lo = L::choose (near, L::broadcast (-ln2Lo), L::mul (tFar, L::broadcast (ln2Lo)));
    const I k = L::asInt (L::zeroUnless (reduce, L::choose (near, L::asFloat (L::broadcastInt (-1)), L::asFloat (kFar))));
    const F reduced = L::sub (hi, lo);
    const F r = L::choose (reduce, reduced, v);
    const F c = L::zeroUnless (reduce, L::sub (L::sub (hi, reduced), lo));

    const F hfx = L::mul (half, r);
    const F hxs = L::mul (r, hfx);
    F poly = L::add (L::broadcast (q4), L::mul (hxs, L::broadcast (q5)));
    poly = L::add (L::broadcast (q3), L::mul (hxs, poly));
    poly = L::add (L::broadcast (q2), L::mul (hxs, poly));
    poly = L::add (L::broadcast (q1), L::mul (hxs, poly));
    const F r1 = L::add (oneV, L::mul (hxs, poly));
    const F t = L::sub (L::broadcast (3.0f), L::mul (r1, hfx));
    const F e = L::mul (hxs, L::div (L::sub (r1, t), L::sub (L::broadcast (6.0f), L::mul (r, t))));

    // The results of expm1 for each k that can occur.
    const F resultK0 = L::sub (r, L::sub (L::mul (r, e), hxs));   // also the tiny case
    const F e2 = L::sub (L::sub (L::mul (r, L::sub (e, c)), c), hxs);
    const F eMinusR = L::sub (e2, r);
    const F resultKMinus1 = L::sub (L::mul (half, L::sub (r, e2)), half);
    const F resultFar = L::sub (L::addToExponent (L::sub (oneV, eMinusR), k), oneV);
    const F powerMinusK = L::asFloat (L::shiftToExponent (L::subInt (L::broadcastInt (0x7f), k)));   // 2^-k
    const F resultLow = L::addToExponent (L::sub (L::sub (oneV, powerMinusK), eMinusR), k);        // 1 − 2^-k is exact
    const F resultHigh = L::addToExponent (L::add (L::sub (r, L::add (e2, powerMinusK)), oneV), k);

    const M kBelow23 = L::lessInt (k, L::broadcastInt (23));
    const M kAbove56 = L::lessInt (L::broadcastInt (56), k);
    const M kBelowMinus1 = L::lessInt (k, L::broadcastInt (-1));
    const F expm1Large = L::choose (kAbove56, resultFar, L::choose (kBelow23, resultLow, resultHigh));
    const F expm1Small = L::choose (reduce, L::choose (kBelowMinus1, resultFar, resultKMinus1), resultK0);
    const F expm1 = L::choose (large, expm1Large, expm1Small);

    // tanh from expm1: 1 − 2 / (t + 2) from 1 up, −t / (t + 2) below.
    const F quotient = L::div (L::choose (large, two, L::sub (L::broadcast (0.0f), expm1)), L::add (expm1, two));
    const F z = L::choose (large, L::sub (oneV, quotient), quotient);
    out = L::choose (L::unordered (x, x), L::add (x, oneV), L::orBits (z, signBit));
}

#if defined(__SSE2__)

/** The four-lane operations for classicTanhLanes. */
struct SseLanes
{
    using Float = __m128;
    using Int = __m128i;
    using Mask = __m128;   // all-ones or all-zeros lanes
    static Float broadcast (float v) noexcept { return _mm_set1_ps (v); }
    static Int broadcastInt (std::int32_t v) noexcept { return _mm_set1_epi32 (v); }
    static Float add (Float a, Float b) noexcept { return _mm_add_ps (a, b); }
    static Float sub (Float a, Float b) noexcept { return _mm_sub_ps (a, b); }
    static Float mul (Float a, Float b) noexcept { return _mm_mul_ps (a, b); }
    static Float div (Float a, Float b) noexcept { return _mm_div_ps (a, b); }
    static Float min (Float a, Float b) noexcept { return _mm_min_ps (a, b); }
    static Float andBits (Float a, Float b) noexcept { return _mm_and_ps (a, b); }
    static Float orBits (Float a, Float b) noexcept { return _mm_or_ps (a, b); }
    static Float andNotBits (Float a, Float b) noexcept { return _mm_andnot_ps (a, b); }
    static Float atLeast (Float a, Float b) noexcept { return _mm_cmpge_ps (a, b); }
    static Float greater (Float a, Float b) noexcept { return _mm_cmpgt_ps (a, b); }
    static Float less (Float a, Float b) noexcept { return _mm_cmplt_ps (a, b); }
    static Float unordered (Float a, Float b) noexcept { return _mm_cmpunord_ps (a, b); }
    static Int truncate (Float a) noexcept { return _mm_cvttps_epi32 (a); }
    static Float toFloat (Int a) noexcept { return _mm_cvtepi32_ps (a); }
    static Int asInt (Float a) noexcept { return _mm_castps_si128 (a); }
    static Float asFloat (Int a) noexcept { return _mm_castsi128_ps (a); }
    static Int addInt (Int a, Int b) noexcept { return _mm_add_epi32 (a, b); }
    static Int subInt (Int a, Int b) noexcept { return _mm_sub_epi32 (a, b); }
    static Int shiftToExponent (Int a) noexcept { return _mm_slli_epi32 (a, 23); }
    static Float lessInt (Int a, Int b) noexcept { return _mm_castsi128_ps (_mm_cmplt_epi32 (a, b)); }
    static Float choose (Mask mask, Float ifTrue, Float ifFalse) noexcept { return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse)); }
    static Float zeroUnless (Mask mask, Float a) noexcept { return _mm_and_ps (mask, a); }
    static Mask maskAndNot (Mask a, Mask b) noexcept { return _mm_andnot_ps (a, b); }
    static Float addToExponent (Float y, Int k) noexcept { return _mm_castsi128_ps (_mm_add_epi32 (_mm_castps_si128 (y), _mm_slli_epi32 (k, 23))); }
};

inline simd::Float4 classicTanh (simd::Float4 x) noexcept
{
    simd::Float4 result;
    classicTanhLanes<SseLanes> (x.v, result.v);
    return result;
}

#else

inline simd::Float4 classicTanh (simd::Float4 x) noexcept
{
    return { { classicTanh (x.v[0]), classicTanh (x.v[1]), classicTanh (x.v[2]), classicTanh (x.v[3]) } };
}

#endif

} // namespace vobrak::engine
