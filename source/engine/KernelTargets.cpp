/*
 * Makes Highway's kernel target choice once, at the first call: the AVX-512 targets are disabled
 * unless the half-precision check passes, then the choice is updated from the supported targets.
 */
#include "KernelTargets.h"

#include <hwy/highway.h>

#if HWY_ARCH_X86
 #include <cpuid.h>
#endif

namespace vobrak::engine::kernels
{

namespace
{
    bool hasHalfPrecisionAvx512() noexcept
    {
#if HWY_ARCH_X86
        unsigned a = 0, b = 0, c = 0, d = 0;
        // A zero return means leaf 7 is unavailable, which counts as no support.
        return __get_cpuid_count (7, 0, &a, &b, &c, &d) != 0 && (d & (1u << 23)) != 0;
#else
        return false;
#endif
    }
} // namespace

void chooseTargets() noexcept
{
    static const bool chosen = []
    {
        if (! hasHalfPrecisionAvx512())
            hwy::DisableTargets (HWY_AVX3 | HWY_AVX3_DL);
        hwy::GetChosenTarget().Update (hwy::SupportedTargets());
        return true;
    }();
    (void) chosen;
}

} // namespace vobrak::engine::kernels
