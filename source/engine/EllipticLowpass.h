#pragma once

#include "Simd.h"

#include <array>
#include <vector>

namespace vobrak::engine
{

/** A steep elliptic (Cauer) low-pass, run as a cascade of second-order sections in
    double precision with an independent state per channel.

    It guards the tone filter's rate change: once as the interpolator after zero
    stuffing and once as the decimator before sub-samples are dropped. The design
    uses a fixed 0.01 dB pass-band ripple and 90 dB of stop-band attenuation, so only
    the rate and the two band edges are given. */
class EllipticLowpass
{
public:
    /** b0, b1, b2, a0, a1, a2; a0 is always 1 and kept only so the layout is the usual one. */
    using Section = std::array<double, 6>;

    static constexpr int numChannels = 2;
    static constexpr double passbandRippleDb = -0.01;
    static constexpr double stopbandGainDb = -90.0;

    /** Designs the cascade and zeroes both channels' states. Allocates: call it only
        while preparing, never from the audio path. */
    void design (float rate, float passbandEdge, float stopbandEdge);

    /** Runs one sample through every section of the cascade with the channel's states
        (channel 0 or 1). */
    double processSample (double x, int channel) noexcept;

    /** Runs `length` consecutive samples of both channels through the cascade in place, lane
        c of samples[t] being channel c's sample t: the path the tone filter runs.

        It realises the same transfer function as processSample in fewer operations. Each
        section's gain b0 is taken out and multiplied into one cascade gain that the caller
        applies (getCascadeGain), and each section runs in direct form II on its own states:
            w = x − a1 w1 − a2 w2,   y = (w + c2 w2) + c1 w1,   c1 = b1 / b0, c2 = b2 / b0.
        When every section's zero pair lies on the unit circle (hasUnitCircleZeros, true for
        every even-order design), c2 is 1 and unitZeros = true drops its multiplication:
        3 multiplications and 4 additions a section instead of 5 and 4. The results agree with
        processSample to rounding (about 1e-15 relative). The stereo path keeps states of its
        own, apart from processSample's; reset and design clear both.

        fixedSections, when not 0, must be the designed number of sections: the loops are
        then unrolled. */
    template <int length, int fixedSections, bool unitZeros>
    KORVANE_ALWAYS_INLINE void processStereo (simd::Double2* samples) noexcept;

    /** A section of the stereo path: c1, c2, a1, a2, each in both lanes. */
    using LaneSection = std::array<simd::Double2, 4>;

    /** A section's direct form II state for the stereo path, both channels as lanes. */
    struct LaneState
    {
        simd::Double2 w1 = simd::zero2();
        simd::Double2 w2 = simd::zero2();
    };

    /** The stereo path's coefficients and states, for a kernel that runs this cascade in
        wider registers together with another one (the tone filter's AVX kernel). */
    const LaneSection* getLaneSections() const noexcept { return laneSections.data(); }
    LaneState* getLaneStates() noexcept { return laneStates.data(); }

    /** The product of the sections' b0, which processStereo leaves to the caller. */
    double getCascadeGain() const noexcept { return cascadeGain; }

    /** Whether every section has c2 = 1 to within 1e-9, so processStereo may take it as 1. */
    bool hasUnitCircleZeros() const noexcept { return unitCircleZeros; }

    void reset() noexcept;

    int getOrder() const noexcept { return order; }
    int getNumSections() const noexcept { return (int) sections.size(); }
    const std::vector<Section>& getSections() const noexcept { return sections; }

private:
    /** One section's transposed direct form II state, both channels side by side. */
    struct State
    {
        alignas (16) double z1[numChannels] {};
        alignas (16) double z2[numChannels] {};
    };

    double designRate = 0.0;
    double passbandEdgeHz = 0.0;
    double stopbandEdgeHz = 0.0;
    int order = 0;
    std::vector<Section> sections;
    std::vector<State> states;

    std::vector<LaneSection> laneSections;
    std::vector<LaneState> laneStates;
    double cascadeGain = 0.0;
    bool unitCircleZeros = false;
};

template <int length, int fixedSections, bool unitZeros>
KORVANE_ALWAYS_INLINE void EllipticLowpass::processStereo (simd::Double2* samples) noexcept
{
    const int count = fixedSections > 0 ? fixedSections : (int) laneSections.size();
    if (fixedSections == 0 && count == 0)
    {
        for (int t = 0; t < length; ++t)
            samples[t] = simd::zero2();
        return;
    }

    const LaneSection* c = laneSections.data();
    LaneState* state = laneStates.data();

    for (int s = 0; s < count; ++s)
    {
        simd::Double2 w1 = state[s].w1;
        simd::Double2 w2 = state[s].w2;

        for (int t = 0; t < length; ++t)
        {
            const simd::Double2 w = samples[t] - c[s][2] * w1 - c[s][3] * w2;
            const simd::Double2 ends = unitZeros ? w + w2 : w + c[s][1] * w2;
            samples[t] = ends + c[s][0] * w1;
            w2 = w1;
            w1 = w;
        }

        state[s].w1 = w1;
        state[s].w2 = w2;
    }
}

} // namespace vobrak::engine
