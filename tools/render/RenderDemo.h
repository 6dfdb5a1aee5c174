#pragma once

#include <juce_core/juce_core.h>

/** Writes a short generated drum-and-bass-line pattern, so the effect can be heard
    without any downloaded sample. Like every file korvane-render writes, it replaces
    an earlier file only once it is complete. Returns an empty string or why not. */
juce::String writeDemoInput (const juce::File& file);
