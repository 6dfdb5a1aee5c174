#pragma once

#include "ParameterSmoother.h"
#include "Phasor.h"
#include "SyncState.h"

#include <array>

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

    const Phasor& getLeftPhasor() const noexcept { return phasors[0]; }
    const Phasor& getRightPhasor() const noexcept { return phasors[1]; }

private:
    std::array<Phasor, 2> phasors;
    ParameterSmoother widthSmoother { 5.0f, 0.0f };
    float outputCoefficient = 0.0f;
    std::array<float, 2> outputStates {};
};

} // namespace vobrak::engine
