#include "KernelTargets.h"

#include <hwy/highway.h>

#if HWY_ARCH_X86
 #include <cpuid.h>
#endif

namespace vobrak::engine::kernels
{

std::size_t detail::chosenIndex = 0;

namespace
{
    bool hasHalfPrecisionAvx512() noexcept
    {
#if HWY_ARCH_X86
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid_count (7, 0, &a, &b, &c, &d) != 0 && (d & (1u << 23)) != 0;
#else
        return false;
#endif
    }

    Target lowestBit (Target targets) noexcept { return targets & -targets; }

    // The target a ScopedTarget pins, else 0.
    Target pinned = 0;

    // Kept here because asking Highway runs the processor's identification instruction,
    // which a virtual machine may trap and emulate at great cost.
    Target chosen = 0;

    void choose() noexcept
    {
        hwy::SetSupportedTargetsForTest (pinned);
        const Target targets = hwy::SupportedTargets();
        hwy::GetChosenTarget().Update (targets);
        chosen = lowestBit (targets & HWY_TARGETS);
        detail::chosenIndex = hwy::GetChosenTarget().GetIndex();
    }

    const Target supported = []
    {
        if (! hasHalfPrecisionAvx512())
            hwy::DisableTargets (HWY_AVX3 | HWY_AVX3_DL);
        choose();
        return hwy::SupportedTargets() & HWY_TARGETS;
    }();
} // namespace

Target available() noexcept { return supported; }

Target widest() noexcept { return lowestBit (available()); }

Target plainest() noexcept
{
    Target targets = available();
    while ((targets & (targets - 1)) != 0)
        targets &= targets - 1;
    return targets;
}

Target inUse() noexcept { return chosen; }

const char* name (Target target) noexcept { return hwy::TargetName (target); }

ScopedTarget::ScopedTarget (Target target) noexcept : previous (pinned)
{
    pinned = target;
    choose();
}

ScopedTarget::~ScopedTarget()
{
    pinned = previous;
    choose();
}

} // namespace vobrak::engine::kernels
