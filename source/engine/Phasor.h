#pragma once

#include "ParameterSmoother.h"
#include "RandomSource.h"
#include "SyncState.h"

#include <array>
#include <cstdint>

namespace vobrak::engine
{

/** A phase running from 0 to 1 at a smoothed rate, drawing a new random level at
    every wrap. The LFO runs two of them; the random modulator one, whose held level
    is its stepped output. */
class Phasor
{
public:
    void prepare (float engineRate) noexcept;

    void setRateTarget (float hz) noexcept { rateSmoother.setTarget (hz); }
    void setPhase (float newPhase) noexcept { phase = newPhase; }
    void seed (std::uint32_t value) noexcept { random.seed (value); }

    /** While synchronised, takes the host's tempo as the rate target and, at the start of a
        block while the host plays, its position as the phase. */
    void follow (const SyncState& sync) noexcept;

    /** Advances the rate smoother by n, then the phase sample by sample.
        extraRate, when given, holds n rates in Hz added to the smoothed rate. */
    void process (int n, const float* extraRate = nullptr) noexcept;

    /** Phase and held level after each sample of the last slice. */
    const float* getPhases() const noexcept { return phases.data(); }
    const float* getHeldValues() const noexcept { return heldValues.data(); }

    float getPhase() const noexcept { return phase; }
    float getHeldValue() const noexcept { return heldValue; }

private:
    template <bool withExtraRate>
    void advance (int n, const float* extraRate) noexcept;

    float samplePeriod = 1.0f / 44100.0f;
    ParameterSmoother rateSmoother { 5.0f, 0.0f };
    float phase = 0.0f;
    float heldValue = 0.0f;
    RandomSource random;
    std::array<float, maxSliceLength> phases {};
    std::array<float, maxSliceLength> heldValues {};
};

} // namespace vobrak::engine
