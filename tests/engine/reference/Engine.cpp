/*
 * The reference engine's scalar signal path. process splits each host block into slices, repeats
 * every host sample baseFactor times to reach the engine rate, runs processSlice, keeps one sample
 * of every baseFactor, and updates the meters. processSlice advances the smoothers, then runs the
 * modulation chain (envelope, routing, random modulator, LFO, delay times). It then runs the input
 * gain, the delayed dry copy, the tone filter and lag in the order set by tonePre, gain
 * compensation, the DC blocker, the dry sum and the output gain. prepare must run first, because
 * it fixes the rates and sizes the dry delay rings that process relies on.
 */
#include "Engine.h"

#include "KnobCurves.h"
#include "ModulationRouting.h"
#include "SyncState.h"

#include <algorithm>
#include <cmath>

namespace vobrak::engine::reference
{

namespace
{
    constexpr float twoPi = 6.28318530717958647692f;
    // Engine samples of dry-path delay whenever the tone filter oversamples; prepare uses 0 when
    // the factor is 1.
    constexpr int tonePreLatency = 4;

    float onePoleCoefficient (float cutoffHz, float rate) noexcept
    {
        // Coefficient 1 - e^(-2πf/rate), clamped into 0…1; 20 Hz at 44.1 kHz gives about 0.00284.
        return std::clamp (1.0f - std::exp (-twoPi * cutoffHz / rate), 0.0f, 1.0f);
    }

    // Maps any beat position into one cycle, negative positions included.
    double wrapPhase (double x) noexcept
    {
        // The inner fmod keeps the sign, so adding 1 lifts negatives and the outer fmod folds the
        // result back: -0.25 → -0.25 → 0.75 → 0.75, and 2.5 → 0.5.
        return std::fmod (std::fmod (x, 1.0) + 1.0, 1.0);
    }

    void multiply (float* x, const float* gain, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] *= gain[i];
    }

    // x - x is 0 for every finite sample and NaN for NaN and the infinities.
    bool allFinite (const float* x, int n) noexcept
    {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += x[i] - x[i];
        // NaN compares unequal to everything, so one bad sample fails the whole test without a
        // branch per sample.
        return sum == 0.0f;
    }

    float meanSquare (const float* x, int n) noexcept
    {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += x[i] * x[i];
        // Callers from process pass n = m · baseFactor with m ≥ 1, so the division is never by
        // zero.
        return sum / (float) n;
    }
}

Engine::Engine()
{
    // A fixed default seed gives a fresh engine the same random sequence every time, until
    // seedRandom replaces it.
    seedRandom (0x4b6f7276u);
}

void Engine::seedRandom (std::uint32_t seed) noexcept
{
    randomModulator.seed (seed);
}

void Engine::prepare (double sampleRate)
{
    // Some hosts prepare at 0 Hz (or worse) before they know their rate; the
    // engine then assumes the rate it would have before any preparation.
    hostRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? (float) sampleRate : 44100.0f;
    // Rates below 44.1 kHz are raised by a whole factor: 22050 Hz gives 2 (44100), 32000 Hz gives
    // ceil(1.378) = 2 (64000), and 48000 Hz stays at 1.
    baseFactor = std::max (1, (int) std::ceil (44100.0f / hostRate));
    engineRate = (float) baseFactor * hostRate;

    for (auto* smoother : { &lfoShapeSmoother, &envToDepthSmoother, &envToRateSmoother, &lfoAmountSmoother,
                            &rndAmountSmoother, &dryGainSmoother, &lagAmountSmoother, &inputGainSmoother,
                            &outputGainSmoother, &colourGainSmoother })
        smoother->prepare (engineRate);

    meterCoefficient = onePoleCoefficient (20.0f, engineRate);
    dcCoefficient = onePoleCoefficient (8.0f, engineRate);

    envelopeFollower.prepare (engineRate);
    randomModulator.prepare (engineRate);
    lfo.prepare (engineRate);

    // The tone filter runs at 88.2 kHz or above: 44100 and 48000 give factor 2 (88200, 96000),
    // while 96000 gives factor 1.
    oversamplingFactor = (std::uint64_t) std::ceil (88200.0f / engineRate);
    oversampledRate = (float) oversamplingFactor * engineRate;
    toneFilter.prepare (engineRate, oversamplingFactor);

    lag.prepare (engineRate);

    // The dry ring holds exactly latency samples. With latency 0 the rings are empty and
    // delayDryPath returns at once.
    latency = oversamplingFactor != 1 ? tonePreLatency : 0;
    for (auto& ring : dryDelay)
        ring.resize ((size_t) latency, 0.0f);
    dryWriteIndex = 0;
    bypassWriteIndex = 0;
}

void Engine::processBypassed (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int length = getLatencyInHostSamples();
    numChannels = std::clamp (numChannels, 0, 2);
    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            float& x = channels[c][i];
            if (! std::isfinite (x))
                x = 0.0f;
            // Swapping stores the new sample in the ring and returns the one written length
            // samples earlier, so bypass keeps the latency the engine reports.
            if (length > 0)
                std::swap (x, bypassDelay[(size_t) c][(size_t) bypassWriteIndex]);
        }
        // The index advances once per sample frame, after both channels have used the same slot.
        if (length > 0 && ++bypassWriteIndex >= length)
            bypassWriteIndex = 0;
    }
}

int Engine::getLatencyInHostSamples() const noexcept
{
    // The dry ring delays by whole engine samples; below 44.1 kHz only every
    // baseFactor-th of them reaches the host, so round up to host samples.
    return (latency + baseFactor - 1) / baseFactor;
}

void Engine::setTargets (const EngineParameters& p) noexcept
{
    using namespace curves;

    lfoShapeSmoother.setTarget (lookup (lfoShapeCurve, p.lfoShape));
    const float envTo = lookup (envToCurve, p.rndEnvTo);
    envToDepthSmoother.setTarget (envTo);
    // The envelope's share goes to depth and the rest goes to rate, so the two always sum to 1.
    envToRateSmoother.setTarget (1.0f - envTo);

    // Each depth knob also takes depth away from the other source; the curve's
    // floor of one millionth keeps the sum from ever being zero.
    const float a = lookup (modDepthCurve, p.modLfo);
    const float b = lookup (modDepthCurve, p.modRnd);
    // With a = b = 1 each source gets 0.5; with b at the floor, the LFO gets nearly all of a and
    // the random source about 1e-12.
    lfoAmountSmoother.setTarget (a * a / (a + b));
    rndAmountSmoother.setTarget (b * b / (a + b));

    dryGainSmoother.setTarget (1.0f - p.mainMix);
    lagAmountSmoother.setTarget (p.mainLag);
    inputGainSmoother.setTarget (lookup (levelCurve, p.inputLevel));
    outputGainSmoother.setTarget (lookup (levelCurve, p.outputLevel));
    colourGainSmoother.setTarget (lookup (colourGainCurve, p.toneColour));

    lfo.setTargets (lookup (lfoSpeedCurve, p.lfoSpeed), lookup (lfoWidthCurve, p.lfoWidth));
    randomModulator.setTargets (lookup (rndSpeedCurve, p.rndSpeed), lookup (rndShapeCurve, p.rndShape),
                                bounceQ (p.rndBounce >= 0.5f));

    // The added 0.00001 keeps the reciprocal finite even at a zero time.
    const float envelopeRate = 1.0f / (lookup (envTimeCurve, p.envSpeed) + 0.00001f);
    envelopeFollower.setTargets (envelopeRate, 12.0f * p.envSens);

    const bool toneDry = p.toneDry >= 0.5f;
    // With TONEDry on, the lag mixes in the dry share 1 - mix. That is why processSlice later
    // skips the separate dry sum.
    lag.setTargets (toneDry ? 1.0f - p.mainMix : 0.0f, p.mainMix);

    toneFilter.setTargets (p.toneFreq, p.toneColour, p.toneQ, p.toneSlope);
    // This must follow the tone filter's setTargets, because the compensation is read from its new
    // targets and then held for the whole block.
    gainCompensation = toneFilter.getGainCompensation();
}

Engine::HostSync Engine::readHostSync (const EngineParameters& p, const HostTransport& transport) noexcept
{
    HostSync sync;
    if (! transport.hasPlayHead)
        return sync;

    // Without a position the last known tempo stands and the beat stays 0.
    float tempo = lastTempo;
    double beat = 0.0;
    if (transport.hasPosition)
    {
        sync.playing = transport.isPlaying;
        // A tempo or position that is not a number counts as none, so it can
        // never reach the phasors.
        tempo = transport.hasTempo && std::isfinite (transport.tempo) ? (float) transport.tempo : 0.0f;
        lastTempo = tempo;
        if (sync.playing && transport.hasQuarterNotePosition && std::isfinite (transport.quarterNotePosition))
            beat = transport.quarterNotePosition;
    }

    const float lfoCycles = cyclesPerBeat (p.lfoSyncSpeed);
    const float rndCycles = cyclesPerBeat (p.rndSyncSpeed);
    // Beats per minute times cycles per beat, over 60: 120 BPM at 1 cycle per beat gives 2 Hz.
    sync.lfoRate = tempo * lfoCycles / 60.0f;
    sync.rndRate = tempo * rndCycles / 60.0f;

    if (sync.playing)
    {
        // Phases are only set while playing, so a stopped transport leaves the HostSync defaults.
        sync.lfoPhase = (float) wrapPhase (beat * lfoCycles);
        sync.rndPhase = (float) wrapPhase (beat * rndCycles);
    }
    return sync;
}

void Engine::process (float* const* channels, int numChannels, int numSamples,
                      const EngineParameters& p, const HostTransport& transport) noexcept
{
    setTargets (p);
    const auto sync = readHostSync (p, transport);

    numChannels = std::clamp (numChannels, 0, 2);
    if (numChannels < 2)
    {
        // A mono layout leaves the right channel silent throughout the engine.
        signal[1].fill (0.0f);
        dry[1].fill (0.0f);
    }

    const int sliceHostSamples = hostSamplesPerSlice (baseFactor);
    for (int start = 0; start < numSamples;)
    {
        // The last slice of a block may be shorter than sliceHostSamples.
        const int m = std::min (numSamples - start, sliceHostSamples);
        const int n = m * baseFactor;

        for (int c = 0; c < numChannels; ++c)
        {
            const float* in = channels[c] + start;
            float* out = signal[(size_t) c].data();
            for (int j = 0; j < m; ++j)
            {
                // One NaN or infinity from the host would otherwise live on in every
                // filter state and delay ring; it is heard as silence instead.
                const float x = std::isfinite (in[j]) ? in[j] : 0.0f;
                // Upsampling by repetition: each host sample fills baseFactor engine samples.
                std::fill_n (out + j * baseFactor, baseFactor, x);
            }
        }

        // firstSlice is true only for the block's first slice; it travels to both sync states.
        processSlice (n, start == 0, p, sync);

        for (int c = 0; c < numChannels; ++c)
        {
            const float* in = signal[(size_t) c].data();
            float* out = channels[c] + start;
            for (int j = 0; j < m; ++j)
                out[j] = in[j * baseFactor];
        }

        updateMeters (n);
        start += m;
    }
}

void Engine::processSlice (int n, bool firstSlice, const EngineParameters& p, const HostSync& sync) noexcept
{
    for (auto* smoother : { &lfoShapeSmoother, &envToDepthSmoother, &envToRateSmoother, &lfoAmountSmoother,
                            &rndAmountSmoother, &dryGainSmoother, &lagAmountSmoother, &inputGainSmoother,
                            &outputGainSmoother, &colourGainSmoother })
        smoother->process (n);

    float* left = signal[0].data();
    float* right = signal[1].data();

    // Modulation: the envelope hears the raw input, before the input level.
    envelopeFollower.process (left, right, n, envelope.data(), envMeterCopy.data());
    routeEnvelope (envelope.data(), envToRateSmoother.getValues(), envToDepthSmoother.getValues(),
                   rndAmountSmoother.getValues(), n, envToRate.data(), randomDepth.data());

    const SyncState rndSync { p.rndSync >= 0.5f, sync.rndRate, sync.rndPhase, sync.playing, firstSlice };
    randomModulator.process (n, rndSync, p.rndSpeed, envToRate.data(), randomDepth.data(), random.data(),
                             rndMeterCopy.data());

    const SyncState lfoSync { p.lfoSync >= 0.5f, sync.lfoRate, sync.lfoPhase, sync.playing, firstSlice };
    lfo.process (n, lfoSync, lfoShapeSmoother.getValues(), lfoAmountSmoother.getValues(), delayTime[0].data(),
                 delayTime[1].data(), lfoMeterCopy.data());

    computeDelayTimes (delayTime[0].data(), delayTime[1].data(), random.data(), lagAmountSmoother.getValues(), n,
                       delayTime[0].data(), delayTime[1].data());
    // Taken from the left channel's last sample; n is at least 1.
    lastDelayTime = delayTime[0][(size_t) n - 1];

    // Levels and the dry path
    multiply (left, inputGainSmoother.getValues(), n);
    multiply (right, inputGainSmoother.getValues(), n);

    // Summed after the input gain; this feeds the main meter.
    for (int i = 0; i < n; ++i)
        inputSum[(size_t) i] = left[i] + right[i];

    std::copy_n (left, n, dry[0].data());
    std::copy_n (right, n, dry[1].data());
    // The dry copy is delayed by latency engine samples to line up with the oversampled tone
    // filter.
    delayDryPath (n);
    multiply (dry[0].data(), dryGainSmoother.getValues(), n);
    multiply (dry[1].data(), dryGainSmoother.getValues(), n);

    // The wet path
    float* const signalView[2] = { left, right };
    const float* const delayView[2] = { delayTime[0].data(), delayTime[1].data() };
    const auto colourGain = [&] {
        multiply (left, colourGainSmoother.getValues(), n);
        multiply (right, colourGainSmoother.getValues(), n);
    };

    // In both orders the colour gain comes straight after the tone filter.
    if (p.tonePre >= 0.5f)
    {
        toneFilter.process (signalView, n);
        colourGain();
        lag.process (signalView, delayView, n);
    }
    else
    {
        lag.process (signalView, delayView, n);
        toneFilter.process (signalView, n);
        colourGain();
    }

    for (int i = 0; i < n; ++i)
    {
        // The compensation is one value for the whole slice, set in setTargets and not smoothed.
        left[i] *= gainCompensation;
        right[i] *= gainCompensation;
    }

    // Only the wet signal is DC-blocked, because the dry share is added after it.
    applyDcBlocker (n);

    // With TONEDry on, the lag has already mixed in the dry share.
    if (p.toneDry < 0.5f)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] += dry[0][(size_t) i];
            right[i] += dry[1][(size_t) i];
        }
    }

    multiply (left, outputGainSmoother.getValues(), n);
    multiply (right, outputGainSmoother.getValues(), n);

    // The check comes after the output gain, where an overflow would reach the host; the envelope
    // follower's state is checked too.
    if (! (allFinite (left, n) && allFinite (right, n) && std::isfinite (envelopeFollower.getEnvelope())))
        recoverFromNonFiniteState (n);
}

void Engine::recoverFromNonFiniteState (int n) noexcept
{
    // Only a finite input so large that a gain overflows it can get here. Every
    // state that such a value may have reached starts again from silence, and
    // the slice is dropped rather than sent to the speakers.
    envelopeFollower.reset();
    toneFilter.reset();
    lag.clear();
    dcStates.fill (0.0f);
    for (auto& ring : dryDelay)
        std::fill (ring.begin(), ring.end(), 0.0f);
    meterStates.fill (0.0f);
    for (auto& channel : signal)
        std::fill_n (channel.data(), n, 0.0f);
    // These are cleared so that updateMeters, which runs after this slice, reads silence instead
    // of the overflowed values.
    inputSum.fill (0.0f);
    envMeterCopy.fill (0.0f);
}

void Engine::delayDryPath (int n) noexcept
{
    if (latency == 0)
        return;

    for (int i = 0; i < n; ++i)
    {
        for (size_t c = 0; c < 2; ++c)
            std::swap (dry[c][(size_t) i], dryDelay[c][(size_t) dryWriteIndex]);

        if (++dryWriteIndex == latency)
            dryWriteIndex = 0;
    }
}

void Engine::applyDcBlocker (int n) noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        float state = dcStates[c];
        float* x = signal[c].data();
        for (int i = 0; i < n; ++i)
        {
            state += (x[i] - state) * dcCoefficient;
            // The state is a one-pole low-pass at 8 Hz that tracks DC; subtracting it leaves a
            // high-pass, so a constant input decays toward 0.
            x[i] -= state;
        }
        dcStates[c] = state;
    }
}

void Engine::updateMeters (int n) noexcept
{
    std::array<float*, 4> sources { lfoMeterCopy.data(), rndMeterCopy.data(), envMeterCopy.data(), inputSum.data() };
    for (size_t s = 0; s < sources.size(); ++s)
    {
        float state = meterStates[s];
        float* x = sources[s];
        for (int i = 0; i < n; ++i)
        {
            // Each meter source is smoothed in place at 20 Hz, and its state carries across
            // slices.
            state += (x[i] - state) * meterCoefficient;
            x[i] = state;
        }
        meterStates[s] = state;
    }

    // The LFO and random meters report the smoothed slice's first sample. The envelope meter
    // reports an RMS, and the main meter 20 times the RMS of the input sum.
    lfoMeter.store (lfoMeterCopy[0], std::memory_order_relaxed);
    rndMeter.store (rndMeterCopy[0], std::memory_order_relaxed);
    envMeter.store (std::sqrt (meanSquare (envMeterCopy.data(), n)), std::memory_order_relaxed);
    mainMeter.store (20.0f * std::sqrt (meanSquare (inputSum.data(), n)), std::memory_order_relaxed);
}

} // namespace vobrak::engine::reference
