#pragma once

#include "EnvelopeFollower.h"
#include "StereoLfo.h"

namespace vobrak::engine
{

/** The modulators' recurrences of one slice, a sample at a time (see runSteps): the envelope
    and the LFO's smoothing. The frame runs them on their own, or hands them to the tone
    filter, whose ladder is one long chain of arithmetic that leaves most of the processor idle
    between its steps: run in those gaps, they cost next to nothing. */
class ModulationSteps
{
public:
    ModulationSteps (EnvelopeFollower::Steps& envelopeSteps, StereoLfo::OutputSteps& lfoSteps) noexcept
        : envelope (envelopeSteps), lfo (lfoSteps)
    {
    }

    void operator() (int i) noexcept
    {
        envelope (i);
        lfo (i);
    }

private:
    EnvelopeFollower::Steps& envelope;
    StereoLfo::OutputSteps& lfo;
};

} // namespace vobrak::engine
