#include "LagDelay.h"

#include "KernelTargets.h"
#include "Simd.h"

#include <hwy/detect_targets.h>

#include <cmath>

namespace vobrak::engine
{

namespace
{
    // Far beyond the longest delay the modulation can ask for (49 ms), yet inside the ring.
    constexpr float maxDelaySamples = (float) (LagDelay::ringLength - 4);
}

#if KORVANE_WIDE_LAG

// processChannel's four-sample groups, eight samples at a time on processors with AVX2: the
// same operations lane for lane and no fused multiply-adds, so the same bits.
#pragma GCC push_options
#pragma GCC target ("avx2")

} // namespace vobrak::engine
#include "SimdWide.h"
namespace vobrak::engine
{

int LagDelay::processEights (float* ring, int& w, float* samples, const float* delaySeconds,
                             const float* direct, const float* wet, int n) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 two = _mm256_set1_ps (2.0f);
    const __m256 three = _mm256_set1_ps (3.0f);
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256i ringSize = _mm256_set1_epi32 (ringLength);

    // a + ringLength where a < 0: wraps a position into the ring.
    const auto wrapped = [&] (__m256i a) noexcept
    {
        return _mm256_add_epi32 (a, _mm256_and_si256 (_mm256_cmpgt_epi32 (_mm256_setzero_si256(), a), ringSize));
    };

    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 delay = _mm256_min_ps (_mm256_max_ps (_mm256_mul_ps (_mm256_loadu_ps (delaySeconds + i), _mm256_set1_ps (rate)),
                                                           _mm256_setzero_ps()),
                                            _mm256_set1_ps (maxDelaySamples));
        const __m256 truncated = _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (delay));
        const __m256 delayCeil = _mm256_add_ps (truncated, _mm256_and_ps (_mm256_cmp_ps (truncated, delay, _CMP_LT_OQ), one));

        // A group that would read among its own writes is left to the narrower path.
        if (_mm256_movemask_ps (_mm256_cmp_ps (delayCeil, _mm256_set1_ps (4.0f), _CMP_LT_OQ)) != 0)
            return i;

        const __m256 x = _mm256_loadu_ps (samples + i);
        const __m256i positions = wrapped (_mm256_add_epi32 (_mm256_set1_epi32 (w - ringLength), _mm256_setr_epi32 (1, 2, 3, 4, 5, 6, 7, 8)));
        alignas (32) int reads[8];
        _mm256_store_si256 ((__m256i*) reads, wrapped (_mm256_sub_epi32 (positions, _mm256_cvttps_epi32 (delayCeil))));

        if (w >= guardLength && w + 8 <= ringLength)
        {
            _mm256_storeu_ps (ring + w, x);
            w = w + 8 == ringLength ? 0 : w + 8;
        }
        else
        {
            for (int k = 0; k < 8; ++k)
            {
                write (ring, w, samples[i + k]);
                w = w + 1 == ringLength ? 0 : w + 1;
            }
        }

        // Row k holds the neighbours of samples k (low half) and k + 4 (high half); transposed,
        // row j holds neighbour j of all eight.
        const auto neighbours = [&] (int k) noexcept { return simd::Float4 { _mm_loadu_ps (ring + reads[k]) }; };
        simd::Float8 p0 = simd::combine (neighbours (0), neighbours (4));
        simd::Float8 p1 = simd::combine (neighbours (1), neighbours (5));
        simd::Float8 p2 = simd::combine (neighbours (2), neighbours (6));
        simd::Float8 p3 = simd::combine (neighbours (3), neighbours (7));
        simd::transposeHalves (p0, p1, p2, p3);

        const __m256 t = _mm256_sub_ps (delayCeil, delay);
        const __m256 t2 = _mm256_mul_ps (t, t);
        const __m256 t3 = _mm256_mul_ps (t2, t);
        const __m256 m1 = _mm256_mul_ps (_mm256_sub_ps (p2.v, p0.v), half);
        const __m256 m2 = _mm256_mul_ps (_mm256_sub_ps (p3.v, p1.v), half);
        const __m256 h1 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (two, t3), _mm256_mul_ps (three, t2)), one);
        const __m256 h2 = _mm256_add_ps (_mm256_sub_ps (t3, _mm256_mul_ps (two, t2)), t);
        const __m256 h3 = _mm256_sub_ps (_mm256_mul_ps (three, t2), _mm256_mul_ps (two, t3));
        const __m256 h4 = _mm256_sub_ps (t3, t2);
        const __m256 delayed = _mm256_add_ps (_mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (h1, p1.v), _mm256_mul_ps (h2, m1)),
                                                             _mm256_mul_ps (h3, p2.v)),
                                              _mm256_mul_ps (h4, m2));

        _mm256_storeu_ps (samples + i, _mm256_add_ps (_mm256_mul_ps (x, _mm256_loadu_ps (direct + i)),
                                                      _mm256_mul_ps (delayed, _mm256_loadu_ps (wet + i))));
    }
    return i;
}

#pragma GCC pop_options

#endif

void LagDelay::prepare (float engineRate) noexcept
{
    rate = engineRate;
    directGainSmoother.prepare (engineRate);
    wetGainSmoother.prepare (engineRate);
}

void LagDelay::clear() noexcept
{
    for (auto& ring : rings)
        ring.fill (0.0f);
}

void LagDelay::setTargets (float directGain, float wetGain) noexcept
{
    directGainSmoother.setTarget (directGain);
    wetGainSmoother.setTarget (wetGain);
}

void LagDelay::process (float* const* signal, const float* const* delaySeconds, int n) noexcept
{
    directGainSmoother.process (n);
    wetGainSmoother.process (n);

    processChannel (0, signal[0], delaySeconds[0], n);
    processChannel (1, signal[1], delaySeconds[1], n);
}

void LagDelay::processChannel (int channel, float* samples, const float* delaySeconds, int n) noexcept
{
    float* ring = rings[(size_t) channel].data();
    int w = writeIndices[(size_t) channel];
    const float* direct = directGainSmoother.getValues();
    const float* wet = wetGainSmoother.getValues();

    const auto wrap = [] (int index) noexcept { return index >= ringLength ? index - ringLength : index; };

    // One sample on its own: write, then read ceil(D) behind the next write position.
    const auto processOne = [&] (int i) noexcept
    {
        const float x = samples[i];
        write (ring, w, x);
        w = wrap (w + 1);

        // fmax and fmin also turn a NaN into a legal index, which a cast would not.
        const float delay = std::fmin (std::fmax (delaySeconds[i] * rate, 0.0f), maxDelaySamples);
        const float delayCeil = std::ceil (delay);

        // The base sits ceil(D) behind the next write position, so the interpolated
        // point ends up D − 2 samples behind the sample just written.
        int b = (w - (int) delayCeil) % ringLength;
        if (b < 0)
            b += ringLength;

        const float p0 = ring[b];
        const float p1 = ring[b + 1];
        const float p2 = ring[b + 2];
        const float p3 = ring[b + 3];

        const float t = delayCeil - delay;
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float m1 = (p2 - p0) * 0.5f;
        const float m2 = (p3 - p1) * 0.5f;
        const float delayed = (2.0f * t3 - 3.0f * t2 + 1.0f) * p1
                            + (t3 - 2.0f * t2 + t) * m1
                            + (3.0f * t2 - 2.0f * t3) * p2
                            + (t3 - t2) * m2;

        samples[i] = x * direct[i] + delayed * wet[i];
    };

    // Four samples at a time: the four writes first, then the four reads. That reorders
    // nothing as long as every read stays clear of the three later writes of its group, which
    // holds from ceil(D) = 4 up; the shortest delay the modulation asks for is over 40
    // samples, and a group that comes closer (a NaN delay reads at 0) goes one by one.
    int i = 0;
#if KORVANE_WIDE_LAG
    if ((kernels::inUse() & (HWY_AVX2 | HWY_AVX3 | HWY_AVX3_DL)) != 0)
        i = processEights (ring, w, samples, delaySeconds, direct, wet, n);
#endif
    for (; i + 4 <= n; i += 4)
    {
        using namespace simd;
        const Float4 delay = min (max (load (delaySeconds + i) * broadcast (rate), zero4()), broadcast (maxDelaySamples));

        // ceil for 0 <= delay < 2^31: truncate, then step up where that fell short.
        const Float4 truncated = truncate (delay);
        const Float4 delayCeil = truncated + select (lessThan (truncated, delay), broadcast (1.0f), zero4());

        if (anyLane (lessThan (delayCeil, broadcast (4.0f))))
        {
            for (int k = 0; k < 4; ++k)
                processOne (i + k);
            continue;
        }

        // The write position after each of the four writes, and each read base ceil(D)
        // behind it, both wrapped into the ring.
        const Float4 x = load (samples + i);
        const Int4 positions = addBelow (broadcastInt (w - ringLength) + makeInt (1, 2, 3, 4), 0, ringLength);
        alignas (16) int reads[4];
        store (reads, addBelow (positions - truncateToInt (delayCeil), 0, ringLength));

        if (w >= guardLength && w + 4 <= ringLength)
        {
            store (ring + w, x);   // clear of the guard and of the end
            w = w + 4 == ringLength ? 0 : w + 4;
        }
        else
        {
            for (int k = 0; k < 4; ++k)
            {
                write (ring, w, samples[i + k]);
                w = wrap (w + 1);
            }
        }

        // Row k: the four neighbours of sample k; transposed, row j holds neighbour j of all four.
        Float4 p0 = load (ring + reads[0]);
        Float4 p1 = load (ring + reads[1]);
        Float4 p2 = load (ring + reads[2]);
        Float4 p3 = load (ring + reads[3]);
        transpose (p0, p1, p2, p3);

        const Float4 half = broadcast (0.5f);
        const Float4 two = broadcast (2.0f);
        const Float4 three = broadcast (3.0f);
        const Float4 t = delayCeil - delay;
        const Float4 t2 = t * t;
        const Float4 t3 = t2 * t;
        const Float4 m1 = (p2 - p0) * half;
        const Float4 m2 = (p3 - p1) * half;
        const Float4 delayed = (two * t3 - three * t2 + broadcast (1.0f)) * p1
                             + (t3 - two * t2 + t) * m1
                             + (three * t2 - two * t3) * p2
                             + (t3 - t2) * m2;

        store (samples + i, x * load (direct + i) + delayed * load (wet + i));
    }

    for (; i < n; ++i)
        processOne (i);

    writeIndices[(size_t) channel] = w;
}

} // namespace vobrak::engine
