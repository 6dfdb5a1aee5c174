#include "FastTanh-inl.h"
#include "FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace vobrak::engine;

namespace
{
constexpr std::uint32_t bitsOfTen = 0x41200000;          // 10.0f
constexpr std::uint32_t bitsOfSmall = 0x39800000;        // 2^-12
constexpr std::uint32_t bitsOfTiny = 0x33800000;         // 2^-24
constexpr std::uint32_t bitsOfInfinity = 0x7f800000;
} // namespace

TEST (FastTanh, ErrorOddnessAndBoundHoldForEveryFloat)
{
    // Every float from 2^-24 to 10 (both signs): within 1.4e-6 of tanh in double precision,
    // exactly odd, never past ±1. Below 2^-12 the rational is x (1 + O(x²)) with p0 = 1, so
    // the error there is under 1e-10 and the comparison is skipped for speed;
    // below 2^-24 (where x⁴ is subnormal and arithmetic crawls) a sample stands for all.
    // Because tanh rises, the error bound also bounds any step back between neighbouring
    // arguments by twice 1.4e-6.
    double worst = 0.0;
    float worstAt = 0.0f;
    float largest = 0.0f;
    bool odd = true;
    for (std::uint32_t b = bitsOfTiny; b < bitsOfTen; ++b)
    {
        const float x = fromBits (b);
        const float y = fastTanh (x);
        odd = odd && bitsOf (fastTanh (-x)) == bitsOf (-y);
        largest = std::max (largest, y);

        if (b >= bitsOfSmall)
        {
            const double error = std::abs ((double) y - std::tanh ((double) x));
            if (error > worst)
            {
                worst = error;
                worstAt = x;
            }
        }
    }
    EXPECT_LT (worst, 1.4e-6) << "at " << worstAt;
    EXPECT_TRUE (odd);
    EXPECT_LE (largest, 1.0f);

    for (std::uint32_t b = 1; b < bitsOfTiny; b += 997)
    {
        const float x = fromBits (b);
        ASSERT_NEAR (fastTanh (x), x, 1.0e-7 * x) << x;
        ASSERT_EQ (fastTanh (-x), -fastTanh (x)) << x;
    }

    // Past the clamp the value holds, up to infinity; a NaN comes out finite.
    const float atClamp = fastTanh (fastTanhDetail::limit);
    for (std::uint32_t b = bitsOf (fastTanhDetail::limit); b <= bitsOfInfinity; b += 101)
    {
        ASSERT_EQ (fastTanh (fromBits (b)), atClamp) << fromBits (b);
        ASSERT_EQ (fastTanh (-fromBits (b)), -atClamp) << fromBits (b);
    }
    EXPECT_EQ (fastTanh (std::numeric_limits<float>::infinity()), atClamp);
    EXPECT_TRUE (std::isfinite (fastTanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (bitsOf (fastTanh (0.0f)), bitsOf (0.0f));
    EXPECT_EQ (bitsOf (fastTanh (-0.0f)), bitsOf (-0.0f));
}

TEST (FastTanh, FusedFormKeepsTheBoundsAndTheSymmetry)
{
    // The fused form rounds differently, so its error and its bound are checked anew: every
    // float from 3 up to the clamp (where the value nears 1 and rounding could carry it past),
    // and every 16th below, down to 2^-12.
    double worst = 0.0;
    float worstAt = 0.0f, largest = 0.0f;
    bool odd = true;
    const auto check = [&] (std::uint32_t b)
    {
        const float x = fromBits (b);
        const float y = fastTanhFused (x);
        odd = odd && bitsOf (fastTanhFused (-x)) == bitsOf (-y);
        largest = std::max (largest, y);
        const double error = std::abs ((double) y - std::tanh ((double) x));
        if (error > worst)
        {
            worst = error;
            worstAt = x;
        }
    };
    const std::uint32_t bitsOfThree = bitsOf (3.0f);
    for (std::uint32_t b = bitsOfSmall; b < bitsOfThree; b += 16)
        check (b);
    for (std::uint32_t b = bitsOfThree; b <= bitsOf (fastTanhDetail::limit); ++b)
        check (b);

    EXPECT_LT (worst, 1.4e-6) << "at " << worstAt;
    EXPECT_TRUE (odd);
    EXPECT_LE (largest, 1.0f);

    const float atClamp = fastTanhFused (fastTanhDetail::limit);
    for (const float x : { 7.9f, 100.0f, 3.0e38f, std::numeric_limits<float>::infinity() })
    {
        EXPECT_EQ (fastTanhFused (x), atClamp) << x;
        EXPECT_EQ (fastTanhFused (-x), -atClamp) << x;
    }
    EXPECT_TRUE (std::isfinite (fastTanhFused (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (bitsOf (fastTanhFused (0.0f)), bitsOf (0.0f));
    EXPECT_EQ (bitsOf (fastTanhFused (-0.0f)), bitsOf (-0.0f));
    EXPECT_NEAR (fastTanhFused (0.1f), fastTanh (0.1f), 1.0e-7f);
}

TEST (FastTanh, RationalRisesMonotonically)
{
    // The rational itself (in double precision, free of float rounding) rises all the way
    // to the clamp, so the saturator has no ripple of its own.
    using namespace fastTanhDetail;
    const auto rational = [] (double x)
    {
        const double y = x * x;
        return x * (((p3 * y + p2) * y + p1) * y + p0) / (((q3 * y + q2) * y + q1) * y + 1.0);
    };
    for (int i = 0; i < 100000; ++i)
    {
        const double x = limit * i / 100000.0;
        ASSERT_GT (rational (x + 1.0e-5) - rational (x), 0.0) << x;
    }
}
