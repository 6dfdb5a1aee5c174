#pragma once

#include <array>

namespace vobrak::engine
{

/** One physical value per knob step: entry i belongs to knob position i / 100. */
using KnobCurve = std::array<float, 101>;

namespace curves
{
    extern const KnobCurve lfoSpeedCurve;   // Hz, 0.1 … 30
    extern const KnobCurve lfoShapeCurve;   // shaping drive, 0.3 … 20
    extern const KnobCurve lfoWidthCurve;   // right phase offset in cycles, 0 … 0.5
    extern const KnobCurve rndSpeedCurve;   // Hz, 0 … 30
    extern const KnobCurve rndShapeCurve;   // smoothing cut-off in Hz, 30 … 0.5
    extern const KnobCurve envToCurve;      // share of the envelope sent to the random depth
    extern const KnobCurve modDepthCurve;   // modulation depth, never below 1e-6
    extern const KnobCurve envTimeCurve;    // seconds, 0.5 … 0.01
    extern const KnobCurve levelCurve;      // gain, 0 then −33.5 … +16 dB in 0.5 dB steps
    extern const KnobCurve toneFreqCurve;   // Hz, 500 … 5000
    extern const KnobCurve colourGainCurve; // level correction after the tone filter

    /** Cycles per quarter note for each entry of the division list ("2" … "1/32"). */
    extern const std::array<float, 13> cyclesPerBeatTable;
}

/** Reads a curve at a knob position with linear interpolation, in single precision.
    A position such as 0.53 becomes 52.999996 after the multiplication, so it reads
    entry 53 with a tiny share of entry 52: that rounding is part of the sound. */
float lookup (const KnobCurve& curve, float position) noexcept;

/** Cycles per beat for the raw value of a division parameter (its choice index). */
float cyclesPerBeat (float rawDivision) noexcept;

/** Q of the random modulator's smoothing filter: bounce on lets each step overshoot. */
float bounceQ (bool bounceOn) noexcept;

} // namespace vobrak::engine
