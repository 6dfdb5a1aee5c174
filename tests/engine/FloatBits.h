#pragma once

#include <cstdint>
#include <cstring>

/** A float's bit pattern and back, for tests that walk every float or compare bits. */
inline float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

inline std::uint32_t bitsOf (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}
