// Eight floats and four doubles as one value, for the wide kernels. Include this only inside
// a region compiled for AVX (see ToneFilter.cpp and LagDelay.cpp): every function here uses
// AVX instructions, and multiplyAdd needs FMA as well. Each operator is the IEEE operation
// lane by lane; multiplyAdd is the fused one.

#pragma once

#include "Simd.h"

#include <immintrin.h>

namespace vobrak::engine::simd
{

struct Float8
{
    __m256 v;
};

struct Double4
{
    __m256d v;
};

/** Lanes 0 … 3 from low, 4 … 7 from high. */
inline Float8 combine (Float4 low, Float4 high) noexcept { return { _mm256_set_m128 (high.v, low.v) }; }
inline Float4 lowHalf (Float8 a) noexcept { return { _mm256_castps256_ps128 (a.v) }; }
inline Float4 highHalf (Float8 a) noexcept { return { _mm256_extractf128_ps (a.v, 1) }; }

inline Float8 broadcast8 (float x) noexcept { return { _mm256_set1_ps (x) }; }
inline Float8 load8 (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
inline Float8 zero8() noexcept { return { _mm256_setzero_ps() }; }

/** Within each half, transposes the 4 x 4 matrix whose rows are r0 … r3 (rows of lanes
    0 … 3, and separately rows of lanes 4 … 7). */
inline void transposeHalves (Float8& r0, Float8& r1, Float8& r2, Float8& r3) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (r0.v, r1.v);
    const __m256 t1 = _mm256_unpacklo_ps (r2.v, r3.v);
    const __m256 t2 = _mm256_unpackhi_ps (r0.v, r1.v);
    const __m256 t3 = _mm256_unpackhi_ps (r2.v, r3.v);
    r0.v = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0));
    r1.v = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2));
    r2.v = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0));
    r3.v = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2));
}
inline Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
inline Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
inline Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
inline Float8 operator/ (Float8 a, Float8 b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }
inline Float8 multiplyAdd (Float8 a, Float8 b, Float8 c) noexcept { return { _mm256_fmadd_ps (a.v, b.v, c.v) }; }

/** Within each half, every lane set to lane i of that half. */
template <int i>
inline Float8 splatHalves (Float8 a) noexcept { return { _mm256_shuffle_ps (a.v, a.v, _MM_SHUFFLE (i, i, i, i)) }; }

// The names fastTanh's evaluations look up (found by argument-dependent lookup).
inline Float8 minimum (Float8 a, Float8 b) noexcept { return { _mm256_min_ps (a.v, b.v) }; }
inline Float8 maximum (Float8 a, Float8 b) noexcept { return { _mm256_max_ps (a.v, b.v) }; }
inline Float8 constant (Float8, float value) noexcept { return broadcast8 (value); }

/** Lanes 0, 1 from low and 2, 3 from high. */
inline Double4 combine (Double2 low, Double2 high) noexcept { return { _mm256_set_m128d (high.v, low.v) }; }
inline Double2 lowHalf (Double4 a) noexcept { return { _mm256_castpd256_pd128 (a.v) }; }
inline Double2 highHalf (Double4 a) noexcept { return { _mm256_extractf128_pd (a.v, 1) }; }
inline Double4 operator+ (Double4 a, Double4 b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
inline Double4 operator- (Double4 a, Double4 b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
inline Double4 operator* (Double4 a, Double4 b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }

} // namespace vobrak::engine::simd
