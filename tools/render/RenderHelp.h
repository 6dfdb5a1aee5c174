#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What korvane-render says about itself, written once: --help prints it as text, and
    korvane-manual-pages writes the same words into the manual pages. The options are
    the parser's own table (RenderOptions.h). */
namespace renderHelp
{
    /** One parameter as the help lists it, from the parameter table and the processor. */
    struct Parameter
    {
        juce::String id, name, values, defaultValue;
    };

    std::vector<Parameter> parameters();

    /** How parameter values are written, with an example. */
    juce::String parametersNote();

    /** Where else the factory presets are found. */
    juce::String presetsNote();

    /** The one line that says what korvane-render does. */
    juce::String summary();

    /** The command lines it is run with, after its name: a file to render, a demo to write. */
    juce::StringArray usage();

    /** What it reads and writes, and what it does to the timing of the sound. */
    juce::String about();

    /** The product, its version and the source revision it was built from, as the
        plug-in's information panel shows them. */
    juce::String versionText();
}

/** The text of --help: the usage, every option, every parameter with its range,
    choices and default, and the factory presets. */
juce::String renderHelpText();
