#pragma once

#include <array>
#include <vector>

namespace vobrak::engine
{

/** The design of a steep elliptic (Cauer) low-pass as a cascade of second-order sections,
    run in double precision by the tone filter's kernel.

    It guards the tone filter's rate change: once as the interpolator after zero
    stuffing and once as the decimator before sub-samples are dropped. The design
    uses a fixed 0.01 dB pass-band ripple and 90 dB of stop-band attenuation, so only
    the rate and the two band edges are given. */
class EllipticLowpass
{
public:
    /** b0, b1, b2, a0, a1, a2; a0 is always 1 and kept only so the layout is the usual one. */
    using Section = std::array<double, 6>;

    static constexpr double passbandRippleDb = -0.01;
    static constexpr double stopbandGainDb = -90.0;

    /** Designs the cascade. Allocates: call it only while preparing, never from the audio path. */
    void design (float rate, float passbandEdge, float stopbandEdge);

    /** The sections as the tone filter's kernel runs them, with each section's gain b0 taken
        out and multiplied into one cascade gain that the caller applies (getCascadeGain).
        Each section runs in direct form II on its own states:
            w = x − a1 w1 − a2 w2,   y = (w + c2 w2) + c1 w1,   c1 = b1 / b0, c2 = b2 / b0.
        When every section's zero pair lies on the unit circle (hasUnitCircleZeros, true for
        every even-order design), c2 is 1 and a kernel may drop its multiplication:
        3 multiplications and 4 additions a section instead of 5 and 4. */
    struct NormalisedSection
    {
        double c1, c2, a1, a2;
    };
    const std::vector<NormalisedSection>& getNormalisedSections() const noexcept { return normalisedSections; }

    /** The product of the sections' b0, which the normalised sections leave to the caller. */
    double getCascadeGain() const noexcept { return cascadeGain; }

    /** Whether every section has c2 = 1 to within 1e-9, so a kernel may take it as 1. */
    bool hasUnitCircleZeros() const noexcept { return unitCircleZeros; }

    int getOrder() const noexcept { return order; }
    int getNumSections() const noexcept { return (int) sections.size(); }
    const std::vector<Section>& getSections() const noexcept { return sections; }

private:
    double designRate = 0.0;
    double passbandEdgeHz = 0.0;
    double stopbandEdgeHz = 0.0;
    int order = 0;
    std::vector<Section> sections;
    std::vector<NormalisedSection> normalisedSections;
    double cascadeGain = 0.0;
    bool unitCircleZeros = false;
};

} // namespace vobrak::engine
