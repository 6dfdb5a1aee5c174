#pragma once

#include "EllipticLowpass.h"

#include <cstddef>
#include <vector>

namespace vobrak::engine
{

/** One channel through a design's normalised sections, in direct form II, the way the tone
    filter's kernel runs them, cascade gain included: checks the normalisation the kernel
    relies on against the designed response and the reference's cascade. */
class NormalisedCascade
{
public:
    explicit NormalisedCascade (const EllipticLowpass& design)
        : sections (design.getNormalisedSections()), gain (design.getCascadeGain()), states (sections.size())
    {
    }

    double process (double x) noexcept
    {
        x *= gain;
        for (std::size_t s = 0; s < sections.size(); ++s)
        {
            const auto& c = sections[s];
            auto& [w1, w2] = states[s];
            const double w = x - c.a1 * w1 - c.a2 * w2;
            x = (w + c.c2 * w2) + c.c1 * w1;
            w2 = w1;
            w1 = w;
        }
        return x;
    }

private:
    struct State
    {
        double w1 = 0.0, w2 = 0.0;
    };

    std::vector<EllipticLowpass::NormalisedSection> sections;
    double gain;
    std::vector<State> states;
};

} // namespace vobrak::engine
