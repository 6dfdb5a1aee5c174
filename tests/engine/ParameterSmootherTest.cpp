/*
 * Unit tests for the parameter smoother's behaviour. A target change within the snap threshold is
 * ignored. A one-pole glide has a 5 Hz time constant. Once the glide settles, the whole buffer
 * holds the target. A second prepare ends a glide at its target. Construction values stand until
 * prepare.
 */
#include "ParameterSmoother.h"

#include <gtest/gtest.h>

#include <cmath>

using vobrak::engine::ParameterSmoother;

TEST (ParameterSmoother, IgnoresChangesWithinTheSnapThreshold)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0f);
    smoother.setTarget (0.00005f);
    EXPECT_FALSE (smoother.isActive());
    EXPECT_EQ (smoother.getTarget(), 0.0f);
    smoother.process (16);
    EXPECT_EQ (smoother[0], 0.0f);
}

TEST (ParameterSmoother, GlidesWithAFiveHertzTimeConstant)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0f);
    smoother.setTarget (1.0f);
    smoother.process (1);
    // The first step from 0 toward 1 is the one-pole coefficient 1 - exp(-2π·5/44100), about
    // 0.000712.
    EXPECT_NEAR (smoother[0], 1.0 - std::exp (-2.0 * M_PI * 5.0 / 44100.0), 1.0e-7);

    int samples = 1;
    while (smoother.getCurrent() < 0.95f)
    {
        smoother.process (1);
        ++samples;
    }
    // Reaching 0.95 needs (1 - c)^n = 0.05, so n = ln 20 / 0.000712, about 4205 samples; hence
    // 4200 ± 30.
    EXPECT_NEAR (samples, 4200, 30);
}

TEST (ParameterSmoother, SettledBufferHoldsTheTargetEverywhere)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0f);
    smoother.setTarget (0.5f);
    while (smoother.isActive())
        smoother.process (32);

    EXPECT_EQ (smoother.getCurrent(), 0.5f);
    for (int i = 0; i < vobrak::engine::maxSliceLength; ++i)
        ASSERT_EQ (smoother[i], 0.5f) << i;
}

TEST (ParameterSmoother, PrepareEndsAGlideAtItsTarget)
{
    ParameterSmoother smoother;
    smoother.prepare (48000.0f);
    smoother.setTarget (2.0f);
    smoother.process (100);
    ASSERT_LT (smoother[99], 2.0f);

    // Preparing mid-glide jumps the current value to the target instead of resuming the glide.
    smoother.prepare (48000.0f);
    for (int i = 0; i < vobrak::engine::maxSliceLength; ++i)
        ASSERT_EQ (smoother[i], 2.0f) << i;
    EXPECT_EQ (smoother.getCurrent(), 2.0f);
}

TEST (ParameterSmoother, ConstructionValuesStandUntilPrepared)
{
    ParameterSmoother smoother (1.0f, 100.0f, true);
    EXPECT_EQ (smoother.getTarget(), 100.0f);
    EXPECT_TRUE (smoother.isActive());
    smoother.prepare (44100.0f);
    EXPECT_EQ (smoother[1023], 100.0f);
    // The expected coefficient uses the first constructor argument, 1 Hz, in the same formula as
    // the 5 Hz glide above.
    EXPECT_NEAR (smoother.getCoefficient(), 1.0 - std::exp (-2.0 * M_PI / 44100.0), 1.0e-7);
}
