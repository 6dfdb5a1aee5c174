#include "Phasor.h"

namespace vobrak::engine::reference
{

void Phasor::prepare (float engineRate) noexcept
{
    samplePeriod = 1.0f / engineRate;
    rateSmoother.prepare (engineRate);
}

void Phasor::process (int n, const float* extraRate) noexcept
{
    rateSmoother.process (n);

    if (extraRate != nullptr)
        advance<true> (n, extraRate);
    else
        advance<false> (n, nullptr);
}

template <bool withExtraRate>
void Phasor::advance (int n, const float* extraRate) noexcept
{
    const float* rate = rateSmoother.getValues();

    for (int i = 0; i < n; ++i)
    {
        float hz = rate[i];
        if constexpr (withExtraRate)
            hz += extraRate[i];

        phase += hz * samplePeriod;

        // Strictly above 1: a phase that lands exactly on 1 is the same point of the
        // cycle as 0 and waits for the next step, so a wrap never draws twice.
        if (phase > 1.0f)
        {
            phase -= 1.0f;
            heldValue = random.nextBipolar();
        }

        phases[(size_t) i] = phase;
        heldValues[(size_t) i] = heldValue;
    }
}

} // namespace vobrak::engine::reference
