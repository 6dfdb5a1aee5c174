#pragma once

#include "ParameterSmoother.h"

#include <array>

namespace vobrak::engine::reference
{

/** A stereo delay line whose delay time moves sample by sample, read with cubic
    (Catmull-Rom) interpolation, mixed with its undelayed input.

    The rings live inside the object (about 1.5 MB): give it static or heap storage,
    never the stack. */
class LagDelay
{
public:
    static constexpr int ringLength = 192000;

    /** Leaves the rings and write positions as they are: audio keeps flowing through
        a change of sample rate. */
    void prepare (float engineRate) noexcept;

    /** directGain: share of the undelayed input; wetGain: share of the delayed signal. */
    void setTargets (float directGain, float wetGain) noexcept;

    /** signal: two channels of n samples, replaced in place by the lag's output.
        delaySeconds: two channels of n delay times in seconds. */
    void process (float* const* signal, const float* const* delaySeconds, int n) noexcept;

    /** Silences both rings. */
    void clear() noexcept;

    int getWriteIndex (int channel) const noexcept { return writeIndices[(size_t) channel]; }

private:
    void processChannel (int channel, float* samples, const float* delaySeconds, int n) noexcept;

    float rate = 44100.0f;
    ParameterSmoother directGainSmoother { 5.0f, 0.0f };
    ParameterSmoother wetGainSmoother { 5.0f, 0.0f };
    std::array<int, 2> writeIndices {};
    std::array<std::array<float, ringLength>, 2> rings {};
};

} // namespace vobrak::engine::reference
