#pragma once

namespace vobrak::engine
{

/** Runs the given steps for samples 0 … n − 1, all of them for one sample before the next.

    Several of the engine's stages are recurrences, one short chain of arithmetic from each
    sample's state to the next, which the processor cannot hurry however idle its other units
    are. Such a stage offers its recurrence as a step object (a call per sample, its state held
    in the object while it runs and handed back when the object ends), and its own process()
    runs it alone; the frame runs independent stages' steps together, so their chains overlap
    instead of following one another, with the same arithmetic and the same bits. */
template <class... Steps>
inline void runSteps (int n, Steps&... steps) noexcept
{
    for (int i = 0; i < n; ++i)
        (steps (i), ...);
}

} // namespace vobrak::engine
