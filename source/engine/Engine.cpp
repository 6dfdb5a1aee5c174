// The frame's loops over whole slices (the input's check and the meters) are compiled once
// for every kernel target (this file includes itself through Highway's foreach_target);
// Highway's dispatch runs the best (see KernelTargets).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "Engine.cpp"
#include <hwy/foreach_target.h>   // IWYU pragma: keep
#include <hwy/highway.h>

#include "OnePole-inl.h"
#include "SampleLoops-inl.h"

#include <limits>

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** Lane-wise |x| < infinity: false for NaN and the infinities alike. A comparison cannot
    overflow on the way, as summing x − x could. */
template <class D>
HWY_INLINE auto IsFinite (D d, hn::Vec<D> x)
{
    return hn::Lt (hn::Abs (x), hn::Set (d, std::numeric_limits<float>::infinity()));
}

/** The four meter smoothers over samples first … end − 1, as many at a time as d has lanes:
    sources are the LFO's, the random modulator's, the envelope's and the input's signals,
    states their smoothed values, sums the sums of squares of the last two smoothed signals;
    firstValues receives the first two smoothed values when the groups start at 0. Only these
    are needed, so the smoothed signals are not stored. */
template <class D>
HWY_INLINE int MeterGroups (D d, const float* const* sources, float coefficient, float* states, float* sums,
                            float* firstValues, int first, int end)
{
    using V = hn::Vec<D>;
    const OnePole<D> smoothing (d, coefficient);

    V smoothed[4], state[4];
    for (int s = 0; s < 4; ++s)
        state[s] = hn::Set (d, states[s]);
    V envSums = hn::Zero (d), mainSums = hn::Zero (d);

    const int stop = ForEachGroup (d, first, end, [&] (D, int i) KORVANE_LOOP_BODY
    {
        for (int s = 0; s < 4; ++s)
            smoothed[s] = smoothing.step (hn::LoadU (d, sources[s] + i), state[s]);
        envSums = envSums + smoothed[2] * smoothed[2];
        mainSums = mainSums + smoothed[3] * smoothed[3];
        if (i == 0)
        {
            firstValues[0] = hn::GetLane (smoothed[0]);
            firstValues[1] = hn::GetLane (smoothed[1]);
        }
    });

    for (int s = 0; s < 4; ++s)
        states[s] = hn::GetLane (state[s]);
    sums[0] += hn::GetLane (hn::SumOfLanes (d, envSums));
    sums[1] += hn::GetLane (hn::SumOfLanes (d, mainSums));
    return stop;
}

bool AllFinite (const float* x, int n)
{
    bool finite = true;
    ForEachSample (hn::ScalableTag<float>(), n, [&] (auto d, int i) KORVANE_LOOP_BODY
    {
        finite = hn::AllTrue (d, IsFinite (d, hn::LoadU (d, x + i))) && finite;
    });
    return finite;
}

void CopyFinite (const float* in, float* out, int n)
{
    ForEachSample (hn::ScalableTag<float>(), n, [&] (auto d, int i) KORVANE_LOOP_BODY
    {
        const auto x = hn::LoadU (d, in + i);
        hn::StoreU (hn::IfThenElseZero (IsFinite (d, x), x), d, out + i);
    });
}

// Four lanes at most: the smoothers' unrolled sums have four terms.
void SmoothMeters (const float* const* sources, int n, float coefficient, float* states, float* sums, float* firstValues)
{
    WideThenSingle (hn::CappedTag<float, 4>(), n, [&] (auto d, int first, int end) KORVANE_LOOP_BODY
    {
        return MeterGroups (d, sources, coefficient, states, sums, firstValues, first, end);
    });
}

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "Engine.h"

#include "KnobCurves.h"
#include "ModulationRouting.h"
#include "ModulationSteps.h"
#include "OnePoleCoefficient.h"
#include "SampleSteps.h"
#include "SyncState.h"

#include "KernelTargets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vobrak::engine
{

HWY_EXPORT (AllFinite);
HWY_EXPORT (CopyFinite);
HWY_EXPORT (SmoothMeters);

namespace
{
    constexpr int tonePreLatency = 4;

    // The engine never runs below this rate: slower hosts have each sample repeated.
    constexpr float minimumEngineRate = 44100.0f;
    // The tone filter runs at twice the engine rate while that is below this.
    constexpr float oversamplingBelowRate = 88200.0f;
    constexpr float meterCutoffHz = 20.0f;
    constexpr float dcBlockerCutoffHz = 8.0f;
    // Keeps the envelope's rate finite at the shortest time.
    constexpr float envelopeTimeFloor = 0.00001f;
    // ENVSens at full turn amplifies the input twelvefold before it is followed.
    constexpr float envelopeSensitivityRange = 12.0f;

    // Maps any beat position into one cycle, negative positions included.
    double wrapPhase (double x) noexcept
    {
        return std::fmod (std::fmod (x, 1.0) + 1.0, 1.0);
    }

    void multiply (float* x, const float* gain, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] *= gain[i];
    }
}

Engine::Engine()
{
    seedRandom (0x4b6f7276u);
}

void Engine::seedRandom (std::uint32_t seed) noexcept
{
    randomModulator.seed (seed);
}

void Engine::prepare (double sampleRate)
{
    kernels::chooseTargets();

    // Some hosts prepare at 0 Hz (or worse) before they know their rate; the
    // engine then assumes the rate it would have before any preparation.
    hostRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? (float) sampleRate : minimumEngineRate;
    baseFactor = std::max (1, (int) std::ceil (minimumEngineRate / hostRate));
    engineRate = (float) baseFactor * hostRate;

    for (auto* smoother : smoothers())
        smoother->prepare (engineRate);

    meterCoefficient = onePoleCoefficient (meterCutoffHz, engineRate);
    dcCoefficient = onePoleCoefficient (dcBlockerCutoffHz, engineRate);

    envelopeFollower.prepare (engineRate);
    randomModulator.prepare (engineRate);
    lfo.prepare (engineRate);

    oversamplingFactor = (std::uint64_t) std::ceil (oversamplingBelowRate / engineRate);
    oversampledRate = (float) oversamplingFactor * engineRate;
    toneFilter.prepare (engineRate, oversamplingFactor);

    lag.prepare (engineRate);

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
            if (length > 0)
                std::swap (x, bypassDelay[(size_t) c][(size_t) bypassWriteIndex]);
        }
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
    envToRateSmoother.setTarget (1.0f - envTo);

    // Each depth knob also takes depth away from the other source; the curve's
    // floor of one millionth keeps the sum from ever being zero.
    const float a = lookup (modDepthCurve, p.modLfo);
    const float b = lookup (modDepthCurve, p.modRnd);
    lfoAmountSmoother.setTarget (a * a / (a + b));
    rndAmountSmoother.setTarget (b * b / (a + b));

    dryGainSmoother.setTarget (1.0f - p.mainMix);
    lagAmountSmoother.setTarget (p.mainLag);
    inputGainSmoother.setTarget (lookup (levelCurve, p.inputLevel));
    outputGainSmoother.setTarget (lookup (levelCurve, p.outputLevel));
    colourGainSmoother.setTarget (lookup (colourGainCurve, p.toneColour));

    lfo.setTargets (lookup (lfoSpeedCurve, p.lfoSpeed), lookup (lfoWidthCurve, p.lfoWidth));
    randomModulator.setTargets (lookup (rndSpeedCurve, p.rndSpeed), lookup (rndShapeCurve, p.rndShape),
                                bounceQ (p.rndBounce));

    const float envelopeRate = 1.0f / (lookup (envTimeCurve, p.envSpeed) + envelopeTimeFloor);
    envelopeFollower.setTargets (envelopeRate, envelopeSensitivityRange * p.envSens);

    lag.setTargets (p.toneDry ? 1.0f - p.mainMix : 0.0f, p.mainMix);

    toneFilter.setTargets (p.toneFreq, p.toneColour, p.toneQ, (float) p.toneSlope);
    gainCompensation = toneFilter.getGainCompensation();
}

Engine::ModulatorSync Engine::readHostSync (const EngineParameters& p, const HostTransport& transport) noexcept
{
    ModulatorSync sync;
    sync.lfo.enabled = p.lfoSync;
    sync.rnd.enabled = p.rndSync;
    if (! transport.hasPlayHead)
        return sync;

    float tempo = lastTempo;
    double beat = 0.0;
    bool playing = false;
    if (transport.hasPosition)
    {
        playing = transport.isPlaying;
        // A tempo or position that is not a number counts as none, so it can
        // never reach the phasors.
        tempo = transport.hasTempo && std::isfinite (transport.tempo) ? (float) transport.tempo : 0.0f;
        lastTempo = tempo;
        if (playing && transport.hasQuarterNotePosition && std::isfinite (transport.quarterNotePosition))
            beat = transport.quarterNotePosition;
    }

    for (auto [state, division] : { std::pair { &sync.lfo, p.lfoSyncSpeed }, std::pair { &sync.rnd, p.rndSyncSpeed } })
    {
        const float cycles = cyclesPerBeat ((float) division);
        state->playing = playing;
        state->syncedRate = tempo * cycles / 60.0f;
        if (playing)
            state->hostPhase = (float) wrapPhase (beat * cycles);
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
        const int m = std::min (numSamples - start, sliceHostSamples);
        const int n = m * baseFactor;

        for (int c = 0; c < numChannels; ++c)
        {
            const float* in = channels[c] + start;
            float* out = signal[(size_t) c].data();

            // One NaN or infinity from the host would otherwise live on in every filter
            // state and delay ring; it is heard as silence instead.
            if (baseFactor == 1)
            {
                HWY_DYNAMIC_DISPATCH (CopyFinite) (in, out, m);
                continue;
            }
            for (int j = 0; j < m; ++j)
            {
                const float x = std::isfinite (in[j]) ? in[j] : 0.0f;
                std::fill_n (out + j * baseFactor, baseFactor, x);
            }
        }

        processSlice (n, start == 0, p, sync);

        for (int c = 0; c < numChannels; ++c)
        {
            const float* in = signal[(size_t) c].data();
            float* out = channels[c] + start;
            if (baseFactor == 1)
                std::copy_n (in, m, out);
            else
                for (int j = 0; j < m; ++j)
                    out[j] = in[j * baseFactor];
        }

        updateMeters (n);
        start += m;
    }
}

void Engine::processSlice (int n, bool firstSlice, const EngineParameters& p, const ModulatorSync& sync) noexcept
{
    for (auto* smoother : smoothers())
        smoother->process (n);

    float* left = signal[0].data();
    float* right = signal[1].data();

    // The LFO's waves; their smoothing runs with the envelope below.
    auto lfoSync = sync.lfo;
    lfoSync.firstSlice = firstSlice;
    lfo.makeWaves (n, lfoSync, lfoShapeSmoother.getValues(), delayTime[0].data(), delayTime[1].data(),
                   lfoMeterCopy.data());

    // The envelope hears the raw input, before the input level.
    std::copy_n (left, n, rawInput[0].data());
    std::copy_n (right, n, rawInput[1].data());

    // Levels and the dry path
    const float* inputGain = inputGainSmoother.getValues();
    for (int i = 0; i < n; ++i)
    {
        left[i] *= inputGain[i];
        right[i] *= inputGain[i];
        inputSum[(size_t) i] = left[i] + right[i];
    }

    fillDryPath (n);

    float* const signalView[2] = { left, right };
    const auto colourGain = [&] {
        multiply (left, colourGainSmoother.getValues(), n);
        multiply (right, colourGainSmoother.getValues(), n);
    };

    {
        // The envelope and the LFO's smoothing, two recurrences independent of each other and
        // of the signal. With the tone first they run in the gaps of its ladder; else together
        // on their own, since the lag that comes first needs their delay times.
        EnvelopeFollower::Steps envelopeSteps (envelopeFollower, rawInput[0].data(), rawInput[1].data(), n,
                                               envelope.data(), envMeterCopy.data());
        StereoLfo::OutputSteps lfoSteps (lfo, lfoAmountSmoother.getValues(), delayTime[0].data(), delayTime[1].data());
        ModulationSteps modulation (envelopeSteps, lfoSteps);
        if (p.tonePre)
            toneFilter.process (signalView, n, &modulation);
        else
            runSteps (n, modulation);
    }

    routeEnvelope (envelope.data(), envToRateSmoother.getValues(), envToDepthSmoother.getValues(),
                   rndAmountSmoother.getValues(), n, envToRate.data(), randomDepth.data());

    auto rndSync = sync.rnd;
    rndSync.firstSlice = firstSlice;
    randomModulator.process (n, rndSync, p.rndSpeed, envToRate.data(), randomDepth.data(), random.data(),
                             rndMeterCopy.data());

    computeDelayTimes (delayTime[0].data(), delayTime[1].data(), random.data(), lagAmountSmoother.getValues(), n,
                       delayTime[0].data(), delayTime[1].data());
    lastDelayTime = delayTime[0][(size_t) n - 1];

    // The wet path
    const float* const delayView[2] = { delayTime[0].data(), delayTime[1].data() };
    if (p.tonePre)
    {
        colourGain();
        lag.process (signalView, delayView, n);
    }
    else
    {
        lag.process (signalView, delayView, n);
        toneFilter.process (signalView, n);
        colourGain();
    }

    // With TONEDry on, the lag has already mixed in the dry share.
    if (! p.toneDry)
        finishWetPath<true> (n);
    else
        finishWetPath<false> (n);

    if (! (HWY_DYNAMIC_DISPATCH (AllFinite) (left, n) && HWY_DYNAMIC_DISPATCH (AllFinite) (right, n)
          && std::isfinite (envelopeFollower.getEnvelope())))
        recoverFromNonFiniteState (n);
}

void Engine::recoverFromNonFiniteState (int n) noexcept
{
    // Only a finite input so large that a gain overflows it can get here. Every
    // state that such a value may have reached starts again from silence, and
    // the slice is dropped rather than sent to the speakers.
    envelopeFollower.reset();
    randomModulator.recoverFromNonFiniteState();
    toneFilter.reset();
    lag.clear();
    dcStates.fill (0.0f);
    for (auto& ring : dryDelay)
        std::fill (ring.begin(), ring.end(), 0.0f);
    meterStates.fill (0.0f);
    for (auto& channel : signal)
        std::fill_n (channel.data(), n, 0.0f);
    inputSum.fill (0.0f);
    envMeterCopy.fill (0.0f);
}

void Engine::fillDryPath (int n) noexcept
{
    const float* gain = dryGainSmoother.getValues();

    for (size_t c = 0; c < 2; ++c)
    {
        const float* in = signal[c].data();
        float* out = dry[c].data();

        if (latency == 0)
        {
            for (int i = 0; i < n; ++i)
                out[i] = in[i] * gain[i];
            continue;
        }

        // A ring of `latency` samples, read and written at one index: the first `latency`
        // outputs come from the ring, every later one is the input that many samples back,
        // and the ring keeps the last `latency` inputs for the next slice.
        float* ring = dryDelay[c].data();
        const int fromRing = std::min (n, latency);
        for (int i = 0; i < fromRing; ++i)
            out[i] = ring[(dryWriteIndex + i) % latency] * gain[i];
        for (int i = latency; i < n; ++i)
            out[i] = in[i - latency] * gain[i];
        for (int i = std::max (0, n - latency); i < n; ++i)
            ring[(dryWriteIndex + i) % latency] = in[i];
    }

    if (latency != 0)
        dryWriteIndex = (dryWriteIndex + n) % latency;
}

template <bool addDry>
void Engine::finishWetPath (int n) noexcept
{
    // Gain compensation, the DC blocker, the dry share and the output level in one pass; the
    // two channels' blocker recurrences overlap. The blocker is a first-order high-pass at
    // 8 Hz, the signal minus its one-pole low-pass. It stays sample by sample: with a large
    // DC share (the resonant high-pass passes one) the output is a small difference of large
    // values, where a regrouped sum would show.
    float leftState = dcStates[0];
    float rightState = dcStates[1];
    float* left = signal[0].data();
    float* right = signal[1].data();
    const float* outputGain = outputGainSmoother.getValues();

    for (int i = 0; i < n; ++i)
    {
        float l = left[i] * gainCompensation;
        float r = right[i] * gainCompensation;
        leftState += (l - leftState) * dcCoefficient;
        rightState += (r - rightState) * dcCoefficient;
        l -= leftState;
        r -= rightState;

        if constexpr (addDry)
        {
            l += dry[0][(size_t) i];
            r += dry[1][(size_t) i];
        }

        left[i] = l * outputGain[i];
        right[i] = r * outputGain[i];
    }

    dcStates[0] = leftState;
    dcStates[1] = rightState;
}

void Engine::updateMeters (int n) noexcept
{
    const float* const sources[4] = { lfoMeterCopy.data(), rndMeterCopy.data(), envMeterCopy.data(), inputSum.data() };
    float sums[2] = { 0.0f, 0.0f };
    float firstValues[2] = { 0.0f, 0.0f };
    HWY_DYNAMIC_DISPATCH (SmoothMeters) (sources, n, meterCoefficient, meterStates.data(), sums, firstValues);
    const auto [firstLfo, firstRnd] = firstValues;
    const auto [envSum, mainSum] = sums;

    lfoMeter.store (firstLfo, std::memory_order_relaxed);
    rndMeter.store (firstRnd, std::memory_order_relaxed);
    envMeter.store (std::sqrt (envSum / (float) n), std::memory_order_relaxed);
    mainMeter.store (20.0f * std::sqrt (mainSum / (float) n), std::memory_order_relaxed);
}

} // namespace vobrak::engine

#endif
