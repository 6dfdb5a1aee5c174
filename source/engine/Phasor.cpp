#include "Phasor.h"

namespace vobrak::engine
{

void Phasor::prepare (float engineRate) noexcept
{
    samplePeriod = 1.0f / engineRate;
    rateSmoother.prepare (engineRate);
}

void Phasor::follow (const SyncState& sync) noexcept
{
    if (! sync.enabled)
        return;

    setRateTarget (sync.syncedRate);
    if (sync.firstSlice && sync.playing)
        setPhase (sync.hostPhase);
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

    // Locals, not members, through the loop: stores into the output arrays could alias the
    // members as far as the compiler knows, and would pin them to memory.
    float currentPhase = phase;
    float currentHeld = heldValue;

    for (int i = 0; i < n; ++i)
    {
        float hz = rate[i];
        if constexpr (withExtraRate)
            hz += extraRate[i];

        currentPhase += hz * samplePeriod;

        // Strictly above 1: a phase that lands exactly on 1 is the same point of the
        // cycle as 0 and waits for the next step, so a wrap never draws twice.
        if (currentPhase > 1.0f)
        {
            currentPhase -= 1.0f;
            currentHeld = random.nextBipolar();
        }

        phases[(size_t) i] = currentPhase;
        heldValues[(size_t) i] = currentHeld;
    }

    phase = currentPhase;
    heldValue = currentHeld;
}

} // namespace vobrak::engine
