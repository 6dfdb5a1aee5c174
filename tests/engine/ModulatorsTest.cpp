/*
 * Checks the modulation sources: the seeded bipolar RandomSource, the Phasor, which draws one held
 * level per wrap, the StereoLfo, and the RandomModulator, which filters held levels. The helpers
 * build SyncState values, either the default for free running or synced with a rate, host phase,
 * play state and first-slice flag. LfoRun and RandomRun hold the per-sample control buffers and
 * outputs and feed whole slices. Each test sets targets before prepare, and prepare starts the
 * smoothed rate at its target. Several tests confirm that prepare keeps the phase, and clears only
 * the filter or envelope state.
 */
#include "Phasor.h"
#include "RandomModulator.h"
#include "RandomSource.h"
#include "StereoLfo.h"

#include "SliceBuffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace vobrak::engine;

namespace
{
using namespace sliceBuffers;

// A value-initialised SyncState, which the tests use as the free-running case.
SyncState freeRunning()
{
    return {};
}

// A SyncState with sync enabled and the given tempo-derived rate, host phase, play state and
// first-slice flag.
SyncState synced (float hz, float hostPhase = 0.0f, bool playing = false, bool firstSlice = false)
{
    SyncState s;
    s.enabled = true;
    s.syncedRate = hz;
    s.hostPhase = hostPhase;
    s.playing = playing;
    s.firstSlice = firstSlice;
    return s;
}

/** Phase step between two consecutive samples, across a wrap if there was one. */
float phaseStep (float before, float after)
{
    // A wrap is undone by adding one cycle: from 0.98 to 0.01 is a step of 0.03.
    return after >= before ? after - before : after + 1.0f - before;
}

// Default drive 2 and depth 1 for every sample, with left, right and meter outputs of the latest
// run.
struct LfoRun
{
    StereoLfo lfo;
    Buffer shape = constant (2.0f);
    Buffer depth = constant (1.0f);
    Buffer left {}, right {}, meter {};

    void run (const SyncState& sync, int n = slice)
    {
        lfo.process (n, sync, shape.data(), depth.data(), left.data(), right.data(), meter.data());
    }

    void runSeconds (const SyncState& sync, float seconds)
    {
        // Runs whole slices until at least seconds × rate samples are done, so it can run up to
        // one slice further.
        for (int done = 0; done < (int) (seconds * rate); done += slice)
            run (sync);
    }
};

// Like LfoRun, with an envelope-to-rate buffer, which starts at zero, and the speed knob passed as
// one value per run.
struct RandomRun
{
    RandomModulator random;
    Buffer envToRate {};
    Buffer depth = constant (1.0f);
    Buffer out {}, meter {};

    void run (const SyncState& sync, float speedKnob, int n = slice)
    {
        random.process (n, sync, speedKnob, envToRate.data(), depth.data(), out.data(), meter.data());
    }

    void runSeconds (const SyncState& sync, float speedKnob, float seconds)
    {
        for (int done = 0; done < (int) (seconds * rate); done += slice)
            run (sync, speedKnob);
    }
};
} // namespace

//==============================================================================
TEST (RandomSource, IsDeterministicPerSeedAndSeedsDiffer)
{
    RandomSource a, b, c;
    a.seed (1);
    b.seed (1);
    c.seed (2);

    // The same seed gives the same sequence; another seed must differ in more than 990 of 1000
    // draws.
    int differences = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const float x = a.nextBipolar();
        ASSERT_EQ (x, b.nextBipolar()) << i;
        differences += x != c.nextBipolar() ? 1 : 0;
    }
    EXPECT_GT (differences, 990);
}

TEST (RandomSource, IsUniformOverMinusOneToOneForEverySeed)
{
    // 0x61c88647 is the seed whose mix lands on the generator's stuck state.
    for (std::uint32_t seed : { 0u, 12345u, 0x61c88647u })
    {
        RandomSource source;
        source.seed (seed);

        // 200000 draws over 20 bins expect 10000 per bin, with a standard deviation near 100, so
        // the ±500 allowance is about 5σ.
        constexpr int draws = 200000;
        constexpr int bins = 20;
        std::array<int, bins> histogram {};
        float lowest = 2.0f, highest = -2.0f;

        for (int i = 0; i < draws; ++i)
        {
            const float x = source.nextBipolar();
            ASSERT_GE (x, -1.0f);
            ASSERT_LE (x, 1.0f);
            lowest = std::min (lowest, x);
            highest = std::max (highest, x);
            // The bin index is (x + 1) / 2 × 20; the min keeps x = 1 in the last bin instead of
            // past the end.
            ++histogram[(size_t) std::min (bins - 1, (int) ((x + 1.0f) * 0.5f * bins))];
        }

        // Draws must reach within 0.001 of both ends, not only stay inside them.
        EXPECT_LT (lowest, -0.999f) << seed;
        EXPECT_GT (highest, 0.999f) << seed;
        for (int count : histogram)
            EXPECT_NEAR (count, draws / bins, draws / bins / 20) << seed;   // 5 σ
    }
}

//==============================================================================
TEST (Phasor, DrawsExactlyOneLevelPerWrap)
{
    Phasor phasor;
    phasor.seed (7);
    // 441 Hz at 44.1 kHz is a step of 0.01 per sample, so there is one wrap every 100 samples.
    phasor.setRateTarget (441.0f);   // a wrap every 100 samples
    phasor.prepare (rate);

    // Seeded like the phasor, this source should produce the same level at each wrap.
    RandomSource reference;
    reference.seed (7);

    float previousPhase = phasor.getPhase();
    // Before the first wrap the held level is 0.
    float expectedLevel = 0.0f;
    int wraps = 0;

    for (int s = 0; s < 10; ++s)
    {
        phasor.process (slice);
        for (int i = 0; i < slice; ++i)
        {
            const float p = phasor.getPhases()[i];
            ASSERT_GE (p, 0.0f);
            ASSERT_LE (p, 1.0f);
            // A fall in phase marks a wrap, which is where the phasor should draw its next level.
            if (p < previousPhase)
            {
                expectedLevel = reference.nextBipolar();
                ++wraps;
            }
            ASSERT_EQ (phasor.getHeldValues()[i], expectedLevel) << "slice " << s << " sample " << i;
            previousPhase = p;
        }
    }

    EXPECT_NEAR (wraps, 10 * slice / 100, 1);
    EXPECT_EQ (phasor.getHeldValue(), expectedLevel);
}

TEST (Phasor, ZeroRateHoldsPhaseAndLevel)
{
    Phasor phasor;
    phasor.setRateTarget (441.0f);
    phasor.prepare (rate);
    // 250 samples at 0.01 per step is 2.5 cycles, so there are two wraps and two drawn levels.
    phasor.process (250);   // a couple of wraps, so the level is not the initial 0

    const float level = phasor.getHeldValue();
    ASSERT_NE (level, 0.0f);

    phasor.setRateTarget (0.0f);
    // prepare after the new target starts the rate at 0 at once instead of gliding down from 441
    // Hz, so the phase set next never moves.
    phasor.prepare (rate);
    phasor.setPhase (0.3f);
    for (int s = 0; s < 5; ++s)
        phasor.process (slice);

    for (int i = 0; i < slice; ++i)
    {
        ASSERT_EQ (phasor.getPhases()[i], 0.3f);
        ASSERT_EQ (phasor.getHeldValues()[i], level);
    }
}

TEST (Phasor, ExtraRateAddsToTheSmoothedRate)
{
    Phasor phasor;
    phasor.setRateTarget (100.0f);
    phasor.prepare (rate);

    const Buffer extra = constant (341.0f);
    // 100 Hz smoothed plus 341 Hz extra is 441 Hz, or 0.01 per sample, from the first sample on,
    // because prepare already set the smoothed rate to 100.
    phasor.process (slice, extra.data());

    for (int i = 1; i < slice; ++i)
        ASSERT_NEAR (phaseStep (phasor.getPhases()[i - 1], phasor.getPhases()[i]), 0.01f, 1.0e-5f) << i;
}

//==============================================================================
TEST (StereoLfo, SyncedQuarterNoteAt120BpmRunsAtTwoHertz)
{
    LfoRun r;
    // The free-running target of 5 Hz must give way to the 2 Hz synced rate.
    r.lfo.setTargets (5.0f, 0.0f);   // the free-running rate must give way
    r.lfo.prepare (rate);

    r.runSeconds (synced (2.0f), 1.0f);   // the rate glides over from 5 Hz
    r.run (synced (2.0f));

    const float* phases = r.lfo.getPhasor().getPhases();
    for (int i = 1; i < slice; ++i)
        ASSERT_NEAR (phaseStep (phases[i - 1], phases[i]), 2.0f / rate, 2.0e-7f) << i;
}

TEST (StereoLfo, FirstSliceWhilePlayingTakesTheHostPhase)
{
    struct Case
    {
        bool enabled, playing, firstSlice;
        float expectedStart;
    };
    // The host phase 0.25 is taken only when sync is enabled, the host is playing and it is the
    // first slice; in every other case the phase starts from 0.
    const Case cases[] = {
        { true, true, true, 0.25f },
        { true, false, true, 0.0f },    // stopped: runs on from where it is
        { true, true, false, 0.0f },    // later slices never re-align
        { false, true, true, 0.0f },    // free-running ignores the host
    };

    for (const auto& c : cases)
    {
        LfoRun r;
        r.lfo.setTargets (2.0f, 0.0f);
        r.lfo.prepare (rate);

        SyncState sync = synced (2.0f, 0.25f, c.playing, c.firstSlice);
        sync.enabled = c.enabled;
        r.run (sync, 16);

        // The first stored phase is already one step of 2 / rate past the start.
        const float expected = c.expectedStart + 2.0f / rate;
        EXPECT_NEAR (r.lfo.getPhasor().getPhases()[0], expected, 1.0e-7f)
            << c.enabled << c.playing << c.firstSlice;
        // Width 0: the right channel's wave starts from the same phase.
        EXPECT_EQ (r.right[0], r.left[0]) << c.enabled << c.playing << c.firstSlice;
    }
}

TEST (StereoLfo, SyncWithoutTempoStandsStill)
{
    LfoRun r;
    r.lfo.setTargets (5.0f, 0.2f);
    r.lfo.prepare (rate);
    // A synced rate of 0 Hz, as when there is no tempo, lets the rate glide down and then freezes
    // the phase.
    r.runSeconds (synced (0.0f), 1.5f);   // the rate glides down from 5 Hz and stops

    const float phase = r.lfo.getPhasor().getPhase();
    const float left = r.left[slice - 1], right = r.right[slice - 1];
    r.run (synced (0.0f));

    EXPECT_EQ (r.lfo.getPhasor().getPhase(), phase);
    // Only near equality, because the output smoothing may still move the last digits.
    EXPECT_NEAR (r.left[slice - 1], left, 1.0e-6f);
    EXPECT_NEAR (r.right[slice - 1], right, 1.0e-6f);
}

TEST (StereoLfo, WidthMovesTheRightChannelAhead)
{
    // Half a cycle ahead mirrors this symmetric wave; no offset keeps the channels together.
    for (float width : { 0.0f, 0.5f })
    {
        LfoRun r;
        // A strong drive of 5 and a depth of 0.8 make a clearly non-zero wave.
        r.shape = constant (5.0f);
        r.depth = constant (0.8f);
        r.lfo.setTargets (3.0f, width);
        r.lfo.prepare (rate);
        r.runSeconds (freeRunning(), 0.5f);   // let the output smoothing forget its start

        float peak = 0.0f;
        for (int s = 0; s < 20; ++s)
        {
            r.run (freeRunning());
            // Width 0 expects right = left; width 0.5 expects right = −left.
            const float sign = width == 0.0f ? 1.0f : -1.0f;
            for (int i = 0; i < slice; ++i)
            {
                ASSERT_NEAR (r.right[i], sign * r.left[i], 1.0e-4f) << width << " " << i;
                peak = std::max (peak, std::abs (r.left[i]));
            }
        }
        EXPECT_GT (peak, 0.5f);   // the comparison above is not between two silent channels
    }
}

TEST (StereoLfo, WaveIsATriangleBentByTheDrive)
{
    struct Case
    {
        float phase, drive, expected;
    };
    // The triangle is +1 at phase 0, 0 at 0.25 and −1 at 0.5, and drive d bends a triangle value v
    // into tanh (d v) / tanh (d). At phase 0.125, v = 0.5 gives tanh (0.15) / tanh (0.3) for drive
    // 0.3.
    const Case cases[] = {
        { 0.0f, 0.3f, 1.0f },
        { 0.25f, 0.3f, 0.0f },
        { 0.5f, 0.3f, -1.0f },
        { 0.125f, 0.3f, std::tanh (0.15f) / std::tanh (0.3f) },   // slightly above the triangle's 0.5
        { 0.125f, 20.0f, std::tanh (10.0f) / std::tanh (20.0f) }, // almost square
        { 0.375f, 20.0f, -std::tanh (10.0f) / std::tanh (20.0f) },
        { 0.75f, 20.0f, 0.0f },
        { 0.125f, 0.0f, 0.5f },   // no drive: the plain triangle, not 0/0
    };

    for (const auto& c : cases)
    {
        LfoRun r;
        r.shape = constant (c.drive);
        r.lfo.setTargets (0.0f, 0.0f);
        r.lfo.prepare (rate);
        // Sync at 0 Hz with first slice and playing puts the phase at c.phase and holds it there,
        // so every meter sample shows that one point of the wave.
        r.run (synced (0.0f, c.phase, true, true));

        for (int i = 0; i < slice; ++i)
            ASSERT_NEAR (r.meter[i], c.expected, 1.0e-6f) << "phase " << c.phase << " drive " << c.drive;
    }
}

TEST (StereoLfo, OutputIsDepthScaledAndSmoothedAtTwentyHertz)
{
    LfoRun r;
    r.depth = constant (0.5f);
    r.lfo.setTargets (0.0f, 0.0f);
    r.lfo.prepare (rate);
    r.run (freeRunning());   // phase 0: the wave sits at +1

    // One-pole smoothing at 20 Hz has coefficient c = 1 − e^(−2π·20/44100) ≈ 0.00285, so the first
    // two outputs are 0.5c and 0.5 (1 − (1 − c)²) on the way to 0.5.
    const float coefficient = 1.0f - std::exp (-2.0f * 3.14159265f * 20.0f / rate);
    EXPECT_NEAR (r.left[0], 0.5f * coefficient, 1.0e-7f);
    EXPECT_NEAR (r.left[1], 0.5f * (1.0f - (1.0f - coefficient) * (1.0f - coefficient)), 1.0e-7f);
    // The meter already shows the unsmoothed +1 on the first sample.
    EXPECT_EQ (r.meter[0], 1.0f);

    r.runSeconds (freeRunning(), 0.25f);
    EXPECT_NEAR (r.left[slice - 1], 0.5f, 1.0e-5f);
    EXPECT_NEAR (r.right[slice - 1], 0.5f, 1.0e-5f);
}

TEST (StereoLfo, PrepareKeepsThePhase)
{
    LfoRun r;
    r.lfo.setTargets (3.0f, 0.0f);
    r.lfo.prepare (rate);
    r.run (freeRunning(), 500);
    const float phase = r.lfo.getPhasor().getPhase();
    ASSERT_GT (phase, 0.0f);

    // prepare at a new sample rate leaves the phase unchanged.
    r.lfo.prepare (48000.0f);
    EXPECT_EQ (r.lfo.getPhasor().getPhase(), phase);
}

//==============================================================================
TEST (RandomModulator, SpeedKnobBelowOneStepGivesASteadyPlusDepth)
{
    struct Case
    {
        bool sync;
        float knob, expectedLevel;
    };
    // Knob settings below 0.01, one table step, give a steady +1, even while synchronised; at 0.01
    // the phasor's levels return, and they stay 0 because the rate target is 0.
    const Case cases[] = {
        { false, 0.0f, 1.0f },
        { true, 0.0f, 1.0f },      // also while synchronised to a running host
        { false, 0.009f, 1.0f },
        { false, 0.01f, 0.0f },    // at 0.01 the levels are the phasor's again (still 0 at rate 0)
    };

    for (const auto& c : cases)
    {
        RandomRun r;
        r.depth = constant (0.6f);
        // The second and third targets set the output filter's frequency and Q, as the b0 check at
        // the end of this file shows.
        r.random.setTargets (0.0f, 20.0f, 0.707f);
        r.random.prepare (rate);

        const SyncState sync = c.sync ? synced (2.0f, 0.5f, true, false) : freeRunning();
        r.runSeconds (sync, c.knob, 1.0f);

        EXPECT_NEAR (r.meter[slice - 1], c.expectedLevel, 1.0e-4f) << c.sync << " " << c.knob;
        // The output is the filtered level scaled by the depth of 0.6.
        EXPECT_NEAR (r.out[slice - 1], 0.6f * c.expectedLevel, 1.0e-4f) << c.sync << " " << c.knob;
    }
}

TEST (RandomModulator, StepOvershootFollowsTheBounceQ)
{
    struct Case
    {
        float q, overshoot;
    };
    // Each case pins the filter's step overshoot: about 0.444 at Q 2 and 0.043 at Q 0.707, within
    // 0.003.
    const Case cases[] = { { 2.0f, 0.444f }, { 0.707f, 0.043f } };

    for (const auto& c : cases)
    {
        RandomRun r;
        r.random.setTargets (0.0f, 5.0f, c.q);
        r.random.prepare (rate);

        // A steady +1 into a filter at rest is a unit step.
        float peak = 0.0f;
        for (int s = 0; s < 88; ++s)
        {
            r.run (freeRunning(), 0.0f);
            peak = std::max (peak, *std::max_element (r.meter.begin(), r.meter.end()));
        }
        EXPECT_NEAR (peak - 1.0f, c.overshoot, 0.003f) << "Q " << c.q;
        EXPECT_NEAR (r.meter[slice - 1], 1.0f, 1.0e-3f) << "Q " << c.q;
    }
}

TEST (RandomModulator, OutputSettlesOnTheHeldLevel)
{
    RandomRun r;
    r.depth = constant (0.5f);
    r.random.seed (3);
    r.random.setTargets (0.0f, 30.0f, 0.707f);
    r.random.prepare (rate);

    // A burst of extra rate steps through a few levels, then the phasor stops.
    r.envToRate = constant (441.0f);
    // An extra 441 Hz steps the phasor 0.01 per sample, so 350 samples pass several wraps before
    // the extra rate is removed.
    r.run (freeRunning(), 0.5f, 350);
    r.envToRate.fill (0.0f);

    const float level = r.random.getPhasor().getHeldValue();
    ASSERT_NE (level, 0.0f);
    // With the phasor stopped, the filter settles on the held level, and the output is half of it
    // at depth 0.5.
    r.runSeconds (freeRunning(), 0.5f, 1.0f);

    EXPECT_EQ (r.random.getPhasor().getHeldValue(), level);
    EXPECT_NEAR (r.meter[slice - 1], level, 1.0e-4f);
    EXPECT_NEAR (r.out[slice - 1], 0.5f * level, 1.0e-4f);
}

TEST (RandomModulator, EnvelopeSpeedsUpOnlyAFreeRunningModulator)
{
    for (bool sync : { false, true })
    {
        RandomRun r;
        r.random.setTargets (0.0f, 10.0f, 0.707f);
        r.random.prepare (rate);
        r.envToRate = constant (441.0f);
        // The envelope's extra rate is added only when free-running: synced at 0 Hz, the phase
        // stays at 0.
        r.run (sync ? synced (0.0f) : freeRunning(), 0.5f);

        const float* phases = r.random.getPhasor().getPhases();
        if (sync)
            EXPECT_EQ (phases[slice - 1], 0.0f);
        else
            EXPECT_NEAR (phaseStep (phases[0], phases[1]), 0.01f, 1.0e-5f);
    }
}

TEST (RandomModulator, SyncTakesTheHostPhaseOnTheFirstSlice)
{
    RandomRun r;
    r.random.setTargets (0.0f, 10.0f, 0.707f);
    r.random.prepare (rate);
    // First slice while playing: the phase jumps to the host's 0.4 and, at a synced 0 Hz, stays
    // there after 8 samples.
    r.run (synced (0.0f, 0.4f, true, true), 0.5f, 8);
    EXPECT_EQ (r.random.getPhasor().getPhase(), 0.4f);
}

TEST (RandomModulator, PrepareClearsTheFilterButNotThePhase)
{
    RandomRun r;
    r.random.setTargets (3.0f, 10.0f, 0.707f);
    r.random.prepare (rate);
    // Knob 0 feeds a steady +1, so after a second the filter sits at 1 before it is cleared.
    r.runSeconds (freeRunning(), 0.0f, 1.0f);
    ASSERT_NEAR (r.meter[slice - 1], 1.0f, 1.0e-3f);
    const float phase = r.random.getPhasor().getPhase();

    r.random.prepare (rate);
    EXPECT_EQ (r.random.getPhasor().getPhase(), phase);

    r.run (freeRunning(), 0.0f, 1);
    // From a cleared filter, the first output for an input of 1 is the lowpass biquad's b0 = k² /
    // (1 + k / Q + k²), with k = tan (π × 10 / 44100).
    const double k = std::tan (M_PI * 10.0 / rate);
    const double b0 = k * k / (1.0 + k / 0.707 + k * k);
    EXPECT_NEAR (r.meter[0], b0, 1.0e-9);
}
