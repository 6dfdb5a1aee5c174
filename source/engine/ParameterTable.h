#pragma once

#include "EngineParameters.h"
#include "ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <variant>

namespace vobrak::engine
{

/** How a parameter is shown and set: a knob is a position 0 … 1, a choice one of its
    texts, a switch Off or On. */
enum class ParameterKind { knob, choice, toggle };

/** One parameter as the host sees it (ID, name, range, default, texts) and the field
    of the engine's snapshot that it fills. Hosts store automation and sessions
    against the IDs and the order, so an existing row never changes. */
struct ParameterDefinition
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float step;
    float defaultValue;                  // a knob position, a choice's index, 0 or 1
    const char* const* choices;          // a choice's texts, else nullptr
    int numChoices;
    const char* unit;                    // shown after a knob's value; none has one yet
    std::variant<float EngineParameters::*, int EngineParameters::*, bool EngineParameters::*> field;
};

namespace parameterChoices
{
    inline constexpr const char* divisions[] { "2", "1", "1/2d", "1/1t", "1/2", "1/4d", "1/2t",
                                               "1/4", "1/8d", "1/4t", "1/8", "1/16", "1/32" };
    inline constexpr const char* slopes[] { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct" };
}

namespace detail
{
    constexpr ParameterDefinition knob (const char* id, const char* name, float defaultValue,
                                        float EngineParameters::*field)
    {
        return { id, name, ParameterKind::knob, 0.0f, 1.0f, 0.01f, defaultValue, nullptr, 0, "", field };
    }

    template <std::size_t numChoices>
    constexpr ParameterDefinition choice (const char* id, const char* name, const char* const (&choices)[numChoices],
                                          int defaultIndex, int EngineParameters::*field)
    {
        return { id, name, ParameterKind::choice, 0.0f, (float) (numChoices - 1), 1.0f, (float) defaultIndex,
                 choices, (int) numChoices, "", field };
    }

    constexpr ParameterDefinition toggle (const char* id, const char* name, bool defaultValue,
                                          bool EngineParameters::*field)
    {
        return { id, name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, defaultValue ? 1.0f : 0.0f, nullptr, 0, "", field };
    }
}

/** The 25 parameters in the order hosts see them. */
inline constexpr ParameterDefinition parameterTable[] {
    detail::knob (ParameterIds::lfoSpeed, "LFO Speed", 0.2f, &EngineParameters::lfoSpeed),
    detail::choice (ParameterIds::lfoSyncSpeed, "LFO Sync Speed", parameterChoices::divisions, 7, &EngineParameters::lfoSyncSpeed),
    detail::knob (ParameterIds::lfoShape, "LFO Shape", 0.5f, &EngineParameters::lfoShape),
    detail::knob (ParameterIds::lfoPhase, "LFO Width", 0.5f, &EngineParameters::lfoWidth),
    detail::knob (ParameterIds::rndSpeed, "RND Speed", 0.5f, &EngineParameters::rndSpeed),
    detail::choice (ParameterIds::rndSyncSpeed, "RND Sync Speed", parameterChoices::divisions, 7, &EngineParameters::rndSyncSpeed),
    detail::knob (ParameterIds::rndShape, "RND Shape", 0.8f, &EngineParameters::rndShape),
    detail::knob (ParameterIds::rndEnvTo, "RND Env To", 0.5f, &EngineParameters::rndEnvTo),
    detail::knob (ParameterIds::envSpeed, "ENV Speed", 0.5f, &EngineParameters::envSpeed),
    detail::knob (ParameterIds::envSens, "ENV Sens", 0.0f, &EngineParameters::envSens),
    detail::knob (ParameterIds::toneColor, "TONE Color", 0.5f, &EngineParameters::toneColour),
    detail::choice (ParameterIds::toneSlope, "TONE Slope", parameterChoices::slopes, 0, &EngineParameters::toneSlope),
    detail::knob (ParameterIds::modLfo, "MOD LFO", 0.5f, &EngineParameters::modLfo),
    detail::knob (ParameterIds::modRnd, "MOD RND", 0.25f, &EngineParameters::modRnd),
    detail::knob (ParameterIds::mainMix, "MAIN Mix", 0.5f, &EngineParameters::mainMix),
    detail::knob (ParameterIds::mainLag, "MAIN Lag", 0.5f, &EngineParameters::mainLag),
    detail::knob (ParameterIds::inputLevel, "INPUT Level", 0.68f, &EngineParameters::inputLevel),
    detail::knob (ParameterIds::outputLevel, "OUTPUT Level", 0.68f, &EngineParameters::outputLevel),
    detail::knob (ParameterIds::toneFreq, "TONE Freq", 0.5f, &EngineParameters::toneFreq),
    detail::knob (ParameterIds::toneQ, "TONE Reso", 0.0f, &EngineParameters::toneQ),
    detail::toggle (ParameterIds::lfoSync, "LFO Sync", false, &EngineParameters::lfoSync),
    detail::toggle (ParameterIds::rndSync, "RND Sync", false, &EngineParameters::rndSync),
    detail::toggle (ParameterIds::rndBounce, "RND Bounce", false, &EngineParameters::rndBounce),
    detail::toggle (ParameterIds::tonePre, "TONE Pre", true, &EngineParameters::tonePre),
    detail::toggle (ParameterIds::toneDry, "TONE Dry", true, &EngineParameters::toneDry),
};

/** Writes a parameter's plain value (as the parameter tree holds it) into its field of
    the snapshot: a knob as it is, a choice as the nearest index within its range, a
    switch as on from one half up. */
constexpr void setParameterField (EngineParameters& snapshot, const ParameterDefinition& definition, float value) noexcept
{
    if (auto* knob = std::get_if<float EngineParameters::*> (&definition.field))
    {
        snapshot.**knob = value;
    }
    else if (auto* index = std::get_if<int EngineParameters::*> (&definition.field))
    {
        // A NaN compares false both ways and lands on the first choice.
        const float clamped = value > definition.maximum ? definition.maximum : value > 0.0f ? value : 0.0f;
        snapshot.**index = (int) (clamped + 0.5f);
    }
    else if (auto* toggle = std::get_if<bool EngineParameters::*> (&definition.field))
    {
        snapshot.**toggle = value >= 0.5f;
    }
}

/** A value on the parameter's grid of steps, computed as the host-side parameter
    snaps it: in single precision, as minimum + step × ⌊(value − minimum) / step + ½⌋.
    0.2 becomes 0.19999999, a hair below 0.2f, and that is what a fresh plug-in holds. */
inline float snapToStep (const ParameterDefinition& definition, float value) noexcept
{
    const float snapped = definition.minimum
                        + definition.step * std::floor ((value - definition.minimum) / definition.step + 0.5f);
    return std::clamp (snapped, definition.minimum, definition.maximum);
}

/** The snapshot of a freshly created plug-in: every parameter at its default, exactly
    as the host-side parameters hold it. */
inline EngineParameters defaultParameters() noexcept
{
    EngineParameters snapshot {};
    for (const auto& definition : parameterTable)
        setParameterField (snapshot, definition, snapToStep (definition, definition.defaultValue));
    return snapshot;
}

} // namespace vobrak::engine
