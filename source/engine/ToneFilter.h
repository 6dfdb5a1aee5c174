#pragma once

#include "EllipticLowpass.h"
#include "ParameterSmoother.h"

#include <array>
#include <cstdint>

namespace vobrak::engine
{

class ModulationSteps;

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
        of both channels in place: channels[0] left, channels[1] right. beside, when given, is
        run for samples 0 … n − 1 in order, in the gaps of the ladder's chain. */
    void process (float* const* channels, int n, ModulationSteps* beside = nullptr) noexcept;

    /** Silences the ladder and both elliptic filters, keeping the design and the glides. */
    void reset() noexcept;

    float getStageState (int stage, int channel) const noexcept
    {
        return ladder.stages[(size_t) (channel * numStages + stage)] * ladder.inverseDrive;
    }

    /** Colour-slope grid lookup, shared by the weights and the gain compensation:
        rows are colours 0, 1/3, 2/3 and 1, columns 6, 12, 18 and 24 dB per octave. */
    using Grid = std::array<std::array<float, 4>, 4>;
    static float readGrid (const Grid& grid, float rowCoordinate, float columnCoordinate) noexcept;

    /** Room for the elliptic designs' sections: the engine's have 6 and 1, and no rate and factor
        that prepare accepts needs more than 7. */
    static constexpr int maxSections = 16;

    /** The smoothers' values for a slice: the ladder's g and k and the output weights. */
    struct Glides
    {
        const float* cutoff;
        const float* resonance;
        const float* weights[numWeights];
    };

    /** What the ladder keeps from slice to slice. */
    struct LadderState
    {
        // The integrator states before the inverse drive, tanh (…) − tanh (bias), so that the
        // kernel's update ends with the subtraction; the coefficients carry inverseDrive. The
        // stage outputs are never needed after a sub-sample, so they are not kept. Left
        // stages, then right.
        std::array<float, numStages * numChannels> stages {};
        float drive = 1.0f;
        float inverseDrive = 1.0f;
        float bias = 0.0f;
    };

    /** The up-sampler and the down-sampler: one elliptic design, run twice. */
    struct Oversampling
    {
        int factor = 1;
        int sections = 0;
        double inputGain = 1.0;     // the cascade's gain times the factor, which zero stuffing divides out
        double outputGain = 1.0;    // the cascade's gain
        std::array<double, maxSections * 4> coefficients {};   // c1, c2, a1, a2 of each section
        // Both cascades' states side by side, since the kernel runs them together: w1 then w2
        // of each section, each in four lanes (up-sampler left and right, down-sampler left
        // and right).
        std::array<double, maxSections * 2 * 4> states {};
    };

    /** What the kernel reads and updates: one engine slice of both channels. */
    struct KernelArguments
    {
        float* const* channels;
        int n;
        Glides glides;
        LadderState& ladder;
        Oversampling& oversampling;
        ModulationSteps* beside;
    };

private:
    float samplePeriod = 1.0f / 44100.0f;

    ParameterSmoother cutoffSmoother;
    ParameterSmoother resonanceSmoother;
    std::array<ParameterSmoother, numWeights> weightSmoothers;

    float gainCompensation = 1.0f;

    LadderState ladder;
    Oversampling oversampling;

    // The up-sampler's and the down-sampler's design, which is the same.
    EllipticLowpass oversamplingFilter;
};

} // namespace vobrak::engine
