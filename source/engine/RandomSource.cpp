#include "RandomSource.h"

namespace vobrak::engine
{

RandomSource::RandomSource() noexcept
{
    seed (0);
}

void RandomSource::seed (std::uint32_t value) noexcept
{
    // Neighbouring seeds (0, 1, 2 for three instances) must not give neighbouring
    // sequences, so the seed goes through a full-avalanche mix first.
    std::uint32_t x = value + 0x9e3779b9u;
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;

    // Xorshift stays at zero for ever once it is there.
    state = x != 0 ? x : 0x6d2b79f5u;
}

} // namespace vobrak::engine
