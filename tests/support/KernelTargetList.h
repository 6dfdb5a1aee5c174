#pragma once

#include "KernelTargets.h"

#include <vector>

namespace vobrak::engine::kernels
{

/** Every kernel target this processor runs, widest first: the tests and benchmarks run
    each of them. */
inline std::vector<Target> everyAvailableTarget()
{
    std::vector<Target> targets;
    for (Target remaining = available(); remaining != 0; remaining &= remaining - 1)
        targets.push_back (remaining & -remaining);
    return targets;
}

} // namespace vobrak::engine::kernels
