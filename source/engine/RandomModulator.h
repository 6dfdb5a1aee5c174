#pragma once

#include "ParameterSmoother.h"
#include "Phasor.h"
#include "SyncState.h"

#include <cstdint>

namespace vobrak::engine
{

/** Steps to a new random level at every wrap of its phasor and rounds the steps
    off with a resonant low-pass, whose Q decides how far each step overshoots. */
class RandomModulator
{
public:
    RandomModulator() noexcept;

    /** Also clears the smoothing filter's state; phase and held level run on. */
    void prepare (float engineRate) noexcept;

    void setTargets (float rateHz, float cutoffHz, float q) noexcept;
    void seed (std::uint32_t value) noexcept { phasor.seed (value); }

    /** speedKnob: the speed knob's position; below 0.01 the levels become a steady
        +1, also while synchronised. envToRate: extra rate in Hz per sample, used only
        while free-running. depth: the random depth per sample.
        Fills the depth-scaled output and the filtered level before its depth. */
    void process (int n, const SyncState& sync, float speedKnob, const float* envToRate,
                  const float* depth, float* out, float* meterCopy) noexcept;

    const Phasor& getPhasor() const noexcept { return phasor; }

    /** Restarts the cycle and the smoothing filter if an overflowing envelope has
        made either of them not a number, which would otherwise stop the steps for good. */
    void recoverFromNonFiniteState() noexcept;

private:
    Phasor phasor;

    // The filter's corner sits at a few hertz against a sample rate of tens of
    // kilohertz, where single-precision biquad coefficients lose the pole's position.
    double filterPeriod = 1.0 / 44100.0;
    ParameterSmoother cutoffSmoother;
    ParameterSmoother qSmoother;
    double z1 = 0.0;
    double z2 = 0.0;
};

} // namespace vobrak::engine
