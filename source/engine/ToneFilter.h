#pragma once

#include "EllipticLowpass.h"
#include "ParameterSmoother.h"
#include "Simd.h"

#include <array>
#include <cstdint>

// GCC on x86 also builds a wide twin of the kernel for AVX with fused multiply-adds, chosen
// at run time on processors that have both (the build itself still targets plain x86-64).
#if defined(__GNUC__) && ! defined(__clang__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
 #define KORVANE_WIDE_TONE_KERNEL 1
#else
 #define KORVANE_WIDE_TONE_KERNEL 0
#endif

namespace vobrak::engine
{

/** The saturating ladder: four inverting trapezoidal integrators in a negative
    feedback loop, solved without a unit delay, whose states pass through an offset
    tanh so that loud input bends the filter's own memory.

    A weighted sum of the input and the four stage outputs morphs from low-pass to
    high-pass at 6 to 24 dB per octave. Below 88.2 kHz the ladder runs at twice the
    engine rate between two elliptic low-passes, so the harmonics the saturation
    creates above the engine's Nyquist frequency are removed before decimation. */
class ToneFilter
{
public:
    static constexpr int numChannels = 2;
    static constexpr int numStages = 4;
    static constexpr int numWeights = numStages + 1;

    /** The largest oversampling factor prepare accepts; the engine uses 1 and 2. */
    static constexpr int maxOversamplingFactor = 8;

    /** Pass-band and stop-band edges of the oversampling filters, relative to the engine
        rate: 20000 Hz and 22049 Hz at 44.1 kHz. */
    static constexpr float passbandEdgeRatio = 0.4535147f;
    static constexpr float stopbandEdgeRatio = 0.4999773f;

    /** Prepares the smoothers at oversamplingFactor * engineRate, zeroes the ladder and
        designs both elliptic filters. Allocates. */
    void prepare (float engineRate, std::uint64_t oversamplingFactor);

    /** Once per block, from the knob positions of TONEFreq, TONEColor and TONEQ and the
        raw choice index of TONESlope (0 … 3 as a float). */
    void setTargets (float freqKnob, float colour, float resonanceKnob, float slopeIndex) noexcept;

    /** Linear level correction for the current colour and slope; not smoothed. */
    float getGainCompensation() const noexcept { return gainCompensation; }

    /** Advances the smoothers by n, then filters n engine-rate samples (n <= maxSliceLength)
        of both channels in place: channels[0] left, channels[1] right. */
    void process (float* const* channels, int n) noexcept;

    /** Silences the ladder and both elliptic filters, keeping the design and the glides. */
    void reset() noexcept;

    /** Whether process runs the wide kernel: where the chosen kernel target has AVX2 (and so
        FMA), for the engine's two designs. It performs the plain SSE2 kernel's arithmetic with
        fused multiply-adds, so the two differ by rounding only. */
    bool isWideKernelInUse() const noexcept;

    /** Solves the ladder loop for one sub-sample: given the integrator states, the ladder
        input, the integrator gain g, the feedback k and h = 1 / ((1 + g)^4 + k g^4),
        writes the four stage outputs. Every output depends on the previous states only. */
    static void solveStages (const std::array<float, numStages>& states, float input,
                             float g, float k, float h,
                             std::array<float, numStages>& outputs) noexcept;

    float getStageState (int stage, int channel) const noexcept
    {
        return stageStates[(size_t) channel][(size_t) stage] * inverseDrive;
    }
    std::uint64_t getOversamplingFactor() const noexcept { return oversamplingFactor; }

    /** Colour-slope grid lookup, shared by the weights and the gain compensation:
        rows are colours 0, 1/3, 2/3 and 1, columns 6, 12, 18 and 24 dB per octave. */
    using Grid = std::array<std::array<float, 4>, 4>;
    static float readGrid (const Grid& grid, float rowCoordinate, float columnCoordinate) noexcept;

private:
    /** Coefficients of one engine-rate sample, shared by both channels and every sub-sample.
        With s the four states and I the ladder input, the solved stage outputs are
        y = M s + m I (M and m from the closed form). The kernel needs only
        - the argument of the saturators, v = drive (2 y − s) + bias
              = stateColumns · s + inputColumn · I + bias, and
        - the weighted output, w0 I + w · y = outputWeights · s + inputWeight · I,
        both linear in the previous states, so each sub-sample costs two small dot
        products and one four-lane tanh per channel. */
    struct SampleCoefficients
    {
        simd::Float4 stateColumns[numStages];   // drive · inverseDrive · (2 M − 1), by columns
        simd::Float4 inputColumn;               // 2 drive m
        simd::Float4 outputWeights;             // inverseDrive · Mᵀ w
        float inputWeight;                      // w0 + w · m
    };

    template <int fixedFactor, int fixedSections, bool unitZeros>
    void run (float* const* channels, int n) noexcept;

#if KORVANE_WIDE_TONE_KERNEL
    template <int fixedFactor, int fixedSections>
    void runWide (float* const* channels, int n) noexcept;

    /** computeCoefficients for engine samples first … first + 7, eight lanes wide. */
    void computeCoefficientsWide (int first, SampleCoefficients* out) const noexcept;
#endif

    /** Coefficients for engine samples first … first + 3, from the smoothers' values. */
    KORVANE_ALWAYS_INLINE void computeCoefficients (int first, SampleCoefficients* out) const noexcept;

    float samplePeriod = 1.0f / 44100.0f;
    std::uint64_t oversamplingFactor = 1;

    ParameterSmoother cutoffSmoother;
    ParameterSmoother resonanceSmoother;
    std::array<ParameterSmoother, numWeights> weightSmoothers;

    float drive = 1.0f;
    float inverseDrive = 1.0f;
    float bias = 0.0f;
    float biasOffset = 0.0f;
    float fusedBiasOffset = 0.0f;   // the same, as the wide kernel's fused tanh computes it

    float gainCompensation = 1.0f;

    // The integrator states before the inverse drive, tanh (…) − biasOffset, so that the
    // kernel's update ends with the subtraction; the coefficients carry inverseDrive. The
    // stage outputs are never needed after a sub-sample, so they are not kept.
    std::array<std::array<float, numStages>, numChannels> stageStates {};

    EllipticLowpass upsampler;
    EllipticLowpass downsampler;
};

} // namespace vobrak::engine
