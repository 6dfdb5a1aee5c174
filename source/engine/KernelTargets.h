#pragma once

namespace vobrak::engine::kernels
{

/** The engine's vector kernels are written once against Highway and compiled for every
    target; Highway's dynamic dispatch (HWY_DYNAMIC_DISPATCH) runs the best form this processor
    has. This adds the engine's one rule to Highway's choice and makes the choice before audio
    runs.

    AVX-512 counts only on processors that also have its half-precision instructions: those run
    their 512-bit units without lowering the clock, which older AVX-512 cores do, to the cost of
    everything else. The choice is made here, off the audio thread, because Highway would
    otherwise make it in the first kernel call, and asking the processor what it supports runs
    an identification instruction that a virtual machine may trap and emulate at great cost.

    Every class whose processing runs a kernel calls this from prepare; after the first call it
    costs a test. */
void chooseTargets() noexcept;

} // namespace vobrak::engine::kernels
