#pragma once

#include "EngineParameters.h"
#include "EnvelopeFollower.h"
#include "LagDelay.h"
#include "ParameterSmoother.h"
#include "RandomModulator.h"
#include "StereoLfo.h"
#include "SyncState.h"
#include "ToneFilter.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vobrak::engine
{

/** The whole effect: runs the host's audio at the engine rate (the host rate
    repeated up to at least 44.1 kHz) in slices of at most maxSliceLength samples,
    through the modulators, the tone filter and the lag, with level, mix, the
    latency-compensated dry path and the DC blocker around them. */
class Engine
{
public:
    Engine();

    /** Sets the engine up for a host sample rate. Allocates; never call it while process runs. */
    void prepare (double sampleRate);

    /** Processes one host block in place. numChannels is 1 or 2. Allocates nothing. */
    void process (float* const* channels, int numChannels, int numSamples,
                  const EngineParameters& parameters, const HostTransport& transport) noexcept;

    /** The host's bypass: the input passed through, delayed by the same latency as
        the effect so that switching bypass never shifts the audio in time. */
    void processBypassed (float* const* channels, int numChannels, int numSamples) noexcept;

    /** The delay of the dry path in host samples, which is what the host must compensate. */
    int getLatencyInHostSamples() const noexcept;

    int getBaseFactor() const noexcept { return baseFactor; }
    float getEngineRate() const noexcept { return engineRate; }
    std::uint64_t getOversamplingFactor() const noexcept { return oversamplingFactor; }
    float getLastTempo() const noexcept { return lastTempo; }

    /** The left lag's delay time in seconds at the end of the last slice, for
        drawing the wobble (read it on the thread that runs process). */
    float getLastDelayTime() const noexcept { return lastDelayTime; }

    /** Host samples in a full slice: every engine sample of a slice holds a copy of a host sample. */
    static int hostSamplesPerSlice (int baseFactor) noexcept { return maxSliceLength / baseFactor; }

    // Meter values for the editor, written at the end of every slice.
    float getLfoMeter() const noexcept { return lfoMeter.load (std::memory_order_relaxed); }
    float getRndMeter() const noexcept { return rndMeter.load (std::memory_order_relaxed); }
    float getEnvMeter() const noexcept { return envMeter.load (std::memory_order_relaxed); }
    float getMainMeter() const noexcept { return mainMeter.load (std::memory_order_relaxed); }

    /** Restarts the random modulator's sequence, so a run can be repeated exactly. */
    void seedRandom (std::uint32_t seed) noexcept;

private:
    /** The two modulators' sync facts for a block, from its parameters and transport. */
    struct ModulatorSync
    {
        SyncState lfo, rnd;
    };

    void setTargets (const EngineParameters& p) noexcept;
    ModulatorSync readHostSync (const EngineParameters& p, const HostTransport& transport) noexcept;
    void processSlice (int n, bool firstSlice, const EngineParameters& p, const ModulatorSync& sync) noexcept;
    /** The dry arrays: the signal after the input level, delayed by the latency and scaled
        by the dry gain. */
    void fillDryPath (int n) noexcept;
    /** Gain compensation, DC blocker, the dry share (with TONEDry off) and output level. */
    template <bool addDry>
    void finishWetPath (int n) noexcept;
    void updateMeters (int n) noexcept;
    void recoverFromNonFiniteState (int n) noexcept;

    using Buffer = std::array<float, maxSliceLength>;

    // Rates and factors
    float hostRate = 44100.0f;
    int baseFactor = 1;
    float engineRate = 44100.0f;
    std::uint64_t oversamplingFactor = 1;
    float oversampledRate = 44100.0f;
    int latency = 0;

    // The frame's own smoothers, every one of them in smoothers()
    ParameterSmoother lfoShapeSmoother, envToDepthSmoother, envToRateSmoother, lfoAmountSmoother,
        rndAmountSmoother, dryGainSmoother, lagAmountSmoother, inputGainSmoother, outputGainSmoother,
        colourGainSmoother;

    std::array<ParameterSmoother*, 10> smoothers() noexcept
    {
        return { &lfoShapeSmoother, &envToDepthSmoother, &envToRateSmoother, &lfoAmountSmoother, &rndAmountSmoother,
                 &dryGainSmoother, &lagAmountSmoother, &inputGainSmoother, &outputGainSmoother, &colourGainSmoother };
    }

    // Stages
    EnvelopeFollower envelopeFollower;
    RandomModulator randomModulator;
    StereoLfo lfo;
    ToneFilter toneFilter;
    LagDelay lag;

    std::array<std::vector<float>, 2> dryDelay;
    int dryWriteIndex = 0;

    static constexpr int maxBypassLatency = 4;
    std::array<std::array<float, maxBypassLatency>, 2> bypassDelay {};
    int bypassWriteIndex = 0;

    float dcCoefficient = 0.0f;
    std::array<float, 2> dcStates {};

    float lastTempo = 0.0f;
    float lastDelayTime = 0.0f;
    float gainCompensation = 1.0f;

    float meterCoefficient = 0.0f;
    std::array<float, 4> meterStates {};
    std::atomic<float> lfoMeter { 0.0f }, rndMeter { 0.0f }, envMeter { 0.0f }, mainMeter { 0.0f };

    // Working buffers, reused by every slice. Members rather than locals: a host's
    // audio thread may have a small stack.
    std::array<Buffer, 2> signal {}, rawInput {}, dry {}, delayTime {};
    Buffer random {}, randomDepth {}, envelope {}, envToRate {}, inputSum {};
    Buffer lfoMeterCopy {}, rndMeterCopy {}, envMeterCopy {};
};

} // namespace vobrak::engine
