#pragma once

#include "FactoryPresets.h"

/** The preset files that hosts read, written from the factory presets with the
    processor's own state saving. Each returns an empty string or the error. */
namespace presetFiles
{
    /** The processor's state with the preset applied, as the plug-in saves it for a host. */
    juce::MemoryBlock presetState (const FactoryPreset& preset);

    /** A .vstpreset file: the state as the component state of the plug-in's VST3 class. */
    juce::MemoryBlock vst3PresetFile (const juce::MemoryBlock& state);

    /** Replaces every .vstpreset in the folder by one file per preset, named after it. */
    juce::String writeVst3Presets (const std::vector<FactoryPreset>& presets, const juce::File& folder);

    /** Adds the presets to a built LV2 bundle: one Turtle file each under presets/,
        and their entries at the end of the bundle's manifest. Running it again
        replaces what an earlier run added. */
    juce::String addLv2Presets (const std::vector<FactoryPreset>& presets, const juce::File& bundle,
                                const juce::String& pluginUri);
}
