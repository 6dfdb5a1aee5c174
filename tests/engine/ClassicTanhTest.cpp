// The classic tanh on every kernel target: this file includes itself through Highway's
// foreach_target, so each target's form is compiled here and run below.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ClassicTanhTest.cpp"
#include <hwy/foreach_target.h>   // IWYU pragma: keep
#include <hwy/highway.h>

#include "ClassicTanh-inl.h"

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
/** y = classicTanh (x) for n values, n a multiple of 16, in the target's widest vectors. */
void classicTanhOfEach (const float* x, float* y, size_t n)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::ScalableTag<float> d;
    for (size_t i = 0; i + hn::Lanes (d) <= n; i += hn::Lanes (d))
        hn::StoreU (ClassicTanh (d, hn::LoadU (d, x + i)), d, y + i);
}
} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "ClassicTanhProbe.h"
#include "FloatBits.h"
#include "TargetPinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace vobrak::engine
{
HWY_EXPORT (classicTanhOfEach);

namespace
{
/** The arguments that differ from the library's tanhf on the chosen target. */
std::vector<float> differencesFromTheLibrary (std::vector<float> x)
{
    x.resize ((x.size() + 15) / 16 * 16, 0.0f);
    std::vector<float> y (x.size());
    HWY_DYNAMIC_DISPATCH (classicTanhOfEach) (x.data(), y.data(), x.size());

    std::vector<float> differing;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const float expected = std::tanh (x[i]);
        if (bitsOf (y[i]) != bitsOf (expected) && ! (std::isnan (y[i]) && std::isnan (expected)))
            differing.push_back (x[i]);
    }
    return differing;
}

} // namespace

bool libraryTanhIsTheClassicOne()
{
    std::vector<float> probe;
    for (std::uint32_t b = 0x3f000000; b < 0x3f000000 + 4000; ++b)
        probe.push_back (fromBits (b));
    const kernels::ScopedTarget plainest (kernels::plainest());
    return differencesFromTheLibrary (probe).empty();
}

namespace
{
TEST (ClassicTanh, GivesTheLibraryBitsOnEveryTarget)
{
    // The GNU C library's tanhf is the classic algorithm on x86; elsewhere the library may
    // round differently, and the LFO's equivalence test says how far.
    if (! libraryTanhIsTheClassicOne())
        GTEST_SKIP() << "this C library's tanhf is not the classic algorithm";

    // A sample of every binade and sign, then every float around the places where the
    // algorithm changes course (2^-55, ln 2 / 4, 0.75 ln 2, 1 and 22 for tanh; expm1's
    // argument is 2|x|, whose k steps at the odd multiples of ln 2 / 2), NaN and infinities.
    std::vector<float> x;
    for (std::uint64_t b = 0; b <= 0xffffffffu; b += 251)
        x.push_back (fromBits ((std::uint32_t) b));
    const float edges[] = { std::ldexp (1.0f, -55), 0.1732868f, 0.5198603f, 1.0f, 22.0f };
    for (float edge : edges)
        for (std::int32_t d = -2000; d <= 2000; ++d)
        {
            const float near = fromBits (bitsOf (edge) + (std::uint32_t) d);
            x.insert (x.end(), { near, -near });
        }
    for (int k = 1; k < 140; ++k)
        for (std::int32_t d = -300; d <= 300; ++d)
        {
            const float near = fromBits (bitsOf (0.17328680f * (float) k) + (std::uint32_t) d);
            x.insert (x.end(), { near, -near });
        }
    x.insert (x.end(), { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f });

    for (const auto target : kernels::everyAvailableTarget())
    {
        const kernels::ScopedTarget pinned (target);
        const auto differing = differencesFromTheLibrary (x);
        EXPECT_TRUE (differing.empty()) << kernels::name (target) << ": " << differing.size() << " arguments differ, the first "
                                        << (differing.empty() ? 0.0f : differing.front());
    }
}
} // namespace
} // namespace vobrak::engine

#endif
