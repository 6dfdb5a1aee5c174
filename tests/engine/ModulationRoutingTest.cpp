/*
 * Checks the envelope follower and the two routing functions that turn envelope and modulator
 * signals into random rate, depth and delay times. FollowerRun sets a follower's targets, then
 * prepares it and feeds it stereo slices, collecting the per-sample envelope and meter; its state
 * carries over between runs. sine builds a 220 Hz slice that continues an earlier one through its
 * sample offset. The routing tests call the array functions with a count of 1 on single values, or
 * on whole slices where output arrays alias the input arrays.
 */
#include "EnvelopeFollower.h"
#include "ModulationRouting.h"

#include "SliceBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace vobrak::engine;

namespace
{
using namespace sliceBuffers;

// Holds one follower and the envelope and meter outputs of its latest run.
struct FollowerRun
{
    EnvelopeFollower follower;
    Buffer envelope {}, meter {};

    explicit FollowerRun (float time = 0.05f, float sensitivity = 1.0f)
    {
        // The follower takes a rate rather than a time: 0.05 s becomes about 20 per second, and
        // the tiny addend keeps a time of 0 from dividing by zero.
        follower.setTargets (1.0f / (time + 0.00001f), sensitivity);
        follower.prepare (rate);
    }

    void run (const Buffer& left, const Buffer& right, int n = slice)
    {
        // Only the first n samples of the outputs are written; later entries keep values from
        // earlier runs.
        follower.process (left.data(), right.data(), n, envelope.data(), meter.data());
    }
};

// Builds one slice of a 220 Hz sine at the given amplitude.
Buffer sine (float amplitude, int offset)
{
    Buffer b;
    for (int i = 0; i < slice; ++i)
        b[(size_t) i] = amplitude * std::sin (2.0f * 3.14159265f * 220.0f * (float) (i + offset) / rate);
    return b;
}
} // namespace

//==============================================================================
TEST (EnvelopeFollower, ZeroSensitivityKeepsItAtZero)
{
    // Sensitivity 0 must hold the envelope at exactly 0 even for full-scale constant input.
    FollowerRun r (0.01f, 0.0f);
    const Buffer loud = constant (1.0f);
    for (int s = 0; s < 20; ++s)
    {
        r.run (loud, loud);
        for (int i = 0; i < slice; ++i)
            ASSERT_EQ (r.envelope[i], 0.0f);
    }
}

TEST (EnvelopeFollower, SumsTheChannelsBeforeRectifying)
{
    FollowerRun leftOnly, rightOnly, halfInBoth, opposite;
    const Buffer silence {};

    for (int s = 0; s < 10; ++s)
    {
        const Buffer full = sine (0.8f, s * slice);
        // Exact equality works because 0.8f is exactly twice 0.4f and doubling is exact, so half
        // in both channels sums to exactly the full signal; opposite channels cancel to exactly 0.
        const Buffer half = sine (0.4f, s * slice);
        Buffer inverted = full;
        for (auto& x : inverted)
            x = -x;

        leftOnly.run (full, silence);
        rightOnly.run (silence, full);
        halfInBoth.run (half, half);
        opposite.run (full, inverted);

        for (int i = 0; i < slice; ++i)
        {
            ASSERT_EQ (halfInBoth.envelope[i], leftOnly.envelope[i]) << i;
            ASSERT_EQ (rightOnly.envelope[i], leftOnly.envelope[i]) << i;
            ASSERT_EQ (opposite.envelope[i], 0.0f) << i;
        }
    }
    // Shows the matched envelopes above were not all silent.
    EXPECT_GT (leftOnly.follower.getEnvelope(), 0.1f);
}

TEST (EnvelopeFollower, RisesAndFallsWithTheSharedTime)
{
    // A time of 0.1 s is 4410 samples: one time constant up, then one down.
    FollowerRun r (0.1f, 2.0f);
    // The 0.1 s time is 4410 samples at 44.1 kHz, so after 4410 samples the envelope has risen to
    // 1 − e⁻¹ ≈ 0.632 of the target 1.0.
    const Buffer input = constant (0.5f);   // 1.0 after the sensitivity
    const Buffer silence {};

    int done = 0;
    // Whole slices, then a remainder, so exactly 4410 samples are processed.
    for (; done + slice <= 4410; done += slice)
        r.run (input, silence);
    r.run (input, silence, 4410 - done);
    EXPECT_NEAR (r.follower.getEnvelope(), 1.0f - std::exp (-1.0f), 1.0e-3f);
    // The meter's last written sample equals the follower's current envelope.
    EXPECT_EQ (r.meter[(size_t) (4410 - done - 1)], r.follower.getEnvelope());

    const float peak = r.follower.getEnvelope();
    for (done = 0; done + slice <= 4410; done += slice)
        r.run (silence, silence);
    r.run (silence, silence, 4410 - done);
    // The fall uses the same time: after another 4410 silent samples the envelope is about 0.632 ×
    // e⁻¹ ≈ 0.233.
    EXPECT_NEAR (r.follower.getEnvelope(), peak * std::exp (-1.0f), 1.0e-3f);
}

TEST (EnvelopeFollower, PrepareClearsTheEnvelope)
{
    FollowerRun r;
    const Buffer input = constant (0.5f);
    r.run (input, input);
    ASSERT_GT (r.follower.getEnvelope(), 0.0f);

    r.follower.prepare (rate);
    EXPECT_EQ (r.follower.getEnvelope(), 0.0f);
}

//==============================================================================
TEST (ModulationRouting, EnvelopeSplitsBetweenRandomRateAndDepth)
{
    struct Case
    {
        float envelope, toRate, toDepth, amount;
        float rate, depth;
    };
    // Each case pins the same rule: rate = 30 × envelope × toRate, capped at 30 Hz, and depth =
    // amount + envelope × toDepth, capped at 1. For example 0.2 × 0.5 × 30 gives 3 Hz, and
    // 0.0000005 + 0.2 × 0.5 gives 0.1000005.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 0.3f, 0.0f, 0.3f },             // silence: the modulator's own depth
        { 0.5f, 1.0f, 0.0f, 0.3f, 15.0f, 0.3f },
        { 5.0f, 1.0f, 0.0f, 0.0f, 30.0f, 0.0f },            // loud input saturates the rate at 30 Hz
        { 1.0e6f, 0.5f, 0.5f, 0.2f, 30.0f, 1.0f },          // and the depth at 1
        { 0.4f, 0.0f, 1.0f, 0.5f, 0.0f, 0.9f },
        { 0.2f, 0.5f, 0.5f, 0.0000005f, 3.0f, 0.1000005f },
    };

    for (const auto& c : cases)
    {
        // Starting at −1 makes an unwritten output fail the checks.
        float rateOut = -1.0f, depthOut = -1.0f;
        routeEnvelope (&c.envelope, &c.toRate, &c.toDepth, &c.amount, 1, &rateOut, &depthOut);
        EXPECT_NEAR (rateOut, c.rate, 1.0e-5f) << c.envelope << " " << c.toRate;
        EXPECT_NEAR (depthOut, c.depth, 1.0e-6f) << c.envelope << " " << c.toDepth;
    }
}

TEST (ModulationRouting, DelayTimeFollowsTheModulationWithinItsRange)
{
    struct Case
    {
        float lfo, random, lag, delay;
    };
    // These cases pin delay = 0.001 + 0.024 × lag × (1 + clamp (lfo + random, −1, 1)) seconds. For
    // example lfo 0.25, random 0.25 and lag 0.5 give 0.001 + 0.012 × 1.5 = 0.019.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 0.001f },
        { 1.0f, 0.5f, 0.0f, 0.001f },      // no lag: 1 ms whatever the modulation
        { 0.0f, 0.0f, 0.5f, 0.013f },      // centre 1 + 24 × lag ms
        { 0.25f, 0.25f, 0.5f, 0.019f },
        { 0.0f, 0.0f, 1.0f, 0.025f },
        { 1.0f, 0.0f, 1.0f, 0.049f },
        { 0.7f, 0.7f, 1.0f, 0.049f },      // the sum is clamped to ±1
        { -1.0f, 0.0f, 1.0f, 0.001f },
        { -0.9f, -0.9f, 0.5f, 0.001f },
    };

    for (const auto& c : cases)
    {
        // The right channel gets the opposite LFO with the same random share.
        const float lfoRight = -c.lfo;
        float left = 0.0f, right = 0.0f;
        computeDelayTimes (&c.lfo, &lfoRight, &c.random, &c.lag, 1, &left, &right);
        EXPECT_NEAR (left, c.delay, 1.0e-7f) << c.lfo << " " << c.random << " " << c.lag;

        // The right channel goes through the same rule with the inverted LFO.
        const float m = std::clamp (lfoRight + c.random, -1.0f, 1.0f);
        EXPECT_NEAR (right, 0.001f + 0.024f * c.lag * (1.0f + m), 1.0e-7f);
    }
}

// The second call writes over its own LFO inputs, so it must equal the first only if each sample
// is read before it is written.
TEST (ModulationRouting, DelayTimesCanOverwriteTheLfoArraysInPlace)
{
    Buffer lfoLeft, lfoRight, random, lag;
    for (int i = 0; i < slice; ++i)
    {
        // An amplitude of 1.5 drives lfo + random past ±1, so the clamp is exercised across the
        // slice.
        lfoLeft[(size_t) i] = std::sin (0.05f * (float) i) * 1.5f;
        lfoRight[(size_t) i] = std::cos (0.03f * (float) i);
        random[(size_t) i] = std::sin (0.011f * (float) i) * 0.8f;
        lag[(size_t) i] = (float) i / (float) (slice - 1);
    }

    Buffer left {}, right {};
    computeDelayTimes (lfoLeft.data(), lfoRight.data(), random.data(), lag.data(), slice, left.data(), right.data());
    computeDelayTimes (lfoLeft.data(), lfoRight.data(), random.data(), lag.data(), slice, lfoLeft.data(), lfoRight.data());

    for (int i = 0; i < slice; ++i)
    {
        ASSERT_EQ (lfoLeft[(size_t) i], left[(size_t) i]) << i;
        ASSERT_EQ (lfoRight[(size_t) i], right[(size_t) i]) << i;

        // The sum is at most 1 after clamping, so delays stay between 1 ms and 1 + 48 × lag ms,
        // give or take 1e-7.
        const float longest = 0.001f + 0.048f * lag[(size_t) i] + 1.0e-7f;
        ASSERT_GE (left[(size_t) i], 0.001f - 1.0e-7f) << i;
        ASSERT_LE (left[(size_t) i], longest) << i;
    }
}
