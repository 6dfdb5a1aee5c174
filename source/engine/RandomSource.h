#pragma once

#include <cstdint>

namespace vobrak::engine
{

/** A tiny xorshift generator for the random modulator's levels.

    Owned by value, so every instance has its own sequence: no lock and no state
    shared with the rest of the host process. The same seed always gives the same
    sequence. */
class RandomSource
{
public:
    RandomSource() noexcept;

    void seed (std::uint32_t value) noexcept;

    /** Uniform in −1 … 1 (the top end stops one step of 2⁻²³ short of 1). */
    float nextBipolar() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits are the well-mixed ones and fit a float's mantissa exactly,
        // so the scaling below is exact and can never land outside the range.
        return (float) (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }

private:
    std::uint32_t state = 0;
};

} // namespace vobrak::engine
