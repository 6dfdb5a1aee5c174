#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

/** What one run of korvane-render is asked to do, read from its command line. */
struct RenderOptions
{
    juce::File input, output;
    juce::StringPairArray settings;   // parameter ID → value as the host shows it
    juce::StringArray settingOrder;   // the IDs in the order given
    juce::String preset;              // a factory preset's name, applied before the settings
    juce::File stateIn, stateOut, plot, demo;
    double bpm = 120.0;
    int blockSize = 512;
    int bitDepth = 0;                 // 0: follow the input
    bool help = false;
    bool version = false;
};

/** One command-line option: its name (and short alias), its argument, what it does, and
    how it is read. The parser, --help and the manual pages all walk one table of these. */
struct RenderOption
{
    const char* name;
    const char* alias;
    const char* argument;       ///< nullptr for a switch
    const char* description;
    const char* missing;        ///< what the error says the option needs when its argument is missing

    /** Stores the option's argument (empty for a switch) in the options. Returns an
        empty string, why the value cannot be used, or nothing at all for an argument
        that is not of the kind needed, which is then refused as a missing one is. */
    std::optional<juce::String> (*read) (RenderOptions&, const juce::String& argument);
};

/** Every option korvane-render takes, in the order --help lists them. */
const std::vector<RenderOption>& renderOptions();

/** Either options or the reason they could not be read. */
struct ParsedOptions
{
    std::optional<RenderOptions> options;
    juce::String error;
};

ParsedOptions parseRenderArguments (const juce::StringArray& arguments);

/** The same for the arguments as the system passes them, which must be UTF-8 text. */
ParsedOptions parseRenderArguments (const std::vector<std::string>& arguments);
