#pragma once

#include <array>
#include <cstddef>

namespace vobrak::engine::reference
{

/** The largest slice the engine ever processes in one go, in engine-rate samples.
    Every per-sample buffer of the engine has this length. */
inline constexpr int maxSliceLength = 1024;

/** A one-pole glide towards a target, computed a whole slice at a time.

    The output is a buffer of one value per sample that a stage indexes by sample.
    Once the glide has arrived the smoother stops computing and its buffer holds
    the constant value, so a settled smoother costs one test per slice. */
class ParameterSmoother
{
public:
    explicit ParameterSmoother (float cutoffHz = 5.0f, float initialTarget = 0.0f, bool startActive = false) noexcept;

    /** Recomputes the coefficient for a rate and ends any glide at its target. */
    void prepare (float rate) noexcept;

    /** Starts a glide, unless the new value is within the snap threshold of the held target. */
    void setTarget (float value) noexcept;

    /** Produces the next n values (1 … maxSliceLength). */
    void process (int n) noexcept;

    const float* getValues() const noexcept { return values.data(); }
    float operator[] (int i) const noexcept { return values[(std::size_t) i]; }

    float getTarget() const noexcept { return target; }
    float getCurrent() const noexcept { return current; }
    float getCoefficient() const noexcept { return coefficient; }
    bool isActive() const noexcept { return active; }

    /** Absolute distance below which a target change is ignored and a glide snaps. */
    static constexpr float snapThreshold = 0.0001f;

private:
    float sampleRate = 44100.0f;
    float cutoff;
    float coefficient = 0.0f;
    float target;
    float current = 0.0f;
    bool active;
    std::array<float, maxSliceLength> values {};
};

} // namespace vobrak::engine::reference
