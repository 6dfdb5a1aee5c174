#include "StereoLfo.h"

#include "ClassicTanh.h"
#include "KernelTargets.h"
#include "Simd.h"

#include <algorithm>
#include <cmath>

#include <hwy/detect_targets.h>

// GCC on x86 also builds AVX2 and AVX-512 forms of the wave loop, chosen at run time.
#if defined(__GNUC__) && ! defined(__clang__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
 #define KORVANE_WIDE_LFO 1
#else
 #define KORVANE_WIDE_LFO 0
#endif

namespace vobrak::engine
{

namespace
{
    constexpr float smallestDrive = 1.0e-6f;

    /** The shaped wave at a phase: +1 at phase 0, −1 at phase 0.5. */
    inline float shapedWave (float phase, float drive, float driveTanh) noexcept
    {
        const float triangle = 2.0f * std::abs (2.0f * std::fmod (phase, 1.0f) - 1.0f) - 1.0f;

        // tanh(d·t) / tanh(d) tends to t as the drive goes to 0; taking the limit here
        // keeps a drive of exactly 0 (a smoother never given a target) from giving 0/0.
        if (drive < smallestDrive)
            return triangle;

        return classicTanh (drive * triangle) / driveTanh;
    }

    /** shapedWave for four samples at once, with the same operations lane by lane;
        driveTanh is classicTanh (drive), shared by the two channels. */
    inline simd::Float4 shapedWaves (simd::Float4 phase, simd::Float4 drive, simd::Float4 driveTanh) noexcept
    {
        using namespace simd;
        const Float4 one = broadcast (1.0f);
        const Float4 two = broadcast (2.0f);

        // fmod (phase, 1) is phase minus its integer part toward zero; from 2^23 up every
        // float is a whole number and fmod gives 0 (phase - phase is 0 there, NaN for NaN
        // and the infinities, like fmod).
        const Float4 exact = lessThan (abs (phase), broadcast (8388608.0f));
        const Float4 fraction = select (exact, phase - truncate (phase), phase - phase);
        const Float4 triangle = two * abs (two * fraction - one) - one;

        const Float4 shaped = classicTanh (drive * triangle) / driveTanh;
        return select (lessThan (drive, broadcast (smallestDrive)), triangle, shaped);
    }
}

#if KORVANE_WIDE_LFO

// The waves eight or sixteen samples at a time on processors with AVX2 or AVX-512: the same
// operations lane for lane as shapedWaves, so the same bits. The tanh's long dependency
// chain, not the arithmetic, limits the narrower forms; wider lanes do more work per chain.
namespace
{
    /** shapedWaves on L's lanes; offset (the right channel's width) may be null. */
    template <typename L>
    inline void shapedWavesLanes (const float* phase, const float* offset, const float* drive,
                                  const typename L::Float& driveTanh, float* out) noexcept
    {
        using F = typename L::Float;
        const F one = L::broadcast (1.0f);
        const F two = L::broadcast (2.0f);
        const F signMask = L::broadcast (-0.0f);

        F p = L::load (phase);
        if (offset != nullptr)
            p = L::add (p, L::load (offset));
        const F d = L::load (drive);

        const typename L::Mask exact = L::less (L::andNotBits (signMask, p), L::broadcast (8388608.0f));
        const F fraction = L::choose (exact, L::sub (p, L::toFloat (L::truncate (p))), L::sub (p, p));
        const F triangle = L::sub (L::mul (two, L::andNotBits (signMask, L::sub (L::mul (two, fraction), one))), one);

        F tanh;
        classicTanhLanes<L> (L::mul (d, triangle), tanh);
        L::store (out, L::choose (L::less (d, L::broadcast (smallestDrive)), triangle, L::div (tanh, driveTanh)));
    }

    /** Both channels' waves for samples 0 … count − 1 (a multiple of L's width) with a
        constant drive. */
    template <typename L>
    inline void constantDriveWavesLanes (const float* leftPhases, const float* rightPhases, const float* width,
                                         const float* shape, float driveTanh, int count, float* left, float* right) noexcept
    {
        const typename L::Float tanhOfDrive = L::broadcast (driveTanh);
        for (int i = 0; i < count; i += L::width)
        {
            shapedWavesLanes<L> (leftPhases + i, nullptr, shape + i, tanhOfDrive, left + i);
            shapedWavesLanes<L> (rightPhases + i, width + i, shape + i, tanhOfDrive, right + i);
        }
    }
}

// The lane operations below travel wrapped in structs, which every calling convention passes
// in memory, so the templates (compiled for plain x86-64 until they are inlined into the
// functions of these regions) have no wide registers in their signatures.
#pragma GCC push_options
#pragma GCC target ("avx2")

} // namespace vobrak::engine
// GCC 12's AVX-512 intrinsics start some results from an undefined register value, which
// its own uninitialised-use warning then reports inside the header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
namespace vobrak::engine
{

namespace
{
    struct Avx2Lanes
    {
        static constexpr int width = 8;
        struct Float
        {
            __m256 v;
        };
        struct Int
        {
            __m256i v;
        };
        using Mask = Float;   // all-ones or all-zeros lanes
        static Float load (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
        static void store (float* p, Float a) noexcept { _mm256_storeu_ps (p, a.v); }
        static Float broadcast (float v) noexcept { return { _mm256_set1_ps (v) }; }
        static Int broadcastInt (std::int32_t v) noexcept { return { _mm256_set1_epi32 (v) }; }
        static Float add (Float a, Float b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
        static Float sub (Float a, Float b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
        static Float mul (Float a, Float b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
        static Float div (Float a, Float b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }
        static Float min (Float a, Float b) noexcept { return { _mm256_min_ps (a.v, b.v) }; }
        static Float andBits (Float a, Float b) noexcept { return { _mm256_and_ps (a.v, b.v) }; }
        static Float orBits (Float a, Float b) noexcept { return { _mm256_or_ps (a.v, b.v) }; }
        static Float andNotBits (Float a, Float b) noexcept { return { _mm256_andnot_ps (a.v, b.v) }; }
        static Float atLeast (Float a, Float b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GE_OS) }; }
        static Float greater (Float a, Float b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OS) }; }
        static Float less (Float a, Float b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OS) }; }
        static Float unordered (Float a, Float b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_UNORD_Q) }; }
        static Int truncate (Float a) noexcept { return { _mm256_cvttps_epi32 (a.v) }; }
        static Float toFloat (Int a) noexcept { return { _mm256_cvtepi32_ps (a.v) }; }
        static Int asInt (Float a) noexcept { return { _mm256_castps_si256 (a.v) }; }
        static Float asFloat (Int a) noexcept { return { _mm256_castsi256_ps (a.v) }; }
        static Int addInt (Int a, Int b) noexcept { return { _mm256_add_epi32 (a.v, b.v) }; }
        static Int subInt (Int a, Int b) noexcept { return { _mm256_sub_epi32 (a.v, b.v) }; }
        static Int shiftToExponent (Int a) noexcept { return { _mm256_slli_epi32 (a.v, 23) }; }
        static Float lessInt (Int a, Int b) noexcept { return { _mm256_castsi256_ps (_mm256_cmpgt_epi32 (b.v, a.v)) }; }
        static Float choose (Mask mask, Float ifTrue, Float ifFalse) noexcept { return { _mm256_blendv_ps (ifFalse.v, ifTrue.v, mask.v) }; }
        static Float zeroUnless (Mask mask, Float a) noexcept { return { _mm256_and_ps (mask.v, a.v) }; }
        static Mask maskAndNot (Mask a, Mask b) noexcept { return { _mm256_andnot_ps (a.v, b.v) }; }
        static Float addToExponent (Float y, Int k) noexcept
        {
            return { _mm256_castsi256_ps (_mm256_add_epi32 (_mm256_castps_si256 (y.v), _mm256_slli_epi32 (k.v, 23))) };
        }
    };
}

__attribute__ ((flatten)) static void constantDriveWavesAvx2 (const float* leftPhases, const float* rightPhases,
                                                             const float* width, const float* shape, float driveTanh,
                                                             int count, float* left, float* right) noexcept
{
    constantDriveWavesLanes<Avx2Lanes> (leftPhases, rightPhases, width, shape, driveTanh, count, left, right);
}

#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target ("avx512f,avx512dq")
// AVX-512 brings fused multiply-adds, which the compiler would otherwise form from the
// separate multiplications and additions, rounding once where the classic code rounds twice.
#pragma GCC optimize ("fp-contract=off")

namespace
{
    /** Comparisons give the processor's own lane masks. */
    struct Avx512Lanes
    {
        static constexpr int width = 16;
        struct Float
        {
            __m512 v;
        };
        struct Int
        {
            __m512i v;
        };
        struct Mask
        {
            __mmask16 m;
        };
        static Float load (const float* p) noexcept { return { _mm512_loadu_ps (p) }; }
        static void store (float* p, Float a) noexcept { _mm512_storeu_ps (p, a.v); }
        static Float broadcast (float v) noexcept { return { _mm512_set1_ps (v) }; }
        static Int broadcastInt (std::int32_t v) noexcept { return { _mm512_set1_epi32 (v) }; }
        static Float add (Float a, Float b) noexcept { return { _mm512_add_ps (a.v, b.v) }; }
        static Float sub (Float a, Float b) noexcept { return { _mm512_sub_ps (a.v, b.v) }; }
        static Float mul (Float a, Float b) noexcept { return { _mm512_mul_ps (a.v, b.v) }; }
        static Float div (Float a, Float b) noexcept { return { _mm512_div_ps (a.v, b.v) }; }
        static Float min (Float a, Float b) noexcept { return { _mm512_min_ps (a.v, b.v) }; }
        static Float andBits (Float a, Float b) noexcept { return { _mm512_and_ps (a.v, b.v) }; }
        static Float orBits (Float a, Float b) noexcept { return { _mm512_or_ps (a.v, b.v) }; }
        static Float andNotBits (Float a, Float b) noexcept { return { _mm512_andnot_ps (a.v, b.v) }; }
        static Mask atLeast (Float a, Float b) noexcept { return { _mm512_cmp_ps_mask (a.v, b.v, _CMP_GE_OS) }; }
        static Mask greater (Float a, Float b) noexcept { return { _mm512_cmp_ps_mask (a.v, b.v, _CMP_GT_OS) }; }
        static Mask less (Float a, Float b) noexcept { return { _mm512_cmp_ps_mask (a.v, b.v, _CMP_LT_OS) }; }
        static Mask unordered (Float a, Float b) noexcept { return { _mm512_cmp_ps_mask (a.v, b.v, _CMP_UNORD_Q) }; }
        static Int truncate (Float a) noexcept { return { _mm512_cvttps_epi32 (a.v) }; }
        static Float toFloat (Int a) noexcept { return { _mm512_cvtepi32_ps (a.v) }; }
        static Int asInt (Float a) noexcept { return { _mm512_castps_si512 (a.v) }; }
        static Float asFloat (Int a) noexcept { return { _mm512_castsi512_ps (a.v) }; }
        static Int addInt (Int a, Int b) noexcept { return { _mm512_add_epi32 (a.v, b.v) }; }
        static Int subInt (Int a, Int b) noexcept { return { _mm512_sub_epi32 (a.v, b.v) }; }
        static Int shiftToExponent (Int a) noexcept { return { _mm512_slli_epi32 (a.v, 23) }; }
        static Mask lessInt (Int a, Int b) noexcept { return { _mm512_cmplt_epi32_mask (a.v, b.v) }; }
        static Float choose (Mask mask, Float ifTrue, Float ifFalse) noexcept { return { _mm512_mask_blend_ps (mask.m, ifFalse.v, ifTrue.v) }; }
        static Float zeroUnless (Mask mask, Float a) noexcept { return { _mm512_maskz_mov_ps (mask.m, a.v) }; }
        static Mask maskAndNot (Mask a, Mask b) noexcept { return { (__mmask16) (~a.m & b.m) }; }
        static Float addToExponent (Float y, Int k) noexcept
        {
            return { _mm512_castsi512_ps (_mm512_add_epi32 (_mm512_castps_si512 (y.v), _mm512_slli_epi32 (k.v, 23))) };
        }
    };
}

__attribute__ ((flatten)) static void constantDriveWavesAvx512 (const float* leftPhases, const float* rightPhases,
                                                               const float* width, const float* shape, float driveTanh,
                                                               int count, float* left, float* right) noexcept
{
    constantDriveWavesLanes<Avx512Lanes> (leftPhases, rightPhases, width, shape, driveTanh, count, left, right);
}

#pragma GCC pop_options

namespace
{
    /** The widest lanes the chosen kernel target runs the waves on: 16, 8 or 4. */
    int waveLanes() noexcept
    {
        const kernels::Target target = kernels::inUse();
        if ((target & (HWY_AVX3 | HWY_AVX3_DL)) != 0)
            return 16;
        return (target & HWY_AVX2) != 0 ? 8 : 4;
    }

    /** Both channels' waves for the first samples that the wide lanes cover with a constant
        drive; returns how many that is. */
    int constantDriveWavesWide (const float* leftPhases, const float* rightPhases, const float* width,
                                const float* shape, float driveTanh, int n, float* left, float* right) noexcept
    {
        const int lanes = waveLanes();
        const int count = lanes > 4 ? n - n % lanes : 0;
        if (lanes == 16)
            constantDriveWavesAvx512 (leftPhases, rightPhases, width, shape, driveTanh, count, left, right);
        else if (lanes == 8)
            constantDriveWavesAvx2 (leftPhases, rightPhases, width, shape, driveTanh, count, left, right);
        return count;
    }
}

#endif

void StereoLfo::prepare (float engineRate) noexcept
{
    constexpr float twoPi = 6.28318530717958647692f;

    for (auto& phasor : phasors)
        phasor.prepare (engineRate);

    widthSmoother.prepare (engineRate);
    outputCoefficient = std::clamp (1.0f - std::exp (-twoPi * 20.0f / engineRate), 0.0f, 1.0f);
}

void StereoLfo::setTargets (float rateHz, float width) noexcept
{
    for (auto& phasor : phasors)
        phasor.setRateTarget (rateHz);

    widthSmoother.setTarget (width);
}

void StereoLfo::process (int n, const SyncState& sync, const float* shape, const float* depth,
                         float* left, float* right, float* meterCopy) noexcept
{
    if (sync.enabled)
    {
        for (auto& phasor : phasors)
        {
            phasor.setRateTarget (sync.syncedRate);

            if (sync.firstSlice && sync.playing)
                phasor.setPhase (sync.hostPhase);
        }
    }

    widthSmoother.process (n);

    // Both phasors are always given the same rates, phases and preparations, and draw from
    // identically seeded generators, so the right one is at every moment a copy of the left
    // one: copying it gives exactly what running it would, at a fraction of the cost.
    phasors[0].process (n);
    phasors[1] = phasors[0];

    const float* leftPhases = phasors[0].getPhases();
    const float* rightPhases = phasors[1].getPhases();
    const float* width = widthSmoother.getValues();

    // The waves four samples at a time into the output arrays. The LFO moves the lag's
    // delay time, where a last-bit difference would be heard as a tiny shift of bright
    // content, so everything here keeps the plain operations, tanh included (classicTanh).
    // A glide moves one way only, so equal ends mean the drive, and its tanh, hold still.
    const bool constantDrive = n > 0 && shape[0] == shape[n - 1];
    const float firstDriveTanh = n > 0 ? classicTanh (shape[0]) : 0.0f;

    const auto waves = [&] (int first, simd::Float4 driveTanh) noexcept
    {
        using namespace simd;
        const Float4 drive = load (shape + first);
        store (left + first, shapedWaves (load (leftPhases + first), drive, driveTanh));
        store (right + first, shapedWaves (load (rightPhases + first) + load (width + first), drive, driveTanh));
    };

    int i = 0;
#if KORVANE_WIDE_LFO
    if (constantDrive)
        i = constantDriveWavesWide (leftPhases, rightPhases, width, shape, firstDriveTanh, n, left, right);
#endif
    if (constantDrive)
    {
        for (; i + 4 <= n; i += 4)
            waves (i, simd::broadcast (firstDriveTanh));
    }
    else
    {
        for (; i + 4 <= n; i += 4)
            waves (i, classicTanh (simd::load (shape + i)));
    }
    for (; i < n; ++i)
    {
        const float driveTanh = classicTanh (shape[i]);
        left[i] = shapedWave (leftPhases[i], shape[i], driveTanh);
        right[i] = shapedWave (rightPhases[i] + width[i], shape[i], driveTanh);
    }

    std::copy_n (left, n, meterCopy);

    // The 20 Hz smoothing, sample by sample; the two channels' recurrences overlap.
    float leftLast = outputStates[0];
    float rightLast = outputStates[1];
    for (i = 0; i < n; ++i)
    {
        leftLast += (left[i] * depth[i] - leftLast) * outputCoefficient;
        rightLast += (right[i] * depth[i] - rightLast) * outputCoefficient;
        left[i] = leftLast;
        right[i] = rightLast;
    }

    outputStates[0] = leftLast;
    outputStates[1] = rightLast;
}
} // namespace vobrak::engine
