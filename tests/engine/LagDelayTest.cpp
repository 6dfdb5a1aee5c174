#include "LagDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>

using namespace vobrak::engine;

namespace
{
constexpr float rate = 44100.0f;
constexpr int slice = maxSliceLength;

using Buffer = std::array<float, maxSliceLength>;

/** A lag on the heap with its gains settled, fed slice by slice from per-sample
    functions of the absolute sample index. */
struct LagRun
{
    std::unique_ptr<LagDelay> lag = std::make_unique<LagDelay>();
    Buffer left {}, right {};
    Buffer delayLeft {}, delayRight {};
    long long position = 0;

    LagRun (float direct, float wet, float leftSeconds = 0.001f, float rightSeconds = 0.001f)
    {
        lag->setTargets (direct, wet);
        lag->prepare (rate);
        delayLeft.fill (leftSeconds);
        delayRight.fill (rightSeconds);
    }

    void run (const std::function<float (long long)>& inLeft, const std::function<float (long long)>& inRight,
              int n = slice)
    {
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = inLeft (position + i);
            right[(size_t) i] = inRight (position + i);
        }
        float* signal[] = { left.data(), right.data() };
        const float* delays[] = { delayLeft.data(), delayRight.data() };
        lag->process (signal, delays, n);
        position += n;
    }
};

float silence (long long)
{
    return 0.0f;
}

float ramp (long long k)
{
    return (float) k;
}

float impulse (long long k)
{
    return k == 0 ? 1.0f : 0.0f;
}

float tone (long long k)
{
    return (float) std::sin (2.0 * M_PI * 441.0 * (double) k / 44100.0);
}
} // namespace

TEST (LagDelay, GainsSelectInputAndSilence)
{
    // Dry only passes the input bit for bit; both gains at 0 (the dry share added
    // elsewhere) leaves nothing.
    for (float direct : { 1.0f, 0.0f })
    {
        LagRun r (direct, 0.0f);
        for (int s = 0; s < 3; ++s)
        {
            const long long start = r.position;
            r.run (tone, ramp);
            for (int i = 0; i < slice; ++i)
            {
                ASSERT_EQ (r.left[(size_t) i], direct * tone (start + i)) << i;
                ASSERT_EQ (r.right[(size_t) i], direct * ramp (start + i)) << i;
            }
        }
    }
}

TEST (LagDelay, DelaysByTheTimeLessTwoSamplesThroughTheInterpolation)
{
    // 1 ms and 2 ms at 44.1 kHz: 44.1 and 88.2 samples, read 42.1 and 86.2 behind.
    // The cubic reproduces a ramp exactly, so the ramp shows the fractional delay.
    LagRun r (0.0f, 1.0f, 0.001f, 0.002f);

    for (int s = 0; s < 4; ++s)
    {
        const long long start = r.position;
        r.run (ramp, ramp);
        for (int i = 0; i < slice; ++i)
        {
            const long long k = start + i;
            if (k >= 100)
            {
                ASSERT_NEAR (r.left[(size_t) i], (float) k - 42.1f, 2.0e-3f) << k;
                ASSERT_NEAR (r.right[(size_t) i], (float) k - 86.2f, 2.0e-3f) << k;
            }
        }
    }
}

TEST (LagDelay, ImpulseSpreadsOverTheFourNeighboursWithFractionPointNine)
{
    LagRun r (0.0f, 1.0f);
    r.run (impulse, silence, 64);

    // Neighbour P1 is 43 samples behind, P2 42; the fraction 0.9 leans towards P2.
    const float t = 0.9f;
    const float expected[] = {
        0.5f * (t * t * t - t * t),                          // 41: the impulse is P3
        3.0f * t * t - 2.0f * t * t * t + 0.5f * (t * t * t - 2.0f * t * t + t),  // 42: P2
        2.0f * t * t * t - 3.0f * t * t + 1.0f - 0.5f * (t * t * t - t * t),      // 43: P1
        -0.5f * (t * t * t - 2.0f * t * t + t),              // 44: P0
    };

    for (int i = 0; i < 64; ++i)
    {
        const float want = i >= 41 && i <= 44 ? expected[i - 41] : 0.0f;
        EXPECT_NEAR (r.left[(size_t) i], want, 1.0e-5f) << i;
        EXPECT_EQ (r.right[(size_t) i], 0.0f) << i;   // the right ring never saw the impulse
    }
    EXPECT_NEAR (std::accumulate (r.left.begin(), r.left.begin() + 64, 0.0f), 1.0f, 1.0e-6f);
}

TEST (LagDelay, ReadsAcrossTheEndOfTheRing)
{
    LagRun r (0.0f, 1.0f);
    const long long total = LagDelay::ringLength + 8 * slice;

    float worst = 0.0f;
    while (r.position < total)
    {
        const long long start = r.position;
        r.run (tone, tone);
        for (int i = 0; i < slice; ++i)
        {
            const long long k = start + i;
            if (k < 100)
                continue;
            const float want = (float) std::sin (2.0 * M_PI * 441.0 * ((double) k - 42.1) / 44100.0);
            worst = std::max (worst, std::abs (r.left[(size_t) i] - want));
            worst = std::max (worst, std::abs (r.right[(size_t) i] - want));
        }
    }
    EXPECT_LT (worst, 1.0e-3f);
    EXPECT_EQ (r.lag->getWriteIndex (0), (int) (r.position % LagDelay::ringLength));
    EXPECT_EQ (r.lag->getWriteIndex (1), (int) (r.position % LagDelay::ringLength));
}

TEST (LagDelay, PrepareKeepsTheRingsAndWritePositions)
{
    LagRun r (0.0f, 1.0f);
    r.run (impulse, impulse, 20);
    ASSERT_EQ (r.lag->getWriteIndex (0), 20);

    r.lag->prepare (rate);
    EXPECT_EQ (r.lag->getWriteIndex (0), 20);
    EXPECT_EQ (r.lag->getWriteIndex (1), 20);

    // The impulse still comes out where it would have without the preparation.
    r.run (silence, silence, 40);
    EXPECT_GT (r.left[42 - 20], 0.9f);
    EXPECT_GT (r.right[42 - 20], 0.9f);
}
