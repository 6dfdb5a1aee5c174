#include "EllipticLowpass.h"
#include "NormalisedCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>

namespace
{
using vobrak::engine::EllipticLowpass;
using vobrak::engine::NormalisedCascade;

constexpr double pi = 3.14159265358979323846;

double responseDb (const EllipticLowpass& filter, double frequency, double rate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / rate);
    const auto z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (const auto& s : filter.getSections())
        h *= (s[0] + s[1] * z1 + s[2] * z2) / (s[3] + s[4] * z1 + s[5] * z2);
    return 20.0 * std::log10 (std::abs (h));
}

struct DesignCase
{
    float rate, passbandEdge, stopbandEdge;
    int order;
};

// The engine's designs: oversampled 44.1 and 48 kHz engines, and engines at 88.2 kHz and
// above where the filters run at the engine rate. The last case has an odd order, which
// the engine never asks for but which exercises the first-order section.
const DesignCase designCases[] = {
    { 88200.0f, 0.4535147f * 44100.0f, 0.4999773f * 44100.0f, 12 },
    { 96000.0f, 0.4535147f * 48000.0f, 0.4999773f * 48000.0f, 12 },
    { 88200.0f, 0.4535147f * 88200.0f, 0.4999773f * 88200.0f, 2 },
    { 96000.0f, 0.4535147f * 96000.0f, 0.4999773f * 96000.0f, 2 },
    { 192000.0f, 0.4535147f * 192000.0f, 0.4999773f * 192000.0f, 2 },
    { 48000.0f, 10000.0f, 12000.0f, 11 },
};

TEST (EllipticLowpass, MeetsItsBandsAtTheEngineRates)
{
    for (const auto& c : designCases)
    {
        SCOPED_TRACE ("rate " + std::to_string (c.rate) + ", edges " + std::to_string (c.passbandEdge)
                      + " / " + std::to_string (c.stopbandEdge));
        EllipticLowpass filter;
        filter.design (c.rate, c.passbandEdge, c.stopbandEdge);

        EXPECT_EQ (filter.getOrder(), c.order);
        EXPECT_EQ ((int) filter.getSections().size(), (c.order + 1) / 2);
        EXPECT_NEAR (responseDb (filter, 0.0, c.rate), 0.0, 1.0e-9);

        constexpr int points = 4000;
        double passLow = 0.0, passHigh = 0.0, stopHigh = -1000.0;
        for (int i = 0; i <= points; ++i)
        {
            const double pass = responseDb (filter, c.passbandEdge * i / (double) points, c.rate);
            passLow = std::min (passLow, pass);
            passHigh = std::max (passHigh, pass);

            const double stopFrequency = c.stopbandEdge + (0.5 * c.rate - c.stopbandEdge) * i / (double) points;
            stopHigh = std::max (stopHigh, responseDb (filter, stopFrequency, c.rate));
        }
        EXPECT_GE (passLow, -0.01 - 1.0e-6);
        EXPECT_LE (passHigh, 0.01 + 1.0e-6);
        EXPECT_LE (stopHigh, -90.0);
    }
}

TEST (EllipticLowpass, RunningTheNormalisedCascadeFollowsTheDesignedResponse)
{
    constexpr float rate = 88200.0f;
    EllipticLowpass filter;
    filter.design (rate, 20000.0f, 22049.0f);

    const auto measureGain = [&] (double frequency)
    {
        // Amplitude of the sine after the transient, by correlation with sin and cos.
        NormalisedCascade cascade (filter);
        double inPhase = 0.0, quadrature = 0.0;
        constexpr int settle = 10000, length = 40000;
        for (int i = 0; i < settle + length; ++i)
        {
            const double phase = 2.0 * pi * frequency * i / rate;
            const double y = cascade.process (std::sin (phase));
            if (i >= settle)
            {
                inPhase += y * std::sin (phase);
                quadrature += y * std::cos (phase);
            }
        }
        return 20.0 * std::log10 (2.0 * std::hypot (inPhase, quadrature) / length);
    };

    for (double frequency : { 1000.0, 12345.0, 19900.0 })
        EXPECT_NEAR (measureGain (frequency), responseDb (filter, frequency, rate), 0.002) << frequency;
    EXPECT_LT (measureGain (30000.0), -90.0);

    NormalisedCascade cascade (filter);
    double y = 0.0;
    for (int i = 0; i < 4000; ++i)
        y = cascade.process (1.0);
    EXPECT_NEAR (y, 1.0, 1.0e-9);
}

TEST (EllipticLowpass, UndesignedFilterIsSilent)
{
    EllipticLowpass filter;
    EXPECT_EQ (filter.getOrder(), 0);
    EXPECT_TRUE (filter.getNormalisedSections().empty());
    EXPECT_EQ (filter.getCascadeGain(), 0.0);
}

} // namespace
