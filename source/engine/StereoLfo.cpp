// The LFO's wave loop is compiled once for every kernel target (this file includes itself
// through Highway's foreach_target); Highway's dispatch runs the best (see KernelTargets).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "StereoLfo.cpp"
#include <hwy/foreach_target.h>   // IWYU pragma: keep
#include <hwy/highway.h>

#include "ClassicTanh-inl.h"
#include "SampleLoops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace vobrak::engine::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

/** The shaped waves at d's lanes of phases: +1 at phase 0, −1 at phase 0.5. driveTanh is the
    classic tanh of the drive. The LFO moves the lag's delay time, where a last-bit difference
    would be heard as a tiny shift of bright content, so everything here keeps the plain
    operations of the reference, tanh included, and every width gives the same bits. */
template <class D>
HWY_INLINE hn::Vec<D> ShapedWaves (D d, hn::Vec<D> phase, hn::Vec<D> drive, hn::Vec<D> driveTanh)
{
    using V = hn::Vec<D>;
    const V one = hn::Set (d, 1.0f);
    const V two = hn::Set (d, 2.0f);

    // fmod (phase, 1) is phase minus its integer part toward zero; from 2^23 up every float
    // is a whole number and fmod gives 0 (phase - phase is 0 there, NaN for NaN and the
    // infinities, like fmod).
    const auto exact = hn::Lt (hn::Abs (phase), hn::Set (d, 8388608.0f));
    const V fraction = hn::IfThenElse (exact, phase - hn::Trunc (phase), phase - phase);
    const V triangle = two * hn::Abs (two * fraction - one) - one;

    // tanh(d·t) / tanh(d) tends to t as the drive goes to 0; taking the limit below the
    // smallest drive keeps a drive of exactly 0 (a smoother never given a target) from
    // giving 0/0.
    const V shaped = ClassicTanh (d, drive * triangle) / driveTanh;
    return hn::IfThenElse (hn::Lt (drive, hn::Set (d, 1.0e-6f)), triangle, shaped);
}

/** Both channels' waves for n samples: the widest groups, then the rest a lane at a time.
    heldDriveAndTanh is a drive and its classic tanh, kept up to date here. */
void computeWaves (const float* phases, const float* width, const float* shape, int n, float* left, float* right,
                   float* heldDriveAndTanh)
{
    if (n <= 0)
        return;

    const hn::ScalableTag<float> wide;
    const hn::CappedTag<float, 1> single;

    // A glide moves one way only, so equal ends mean the drive, and its tanh, hold still.
    const bool constantDrive = shape[0] == shape[n - 1];
    if (constantDrive && ! (heldDriveAndTanh[0] == shape[0]))
    {
        heldDriveAndTanh[0] = shape[0];
        heldDriveAndTanh[1] = hn::GetLane (ClassicTanh (single, hn::Set (single, shape[0])));
    }
    const float constantDriveTanh = heldDriveAndTanh[1];

    ForEachSample (wide, n, [&] (auto d, int i) KORVANE_LOOP_BODY
    {
        const auto drive = hn::LoadU (d, shape + i);
        const auto driveTanh = constantDrive ? hn::Set (d, constantDriveTanh) : ClassicTanh (d, drive);
        const auto phase = hn::LoadU (d, phases + i);
        hn::StoreU (ShapedWaves (d, phase, drive, driveTanh), d, left + i);
        hn::StoreU (ShapedWaves (d, phase + hn::LoadU (d, width + i), drive, driveTanh), d, right + i);
    });
}

} // namespace vobrak::engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "KernelTargets.h"
#include "OnePoleCoefficient.h"
#include "SampleSteps.h"
#include "StereoLfo.h"

#include <algorithm>
#include <cmath>

namespace vobrak::engine
{

HWY_EXPORT (computeWaves);

void StereoLfo::prepare (float engineRate) noexcept
{
    kernels::chooseTargets();

    phasor.prepare (engineRate);

    widthSmoother.prepare (engineRate);
    outputCoefficient = onePoleCoefficient (20.0f, engineRate);
}

void StereoLfo::setTargets (float rateHz, float width) noexcept
{
    phasor.setRateTarget (rateHz);

    widthSmoother.setTarget (width);
}

void StereoLfo::makeWaves (int n, const SyncState& sync, const float* shape, float* left, float* right,
                           float* meterCopy) noexcept
{
    phasor.follow (sync);
    widthSmoother.process (n);

    phasor.process (n);

    HWY_DYNAMIC_DISPATCH (computeWaves) (phasor.getPhases(), widthSmoother.getValues(), shape, n, left, right,
                                         heldDriveAndTanh.data());

    std::copy_n (left, n, meterCopy);
}

void StereoLfo::process (int n, const SyncState& sync, const float* shape, const float* depth,
                         float* left, float* right, float* meterCopy) noexcept
{
    makeWaves (n, sync, shape, left, right, meterCopy);
    OutputSteps steps (*this, depth, left, right);
    runSteps (n, steps);
}

} // namespace vobrak::engine

#endif
