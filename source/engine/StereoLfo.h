#pragma once

#include "ParameterSmoother.h"
#include "Phasor.h"
#include "SyncState.h"

#include <array>
#include <limits>

namespace vobrak::engine
{

/** A triangle bent towards a square by a drive, with the right channel's phase up to
    half a cycle ahead of the left's. Its depth-scaled output is smoothed at 20 Hz. */
class StereoLfo
{
public:
    void prepare (float engineRate) noexcept;

    /** Block targets: the free-running rate in Hz and the right channel's phase
        offset in cycles (0 … 0.5). */
    void setTargets (float rateHz, float width) noexcept;

    /** shape: the drive per sample; depth: the LFO depth per sample.
        Fills the two depth-scaled, smoothed contributions and the left wave before
        its depth (the meter's source). */
    void process (int n, const SyncState& sync, const float* shape, const float* depth,
                  float* left, float* right, float* meterCopy) noexcept;

    /** process() in two parts, for a frame that runs the smoothing beside other recurrences:
        first the shaped waves into left and right (the left also into meterCopy), then
        OutputSteps over them. */
    void makeWaves (int n, const SyncState& sync, const float* shape, float* left, float* right,
                    float* meterCopy) noexcept;

    /** The depth and the 20 Hz smoothing a sample at a time (see runSteps), in place over the
        waves in left and right. */
    class OutputSteps
    {
    public:
        OutputSteps (StereoLfo& l, const float* d, float* leftWave, float* rightWave) noexcept
            : lfo (l), depth (d), left (leftWave), right (rightWave), coefficient (l.outputCoefficient),
              leftLast (l.outputStates[0]), rightLast (l.outputStates[1])
        {
        }
        ~OutputSteps() { lfo.outputStates = { leftLast, rightLast }; }
        OutputSteps (const OutputSteps&) = delete;
        OutputSteps& operator= (const OutputSteps&) = delete;

        void operator() (int i) noexcept
        {
            leftLast += (left[i] * depth[i] - leftLast) * coefficient;
            rightLast += (right[i] * depth[i] - rightLast) * coefficient;
            left[i] = leftLast;
            right[i] = rightLast;
        }

    private:
        StereoLfo& lfo;
        const float* const depth;
        float* const left;
        float* const right;
        const float coefficient;
        float leftLast, rightLast;
    };

    /** The phase of the left channel's wave; the right's runs width ahead of it. */
    const Phasor& getPhasor() const noexcept { return phasor; }

private:
    // One phasor serves both channels: two would be given the same rates, phases and
    // preparations and draw from identically seeded generators, so the right would only ever
    // repeat the left.
    Phasor phasor;
    ParameterSmoother widthSmoother { 5.0f, 0.0f };
    float outputCoefficient = 0.0f;
    std::array<float, 2> outputStates {};

    // The drive last held still and its classic tanh: a drive rarely moves, and its tanh is
    // worth keeping across blocks (a NaN drive, equal to nothing, asks for the tanh anew).
    std::array<float, 2> heldDriveAndTanh { std::numeric_limits<float>::quiet_NaN(), 0.0f };
};

} // namespace vobrak::engine
