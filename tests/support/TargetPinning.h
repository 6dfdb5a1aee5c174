#pragma once

#include "KernelTargets.h"

#include <hwy/highway.h>

#include <cstdint>
#include <vector>

/** For tests and benchmarks: which kernel targets this processor runs, and a way to make every
    kernel run one of them. */
namespace vobrak::engine::kernels
{

/** A Highway target bit (HWY_AVX2, HWY_NEON, …). */
using Target = std::int64_t;

/** Every target the engine may run on this processor, widest first; the last is the plainest,
    the portable form every processor runs, whose vectors may be a single lane. Asked outside
    any ScopedTarget, which narrows what Highway reports. */
inline std::vector<Target> everyAvailableTarget()
{
    chooseTargets();
    return hwy::SupportedAndGeneratedTargets();
}

inline Target widest() { return everyAvailableTarget().front(); }
inline Target plainest() { return everyAvailableTarget().back(); }

inline const char* name (Target target) { return hwy::TargetName (target); }

/** While it lives, every kernel runs the given available target; the previous choice comes back
    when it goes out of scope, however the scope is left. Not for use while audio runs. */
class ScopedTarget
{
public:
    explicit ScopedTarget (Target target) : previous (pinned())
    {
        chooseTargets();
        pin (target);
    }

    ~ScopedTarget() { pin (previous); }

    ScopedTarget (const ScopedTarget&) = delete;
    ScopedTarget& operator= (const ScopedTarget&) = delete;

private:
    // The target pinned now, 0 for none: Highway's own choice.
    static Target& pinned()
    {
        static Target target = 0;
        return target;
    }

    static void pin (Target target)
    {
        pinned() = target;
        hwy::SetSupportedTargetsForTest (target);
        hwy::GetChosenTarget().Update (hwy::SupportedTargets());
    }

    Target previous;
};

} // namespace vobrak::engine::kernels
