/*
 * Turns the command line into one of four outcomes: a parse error, the help or version text, a
 * demo input file, or a render. The demo can run alone or be followed by a render of a given
 * input. Exit status is 2 for arguments that cannot be read, 1 for a demo or render that fails,
 * and 0 otherwise.
 */
#include "RenderDemo.h"
#include "RenderHelp.h"
#include "RenderJob.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto parsed = parseRenderArguments (std::vector<std::string> (argv + 1, argv + argc));
    if (! parsed.options)
    {
        std::cerr << "korvane-render: " << parsed.error << "\n(see korvane-render --help)\n";
        return 2;
    }

    if (parsed.options->help)
    {
        std::cout << renderHelpText();
        return 0;
    }

    if (parsed.options->version)
    {
        std::cout << renderHelp::versionText() << "\n";
        return 0;
    }

    // A demo with no input and output files stops after writing it, since checkCombination accepts
    // that case only with no positional files.
    if (parsed.options->demo != juce::File())
    {
        const auto error = writeDemoInput (parsed.options->demo);
        if (error.isNotEmpty())
        {
            std::cerr << "korvane-render: " << error << "\n";
            return 1;
        }
        if (parsed.options->input == juce::File())
            return 0;
    }

    const auto error = runRender (*parsed.options);
    if (error.isNotEmpty())
    {
        std::cerr << "korvane-render: " << error << "\n";
        return 1;
    }
    return 0;
}
