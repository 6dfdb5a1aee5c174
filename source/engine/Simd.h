#pragma once

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

/** For the few hot helpers that are too large for the compiler's own inlining limits but
    must be inlined into their kernels so the states stay in registers. */
#if defined(__GNUC__)
 #define KORVANE_ALWAYS_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
 #define KORVANE_ALWAYS_INLINE __forceinline
#else
 #define KORVANE_ALWAYS_INLINE inline
#endif

namespace vobrak::engine::simd
{

/** Four floats and two doubles as one value, so the hot loops can be written once: with SSE2
    (every x86-64) each operation is one instruction, elsewhere it is a plain loop over the
    lanes. Every operation is the IEEE operation lane by lane in both forms, so the two give
    bit-identical results: no fused multiply-add, no reassociation, no approximate reciprocal. */
#if defined(__SSE2__)

struct Float4
{
    __m128 v;
};

struct Double2
{
    __m128d v;
};

inline Float4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
inline void store (float* p, Float4 a) noexcept { _mm_storeu_ps (p, a.v); }
inline Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
inline Float4 make (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
inline Float4 zero4() noexcept { return { _mm_setzero_ps() }; }

inline Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
inline Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

/** min and max return b when a is NaN, like the SSE instructions. */
inline Float4 min (Float4 a, Float4 b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
inline Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }

inline Float4 abs (Float4 a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
inline Float4 signBits (Float4 a) noexcept { return { _mm_and_ps (_mm_set1_ps (-0.0f), a.v) }; }
/** Sets the sign of a (whose sign bit is clear) to the given sign bits. */
inline Float4 withSign (Float4 a, Float4 sign) noexcept { return { _mm_or_ps (a.v, sign.v) }; }

/** Lane-wise a < b as a mask, and a choice between two values by such a mask. */
inline Float4 lessThan (Float4 a, Float4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse) noexcept
{
    return { _mm_or_ps (_mm_and_ps (mask.v, ifTrue.v), _mm_andnot_ps (mask.v, ifFalse.v)) };
}
inline bool anyLane (Float4 mask) noexcept { return _mm_movemask_ps (mask.v) != 0; }

/** x's integer part (toward zero), for |x| < 2^31. */
inline Float4 truncate (Float4 x) noexcept { return { _mm_cvtepi32_ps (_mm_cvttps_epi32 (x.v)) }; }

/** Every lane set to lane i of a. */
template <int i>
inline Float4 splat (Float4 a) noexcept { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (i, i, i, i)) }; }

inline float first (Float4 a) noexcept { return _mm_cvtss_f32 (a.v); }

/** Lanes moved up by k: lane i receives lane i - k, the lowest k lanes are 0. */
template <int k>
inline Float4 shiftLanesUp (Float4 a) noexcept { return { _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (a.v), 4 * k)) }; }

/** a >= b ? ifTrue : ifFalse for single floats, without a branch: for a choice that follows
    the signal, which a branch predictor would guess wrong half of the time. */
inline float selectAtLeast (float a, float b, float ifTrue, float ifFalse) noexcept
{
    const __m128 mask = _mm_cmpge_ss (_mm_set_ss (a), _mm_set_ss (b));
    return _mm_cvtss_f32 (_mm_or_ps (_mm_and_ps (mask, _mm_set_ss (ifTrue)), _mm_andnot_ps (mask, _mm_set_ss (ifFalse))));
}

/** Transposes the 4 x 4 matrix whose rows are r0 … r3. */
inline void transpose (Float4& r0, Float4& r1, Float4& r2, Float4& r3) noexcept { _MM_TRANSPOSE4_PS (r0.v, r1.v, r2.v, r3.v); }

/** { sum of a's lanes, sum of b's lanes, …, … }: lanes 2 and 3 hold partial sums. */
inline Float4 sumLanesPairwise (Float4 a, Float4 b) noexcept
{
    // Summed as (a0 + a2) + (a1 + a3); the fallback keeps this order.
    const __m128 s = _mm_add_ps (_mm_unpacklo_ps (a.v, b.v), _mm_unpackhi_ps (a.v, b.v));
    return { _mm_add_ps (s, _mm_movehl_ps (s, s)) };
}

struct Int4
{
    __m128i v;
};

/** x converted toward zero, for |x| < 2^31. */
inline Int4 truncateToInt (Float4 x) noexcept { return { _mm_cvttps_epi32 (x.v) }; }
inline Int4 broadcastInt (int x) noexcept { return { _mm_set1_epi32 (x) }; }
inline Int4 makeInt (int a, int b, int c, int d) noexcept { return { _mm_setr_epi32 (a, b, c, d) }; }
inline Int4 operator+ (Int4 a, Int4 b) noexcept { return { _mm_add_epi32 (a.v, b.v) }; }
inline Int4 operator- (Int4 a, Int4 b) noexcept { return { _mm_sub_epi32 (a.v, b.v) }; }
/** a + add where a < bound, else a: the building block of a wrap-around. */
inline Int4 addBelow (Int4 a, int bound, int add) noexcept
{
    const __m128i below = _mm_cmplt_epi32 (a.v, _mm_set1_epi32 (bound));
    return { _mm_add_epi32 (a.v, _mm_and_si128 (below, _mm_set1_epi32 (add))) };
}
inline void store (int* p, Int4 a) noexcept { _mm_storeu_si128 ((__m128i*) p, a.v); }

inline Double2 load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
inline void store (double* p, Double2 a) noexcept { _mm_storeu_pd (p, a.v); }
inline Double2 broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
inline Double2 zero2() noexcept { return { _mm_setzero_pd() }; }
inline Double2 operator+ (Double2 a, Double2 b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Double2 operator- (Double2 a, Double2 b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Double2 operator* (Double2 a, Double2 b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
inline Double2 operator/ (Double2 a, Double2 b) noexcept { return { _mm_div_pd (a.v, b.v) }; }

/** Lanes 0 and 1 of a, widened. */
inline Double2 lowToDouble (Float4 a) noexcept { return { _mm_cvtps_pd (a.v) }; }
/** Lanes 2 and 3 of a, widened. */
inline Double2 highToDouble (Float4 a) noexcept { return { _mm_cvtps_pd (_mm_movehl_ps (a.v, a.v)) }; }
/** Both lanes rounded to float in lanes 0 and 1; lanes 2 and 3 are 0. */
inline Float4 toFloat (Double2 a) noexcept { return { _mm_cvtpd_ps (a.v) }; }
/** Lanes 0 and 1 from lo, lanes 2 and 3 from hi, each rounded to float. */
inline Float4 toFloat (Double2 lo, Double2 hi) noexcept { return { _mm_movelh_ps (_mm_cvtpd_ps (lo.v), _mm_cvtpd_ps (hi.v)) }; }

#else

struct Float4
{
    float v[4];
};

struct Double2
{
    double v[2];
};

template <typename Op>
inline Float4 map4 (Float4 a, Float4 b, Op op) noexcept
{
    return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
}

inline Float4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
inline void store (float* p, Float4 a) noexcept { std::memcpy (p, a.v, sizeof (a.v)); }
inline Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
inline Float4 make (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
inline Float4 zero4() noexcept { return broadcast (0.0f); }

inline Float4 operator+ (Float4 a, Float4 b) noexcept { return map4 (a, b, [] (float x, float y) { return x + y; }); }
inline Float4 operator- (Float4 a, Float4 b) noexcept { return map4 (a, b, [] (float x, float y) { return x - y; }); }
inline Float4 operator* (Float4 a, Float4 b) noexcept { return map4 (a, b, [] (float x, float y) { return x * y; }); }
inline Float4 operator/ (Float4 a, Float4 b) noexcept { return map4 (a, b, [] (float x, float y) { return x / y; }); }
inline Float4 min (Float4 a, Float4 b) noexcept { return map4 (a, b, [] (float x, float y) { return x < y ? x : y; }); }
inline Float4 max (Float4 a, Float4 b) noexcept { return map4 (a, b, [] (float x, float y) { return x > y ? x : y; }); }
inline Float4 abs (Float4 a) noexcept { return map4 (a, a, [] (float x, float) { return std::fabs (x); }); }
inline Float4 signBits (Float4 a) noexcept { return map4 (a, a, [] (float x, float) { return std::copysign (0.0f, x); }); }
inline Float4 withSign (Float4 a, Float4 sign) noexcept { return map4 (a, sign, [] (float x, float s) { return std::copysign (x, s); }); }

inline Float4 lessThan (Float4 a, Float4 b) noexcept { return map4 (a, b, [] (float x, float y) { return x < y ? 1.0f : 0.0f; }); }
inline Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse) noexcept
{
    return { { mask.v[0] != 0.0f ? ifTrue.v[0] : ifFalse.v[0], mask.v[1] != 0.0f ? ifTrue.v[1] : ifFalse.v[1],
               mask.v[2] != 0.0f ? ifTrue.v[2] : ifFalse.v[2], mask.v[3] != 0.0f ? ifTrue.v[3] : ifFalse.v[3] } };
}
inline bool anyLane (Float4 mask) noexcept { return mask.v[0] != 0.0f || mask.v[1] != 0.0f || mask.v[2] != 0.0f || mask.v[3] != 0.0f; }

inline Float4 truncate (Float4 x) noexcept { return map4 (x, x, [] (float a, float) { return std::trunc (a); }); }

template <int i>
inline Float4 splat (Float4 a) noexcept { return broadcast (a.v[i]); }

inline float first (Float4 a) noexcept { return a.v[0]; }

template <int k>
inline Float4 shiftLanesUp (Float4 a) noexcept
{
    Float4 r = zero4();
    for (int i = k; i < 4; ++i)
        r.v[i] = a.v[i - k];
    return r;
}

inline float selectAtLeast (float a, float b, float ifTrue, float ifFalse) noexcept { return a >= b ? ifTrue : ifFalse; }

inline void transpose (Float4& r0, Float4& r1, Float4& r2, Float4& r3) noexcept
{
    const Float4 a = r0, b = r1, c = r2, d = r3;
    r0 = { { a.v[0], b.v[0], c.v[0], d.v[0] } };
    r1 = { { a.v[1], b.v[1], c.v[1], d.v[1] } };
    r2 = { { a.v[2], b.v[2], c.v[2], d.v[2] } };
    r3 = { { a.v[3], b.v[3], c.v[3], d.v[3] } };
}

inline Float4 sumLanesPairwise (Float4 a, Float4 b) noexcept
{
    return { { (a.v[0] + a.v[2]) + (a.v[1] + a.v[3]), (b.v[0] + b.v[2]) + (b.v[1] + b.v[3]),
               a.v[1] + a.v[3], b.v[1] + b.v[3] } };
}

struct Int4
{
    int v[4];
};

inline Int4 truncateToInt (Float4 x) noexcept { return { { (int) x.v[0], (int) x.v[1], (int) x.v[2], (int) x.v[3] } }; }
inline Int4 broadcastInt (int x) noexcept { return { { x, x, x, x } }; }
inline Int4 makeInt (int a, int b, int c, int d) noexcept { return { { a, b, c, d } }; }
inline Int4 operator+ (Int4 a, Int4 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
inline Int4 operator- (Int4 a, Int4 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
inline Int4 addBelow (Int4 a, int bound, int add) noexcept
{
    for (int& x : a.v)
        x += x < bound ? add : 0;
    return a;
}
inline void store (int* p, Int4 a) noexcept { std::memcpy (p, a.v, sizeof (a.v)); }

inline Double2 load (const double* p) noexcept { return { { p[0], p[1] } }; }
inline void store (double* p, Double2 a) noexcept { p[0] = a.v[0]; p[1] = a.v[1]; }
inline Double2 broadcast (double x) noexcept { return { { x, x } }; }
inline Double2 zero2() noexcept { return broadcast (0.0); }
inline Double2 operator+ (Double2 a, Double2 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Double2 operator- (Double2 a, Double2 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
inline Double2 operator* (Double2 a, Double2 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
inline Double2 operator/ (Double2 a, Double2 b) noexcept { return { { a.v[0] / b.v[0], a.v[1] / b.v[1] } }; }

inline Double2 lowToDouble (Float4 a) noexcept { return { { (double) a.v[0], (double) a.v[1] } }; }
inline Double2 highToDouble (Float4 a) noexcept { return { { (double) a.v[2], (double) a.v[3] } }; }
inline Float4 toFloat (Double2 a) noexcept { return { { (float) a.v[0], (float) a.v[1], 0.0f, 0.0f } }; }
inline Float4 toFloat (Double2 lo, Double2 hi) noexcept { return { { (float) lo.v[0], (float) lo.v[1], (float) hi.v[0], (float) hi.v[1] } }; }

#endif

} // namespace vobrak::engine::simd
