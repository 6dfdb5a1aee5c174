#pragma once

#include "ParameterSmoother.h"

#include <array>

/** Slice-sized buffers for driving one engine stage at a time. */
namespace sliceBuffers
{
    inline constexpr float rate = 44100.0f;
    inline constexpr int slice = vobrak::engine::maxSliceLength;

    using Buffer = std::array<float, vobrak::engine::maxSliceLength>;

    inline Buffer constant (float value)
    {
        Buffer b;
        b.fill (value);
        return b;
    }
}
