#pragma once

#include "ParameterSmoother.h"

#include <array>

// GCC on x86 also builds an AVX2 form of the delay line's loop, chosen at run time.
#if defined(__GNUC__) && ! defined(__clang__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
 #define KORVANE_WIDE_LAG 1
#else
 #define KORVANE_WIDE_LAG 0
#endif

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

private:
    void processChannel (int channel, float* samples, const float* delaySeconds, int n) noexcept;

#if KORVANE_WIDE_LAG
    /** processChannel's groups eight samples at a time, from the start for as long as they fit
        in n and stay clear of their own writes; returns where it stopped. */
    int processEights (float* ring, int& w, float* samples, const float* delaySeconds,
                       const float* direct, const float* wet, int n) noexcept;
#endif

    /** Writes x at position w of a ring, and into its guard copy when w is among the first
        elements. */
    static void write (float* ring, int w, float x) noexcept
    {
        ring[w] = x;
        if (w < guardLength)
            ring[ringLength + w] = x;
    }

    /** Each ring is followed by a copy of its first three elements, so the four neighbours
        of any read position are four consecutive floats, wrap-around or not. */
    static constexpr int guardLength = 3;

    float rate = 44100.0f;
    ParameterSmoother directGainSmoother { 5.0f, 0.0f };
    ParameterSmoother wetGainSmoother { 5.0f, 0.0f };
    std::array<int, 2> writeIndices {};
    std::array<std::array<float, ringLength + guardLength>, 2> rings {};
};

} // namespace vobrak::engine
