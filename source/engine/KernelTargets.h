#pragma once

#include <cstddef>
#include <cstdint>

namespace vobrak::engine::kernels
{

/** The instruction sets that the engine's vector kernels are compiled for, as Highway's
    target bits (HWY_AVX2, HWY_NEON, …). Each kernel is written once against Highway's
    operations and compiled for every target; which compiled form runs is decided here, for
    every kernel at once, and nowhere else. */
using Target = std::int64_t;

/** The targets this processor can run, decided once when the library loads, never on the
    audio thread. AVX-512 counts only on processors that also have its half-precision
    instructions: those run their 512-bit units without lowering the clock, which older
    AVX-512 cores do, to the cost of everything else. */
Target available() noexcept;

/** The widest available target, and the plainest: the portable form every processor runs,
    whose vectors may be a single lane. */
Target widest() noexcept;
Target plainest() noexcept;

/** The target the kernels run now. */
Target inUse() noexcept;

const char* name (Target target) noexcept;

/** For tests and benchmarks: while it lives, every kernel runs the given available target;
    the previous choice comes back when it goes out of scope, however the scope is left.
    Not for use while audio runs. */
class ScopedTarget
{
public:
    explicit ScopedTarget (Target target) noexcept;
    ~ScopedTarget();

    ScopedTarget (const ScopedTarget&) = delete;
    ScopedTarget& operator= (const ScopedTarget&) = delete;

private:
    Target previous;
};

namespace detail
{
    /** The chosen target's dispatch index, kept whenever the choice is made: asking Highway
        for it costs two calls into its library, in every kernel call of every slice. */
    extern std::size_t chosenIndex;
}

/** The index of the chosen target in a Highway dispatch table (the one consumer of the
    decision): use it through KORVANE_DISPATCH. */
inline std::size_t dispatchIndex() noexcept { return detail::chosenIndex; }

} // namespace vobrak::engine::kernels

/** Calls the chosen target's form of a kernel exported with HWY_EXPORT. */
#define KORVANE_DISPATCH(kernel) (*(HWY_DISPATCH_TABLE (kernel)[::vobrak::engine::kernels::dispatchIndex()]))
