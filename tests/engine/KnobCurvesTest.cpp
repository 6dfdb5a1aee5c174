/*
 * Checks the knob curves, which are tables with entries 0 to 100 indexed by knob position in
 * hundredths. It also checks lookup, which blends the two neighbouring entries by the fractional
 * part of position × 100, and the cyclesPerBeat and bounceQ helpers. Each curve is pinned at a few
 * positions both by reading the entry directly and through lookup. Whole-table properties are
 * checked entry by entry against the previous one.
 */
#include "KnobCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace vobrak::engine;

// One expected value of one curve at one knob position; the curve is held by reference to the
// table itself.
struct TellingValue
{
    const char* name;
    const KnobCurve& curve;
    float position;
    float expected;
};

// Six positions per curve, so each curve's start, near-start, middle, the 0.68 point and end are
// all pinned; the float literals must match the stored entries bit for bit.
const TellingValue tellingValues[] = {
    { "lfoSpeed", curves::lfoSpeedCurve, 0.0f, 0.1f },      { "lfoSpeed", curves::lfoSpeedCurve, 0.01f, 0.1f },
    { "lfoSpeed", curves::lfoSpeedCurve, 0.25f, 0.808f },   { "lfoSpeed", curves::lfoSpeedCurve, 0.5f, 4.701f },
    { "lfoSpeed", curves::lfoSpeedCurve, 0.68f, 10.655f },  { "lfoSpeed", curves::lfoSpeedCurve, 1.0f, 30.0f },

    { "lfoShape", curves::lfoShapeCurve, 0.0f, 0.3f },      { "lfoShape", curves::lfoShapeCurve, 0.01f, 0.3f },
    { "lfoShape", curves::lfoShapeCurve, 0.25f, 0.454f },   { "lfoShape", curves::lfoShapeCurve, 0.5f, 2.041f },
    { "lfoShape", curves::lfoShapeCurve, 0.68f, 5.408f },   { "lfoShape", curves::lfoShapeCurve, 1.0f, 20.0f },

    { "rndSpeed", curves::rndSpeedCurve, 0.0f, 0.0f },      { "rndSpeed", curves::rndSpeedCurve, 0.01f, 0.0f },
    { "rndSpeed", curves::rndSpeedCurve, 0.25f, 0.71f },    { "rndSpeed", curves::rndSpeedCurve, 0.5f, 4.617f },
    { "rndSpeed", curves::rndSpeedCurve, 0.68f, 10.59f },   { "rndSpeed", curves::rndSpeedCurve, 1.0f, 30.0f },

    { "rndShape", curves::rndShapeCurve, 0.0f, 30.0f },     { "rndShape", curves::rndShapeCurve, 0.01f, 22.59f },
    { "rndShape", curves::rndShapeCurve, 0.25f, 10.537f },  { "rndShape", curves::rndShapeCurve, 0.5f, 6.039f },
    { "rndShape", curves::rndShapeCurve, 0.68f, 3.723f },   { "rndShape", curves::rndShapeCurve, 1.0f, 0.5f },

    { "modDepth", curves::modDepthCurve, 0.0f, 0.000001f }, { "modDepth", curves::modDepthCurve, 0.01f, 0.031624f },
    { "modDepth", curves::modDepthCurve, 0.25f, 0.353554f },{ "modDepth", curves::modDepthCurve, 0.5f, 0.594604f },
    { "modDepth", curves::modDepthCurve, 0.68f, 0.748828f },{ "modDepth", curves::modDepthCurve, 1.0f, 1.0f },

    { "envTime", curves::envTimeCurve, 0.0f, 0.5f },        { "envTime", curves::envTimeCurve, 0.01f, 0.495f },
    { "envTime", curves::envTimeCurve, 0.25f, 0.378f },     { "envTime", curves::envTimeCurve, 0.5f, 0.255f },
    { "envTime", curves::envTimeCurve, 0.68f, 0.167f },     { "envTime", curves::envTimeCurve, 1.0f, 0.01f },

    { "level", curves::levelCurve, 0.0f, 0.0f },            { "level", curves::levelCurve, 0.01f, 0.021f },
    { "level", curves::levelCurve, 0.25f, 0.084f },         { "level", curves::levelCurve, 0.5f, 0.355f },
    { "level", curves::levelCurve, 0.68f, 1.0f },           { "level", curves::levelCurve, 1.0f, 6.31f },

    { "toneFreq", curves::toneFreqCurve, 0.0f, 500.0f },    { "toneFreq", curves::toneFreqCurve, 0.01f, 500.018f },
    { "toneFreq", curves::toneFreqCurve, 0.25f, 606.574f }, { "toneFreq", curves::toneFreqCurve, 0.5f, 1192.519f },
    { "toneFreq", curves::toneFreqCurve, 0.68f, 2088.498f },{ "toneFreq", curves::toneFreqCurve, 1.0f, 5000.0f },
};

TEST (KnobCurves, TellingValues)
{
    for (const auto& t : tellingValues)
    {
        SCOPED_TRACE (std::string (t.name) + " at " + std::to_string (t.position));
        // lround absorbs the float error of the multiplication: 0.68f × 100.0f is not exactly 68,
        // but it still rounds to entry 68.
        const auto index = (size_t) std::lround (t.position * 100.0f);
        EXPECT_EQ (t.curve[index], t.expected);
        // The tolerance is relative, so the 0.0 expectations of rndSpeed and level demand an exact
        // 0 from lookup.
        EXPECT_NEAR (lookup (t.curve, t.position), t.expected, 1.0e-6f * std::abs (t.expected));
    }
}

TEST (KnobCurves, EnvelopeTimeHalfThousandthsUseTheirListedValues)
{
    // 0.5 - 0.49 x lies exactly on a half thousandth at these positions; a generator
    // rounding the printed decimal instead of the double gets some of them wrong.
    const std::pair<int, float> listed[] = {
        { 5, 0.475f },  { 15, 0.426f }, { 25, 0.378f }, { 35, 0.329f }, { 45, 0.279f },
        { 55, 0.230f }, { 65, 0.181f }, { 75, 0.133f }, { 85, 0.084f }, { 95, 0.034f },
    };
    // Exact comparison: each entry must be the float nearest the listed three-decimal value, not
    // one rounded the other way.
    for (const auto& [index, value] : listed)
        EXPECT_EQ (curves::envTimeCurve[(size_t) index], value) << "entry " << index;
}

TEST (KnobCurves, LookupAtTheEndsAndBetweenSteps)
{
    // A ramp whose entry i holds i, so lookup's result shows directly where between entries it
    // read.
    KnobCurve ramp {};
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;

    // The ends land on entries 0 and 100 with nothing blended in; 0.125 lands halfway between
    // entries 12 and 13.
    EXPECT_EQ (lookup (ramp, 0.0f), 0.0f);
    EXPECT_EQ (lookup (ramp, 1.0f), 100.0f);
    EXPECT_NEAR (lookup (ramp, 0.125f), 12.5f, 1.0e-5f);

    // 0.53 becomes 52.999996 after the multiplication: entry 53 carries the value and
    // entry 52 keeps a weight of about 4e-6.
    KnobCurve spike {};
    spike[52] = 1.0f;
    const float weightOn52 = lookup (spike, 0.53f);
    // The bounds 1e-6 and 1e-5 bracket the expected weight of about 4e-6, so both no blending and
    // a wrong neighbour fail.
    EXPECT_GT (weightOn52, 1.0e-6f);
    EXPECT_LT (weightOn52, 1.0e-5f);
    EXPECT_NEAR (lookup (ramp, 0.53f), 53.0f, 1.0e-5f);
    // Entry 52's small weight pulls the ramp just below 53.
    EXPECT_LT (lookup (ramp, 0.53f), 53.0f);
}

TEST (KnobCurves, LevelIsExactlyUnityAt068AndSilentAt0)
{
    // Exact equality here, unlike the tolerance in TellingValues, so unity gain at 0.68 and
    // silence at 0 carry no rounding residue.
    EXPECT_EQ (lookup (curves::levelCurve, 0.68f), 1.0f);
    EXPECT_EQ (lookup (curves::levelCurve, 0.0f), 0.0f);
}

TEST (KnobCurves, ModulationDepthIsNeverZero)
{
    for (float v : curves::modDepthCurve)
        EXPECT_GE (v, 0.000001f);
    // Every entry is at least 0.000001 and the first is exactly that, so the depth never reaches
    // 0.
    EXPECT_EQ (curves::modDepthCurve[0], 0.000001f);
}

TEST (KnobCurves, RandomSpeedStartsAtZero)
{
    // The first two entries stay at 0 and the curve only starts at entry 2.
    EXPECT_EQ (curves::rndSpeedCurve[0], 0.0f);
    EXPECT_EQ (curves::rndSpeedCurve[1], 0.0f);
    EXPECT_EQ (curves::rndSpeedCurve[2], 0.001f);
}

TEST (KnobCurves, ShapesOfTheCurves)
{
    for (size_t i = 1; i < 101; ++i)
    {
        // rndShape falls strictly, toneFreq never falls, envTo is exactly i / 100, lfoWidth is
        // exactly half of envTo, and colourGain mirrors around entry 50.
        EXPECT_LT (curves::rndShapeCurve[i], curves::rndShapeCurve[i - 1]) << i;
        EXPECT_GE (curves::toneFreqCurve[i], curves::toneFreqCurve[i - 1]) << i;
        EXPECT_EQ (curves::envToCurve[i], (float) i / 100.0f) << i;
        EXPECT_EQ (curves::lfoWidthCurve[i], 0.5f * curves::envToCurve[i]) << i;
        EXPECT_EQ (curves::colourGainCurve[100 - i], curves::colourGainCurve[i]) << i;
    }
    // colourGain starts at 1.0, and entries 49 and 50 pin its values next to the mirror point.
    EXPECT_EQ (curves::colourGainCurve[0], 1.0f);
    EXPECT_EQ (curves::colourGainCurve[49], 2.042f);
    EXPECT_EQ (curves::colourGainCurve[50], 2.065f);
}

TEST (KnobCurves, DivisionsAndBounce)
{
    // Division 7 is one cycle per beat, 0 is an eighth and 12 is eight; 7.9 still reads division
    // 7.
    EXPECT_EQ (cyclesPerBeat (7.0f), 1.0f);
    EXPECT_EQ (cyclesPerBeat (12.0f), 8.0f);
    EXPECT_EQ (cyclesPerBeat (0.0f), 0.125f);
    EXPECT_EQ (cyclesPerBeat (7.9f), 1.0f); // truncation, not rounding

    // The stored decimals, not the exact thirds.
    EXPECT_EQ (cyclesPerBeat (2.0f), 0.333333f);
    EXPECT_NE (cyclesPerBeat (2.0f), 1.0f / 3.0f);
    EXPECT_EQ (cyclesPerBeat (5.0f), 0.666667f);
    EXPECT_EQ (cyclesPerBeat (8.0f), 1.333333f);

    // Bounce selects a Q of 2.0 and no bounce a Q of 0.707.
    EXPECT_EQ (bounceQ (true), 2.0f);
    EXPECT_EQ (bounceQ (false), 0.707f);
}

} // namespace
