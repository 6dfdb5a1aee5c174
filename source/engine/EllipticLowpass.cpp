#include "EllipticLowpass.h"

#include "OnePoleCoefficient.h"

#include <cmath>
#include <complex>

namespace vobrak::engine
{

namespace
{
    using Complex = std::complex<double>;

    constexpr double halfPi = pi / 2.0;

    // Four descending Landen steps take any modulus used here close enough to 0 that
    // the elliptic functions reduce to their circular limits. The count is part of the
    // design: the order decision below depends on it near the edges of its range.
    constexpr int landenSteps = 4;
    using LandenModuli = std::array<double, landenSteps>;

    LandenModuli landenModuli (double k)
    {
        LandenModuli moduli {};
        for (auto& m : moduli)
        {
            k = std::pow (k / (1.0 + std::sqrt (1.0 - k * k)), 2.0);
            m = k;
        }
        return moduli;
    }

    /** Complete elliptic integral of the first kind, K(k) = pi/2 * prod (1 + k_n). */
    double completeEllipticIntegral (double k)
    {
        double result = halfPi;
        for (auto m : landenModuli (k))
            result *= 1.0 + m;
        return result;
    }

    /** Ascending Landen recursion from the circular limit back up to modulus k:
        w <- (1 + k_n) w / (1 + k_n w^2). Shared by cd and sn, which differ only in
        their limit (cos or sin). */
    Complex ascend (Complex w, double k)
    {
        const auto moduli = landenModuli (k);
        for (int n = landenSteps - 1; n >= 0; --n)
            w = (1.0 + moduli[(size_t) n]) * w / (1.0 + moduli[(size_t) n] * w * w);
        return w;
    }

    /** cd(u K, k), u in units of the quarter period K. */
    Complex cde (Complex u, double k) { return ascend (std::cos (u * halfPi), k); }

    /** sn(u K, k), u in units of the quarter period K. */
    Complex sne (Complex u, double k) { return ascend (std::sin (u * halfPi), k); }

    /** Inverse of sne: the u with sn(u K, k) = w, found by descending Landen steps down
        to the circular limit. Complex throughout, because it is evaluated at j / eps. */
    Complex asne (Complex w, double k)
    {
        const auto moduli = landenModuli (k);
        double previous = k;
        for (auto m : moduli)
        {
            w = w / (1.0 + std::sqrt (1.0 - w * w * previous * previous)) * 2.0 / (1.0 + m);
            previous = m;
        }
        return std::asin (w) / halfPi;
    }

    /** Bilinear map of an analog pole or zero (pre-warped with tan, no 2/T factor). */
    Complex bilinear (Complex s) { return (1.0 + s) / (1.0 - s); }
} // namespace

void EllipticLowpass::design (float rate, float passbandEdge, float stopbandEdge)
{
    designRate = rate;
    passbandEdgeHz = passbandEdge;
    stopbandEdgeHz = stopbandEdge;

    const double omegaP = std::tan (pi * passbandEdgeHz / designRate);
    const double omegaS = std::tan (pi * stopbandEdgeHz / designRate);

    const double gainP = std::pow (10.0, passbandRippleDb / 20.0);
    const double gainS = std::pow (10.0, stopbandGainDb / 20.0);
    const double epsP = std::sqrt (1.0 / (gainP * gainP) - 1.0);
    const double epsS = std::sqrt (1.0 / (gainS * gainS) - 1.0);

    const double k = omegaP / omegaS;   // selectivity
    const double k1 = epsP / epsS;      // discrimination

    const double kK = completeEllipticIntegral (k);
    const double kKp = completeEllipticIntegral (std::sqrt (1.0 - k * k));
    const double k1K = completeEllipticIntegral (k1);
    const double k1Kp = completeEllipticIntegral (std::sqrt (1.0 - k1 * k1));

    order = (int) std::ceil (k1Kp * kK / (k1K * kKp));

    const int r = order % 2;
    const int numPairs = (order - r) / 2;
    const Complex j (0.0, 1.0);

    // Real for a real eps: the imaginary shift that puts the poles at the ripple level.
    const Complex v0 = -j * asne (j / epsP, k1) / (double) order;

    sections.clear();
    sections.reserve ((size_t) (numPairs + r));

    if (r == 1)
    {
        // A real pole and a zero at Nyquist; (1 - p) / 2 gives unity gain at DC.
        const double p = std::real (bilinear (omegaP * j * sne (j * v0, k)));
        const double g = 0.5 * (1.0 - p);
        sections.push_back ({ g, g, 0.0, 1.0, -p, 0.0 });
    }

    for (int i = 1; i <= numPairs; ++i)
    {
        const double u = (2.0 * i - 1.0) / (double) order;
        const Complex poleA = omegaP * j * cde (u - j * v0, k);
        const Complex zeroA = omegaP * j / (k * cde (u, k));

        const Complex p = bilinear (poleA);
        const Complex z = bilinear (zeroA);

        // Chosen so the section's numerator and denominator agree at z = 1: every
        // section, and so the cascade, has a gain of exactly 1 at DC.
        const double gain = std::norm ((1.0 - p) / (1.0 - z));

        sections.push_back ({ gain,
                              -2.0 * gain * z.real(),
                              gain * std::norm (z),
                              1.0,
                              -2.0 * p.real(),
                              std::norm (p) });
    }

    normalisedSections.clear();
    normalisedSections.reserve (sections.size());
    cascadeGain = sections.empty() ? 0.0 : 1.0;
    unitCircleZeros = ! sections.empty();
    for (const auto& section : sections)
    {
        const double c2 = section[2] / section[0];
        cascadeGain *= section[0];
        unitCircleZeros = unitCircleZeros && std::abs (c2 - 1.0) < 1.0e-9;
        normalisedSections.push_back ({ section[1] / section[0], c2, section[4], section[5] });
    }
}

} // namespace vobrak::engine
