#pragma once

#include "ParameterSmoother.h"

#include <array>

namespace vobrak::engine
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

    /** Each ring is followed by a copy of its first three elements, so the four neighbours
        of any read position are four consecutive floats, wrap-around or not. */
    static constexpr int guardLength = 3;
    using Ring = std::array<float, ringLength + guardLength>;

    /** Writes x at position w of a ring, and into its guard copy when w is among the first
        elements. */
    static void write (Ring& ring, int w, float x) noexcept
    {
        ring[(size_t) w] = x;
        if (w < guardLength)
            ring[(size_t) (ringLength + w)] = x;
    }

private:
    float rate = 44100.0f;
    ParameterSmoother directGainSmoother { 5.0f, 0.0f };
    ParameterSmoother wetGainSmoother { 5.0f, 0.0f };
    std::array<int, 2> writeIndices {};
    std::array<Ring, 2> rings {};
};

} // namespace vobrak::engine
