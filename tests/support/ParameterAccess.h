#pragma once

#include "KorvaneAudioProcessor.h"

/** Sets a parameter to a plain value (a knob position, a choice's index, 0 or 1), as
    host automation would. */
inline void setParameter (KorvaneAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
