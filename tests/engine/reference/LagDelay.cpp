#include "LagDelay.h"

#include <cmath>

namespace vobrak::engine::reference
{

namespace
{
    // Far beyond the longest delay the modulation can ask for (49 ms), yet inside the ring.
    constexpr float maxDelaySamples = (float) (LagDelay::ringLength - 4);
}

void LagDelay::prepare (float engineRate) noexcept
{
    rate = engineRate;
    directGainSmoother.prepare (engineRate);
    wetGainSmoother.prepare (engineRate);
}

void LagDelay::clear() noexcept
{
    for (auto& ring : rings)
        ring.fill (0.0f);
}

void LagDelay::setTargets (float directGain, float wetGain) noexcept
{
    directGainSmoother.setTarget (directGain);
    wetGainSmoother.setTarget (wetGain);
}

void LagDelay::process (float* const* signal, const float* const* delaySeconds, int n) noexcept
{
    directGainSmoother.process (n);
    wetGainSmoother.process (n);

    processChannel (0, signal[0], delaySeconds[0], n);
    processChannel (1, signal[1], delaySeconds[1], n);
}

void LagDelay::processChannel (int channel, float* samples, const float* delaySeconds, int n) noexcept
{
    auto& ring = rings[(size_t) channel];
    int w = writeIndices[(size_t) channel];
    const float* direct = directGainSmoother.getValues();
    const float* wet = wetGainSmoother.getValues();

    const auto wrap = [] (int index) noexcept { return index >= ringLength ? index - ringLength : index; };

    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        ring[(size_t) w] = x;
        w = wrap (w + 1);

        // fmax and fmin also turn a NaN into a legal index, which a cast would not.
        const float delay = std::fmin (std::fmax (delaySeconds[i] * rate, 0.0f), maxDelaySamples);
        const float delayCeil = std::ceil (delay);

        // The base sits ceil(D) behind the next write position, so the interpolated
        // point ends up D − 2 samples behind the sample just written.
        int b = (w - (int) delayCeil) % ringLength;
        if (b < 0)
            b += ringLength;

        const float p0 = ring[(size_t) b];
        const float p1 = ring[(size_t) wrap (b + 1)];
        const float p2 = ring[(size_t) wrap (b + 2)];
        const float p3 = ring[(size_t) wrap (b + 3)];

        const float t = delayCeil - delay;
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float m1 = (p2 - p0) * 0.5f;
        const float m2 = (p3 - p1) * 0.5f;
        const float delayed = (2.0f * t3 - 3.0f * t2 + 1.0f) * p1
                            + (t3 - 2.0f * t2 + t) * m1
                            + (3.0f * t2 - 2.0f * t3) * p2
                            + (t3 - t2) * m2;

        samples[i] = x * direct[i] + delayed * wet[i];
    }

    writeIndices[(size_t) channel] = w;
}

} // namespace vobrak::engine::reference
