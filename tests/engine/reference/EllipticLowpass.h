#pragma once

#include <array>
#include <vector>

namespace vobrak::engine::reference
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

    void reset() noexcept;

    int getOrder() const noexcept { return order; }
    const std::vector<Section>& getSections() const noexcept { return sections; }

private:
    struct State
    {
        double z1 = 0.0;
        double z2 = 0.0;
    };

    double designRate = 0.0;
    double passbandEdgeHz = 0.0;
    double stopbandEdgeHz = 0.0;
    int order = 0;
    std::vector<Section> sections;
    std::array<std::vector<State>, numChannels> states;
};

} // namespace vobrak::engine::reference
