#pragma once

#include "ParameterIds.h"

namespace benchmarks
{
    struct ParameterSetting
    {
        const char* id;
        float plainValue; // a knob position, a choice's index, 0 or 1
    };

    /** Korvane with every stage busy: a driven, resonant 24 dB filter, a fast LFO and
        random generator deepened by the envelope of the input, and a long lag. Both the
        benchmarks of the processor and the one of the built plug-in beside its peers
        set these, so their figures describe the same work. */
    inline constexpr ParameterSetting busyEngine[] {
        { ParameterIds::toneSlope, 3.0f },
        { ParameterIds::toneQ, 0.7f },
        { ParameterIds::inputLevel, 0.9f },
        { ParameterIds::envSens, 0.6f },
        { ParameterIds::lfoSpeed, 0.6f },
        { ParameterIds::rndSpeed, 0.7f },
        { ParameterIds::rndBounce, 1.0f },
        { ParameterIds::mainLag, 0.8f },
    };
}
