#include "RenderHelp.h"
#include "RenderJob.h"

#include "FactoryPresets.h"
#include "KorvaneAudioProcessor.h"
#include "ParameterText.h"

#if __has_include(<KorvaneBuildInfo.h>)
 #include <KorvaneBuildInfo.h>
#endif

#ifndef KORVANE_SOURCE_REVISION
 // A build from a tree without its history cannot tell which revision it is.
 #define KORVANE_SOURCE_REVISION "unknown"
#endif

namespace renderHelp
{
    std::vector<Parameter> parameters()
    {
        KorvaneAudioProcessor processor;
        std::vector<Parameter> rows;
        for (const auto& definition : vobrak::engine::parameterTable)
        {
            auto* parameter = processor.parameters.getParameter (definition.id);
            rows.push_back ({ definition.id, definition.name, parameterText::describeRange (definition),
                              parameter->getCurrentValueAsText() });
        }
        return rows;
    }

    juce::String parametersNote()
    {
        return "values as a host shows them, e.g. --set MAINLag=0.8 --set TONESlope=\"24 dB/oct\"";
    }

    juce::String presetsNote()
    {
        return "the VST3 and the LV2 come with the same presets";
    }

    juce::String summary()
    {
        return "runs audio files through the " + juce::String (JucePlugin_Name) + " effect";
    }

    juce::StringArray usage()
    {
        return { "in.wav out.wav [options]",
                 "--demo demo.wav",
                 "--help | --version" };
    }

    juce::String about()
    {
        juce::String text;
        text << "Reads and writes WAV, AIFF and FLAC, mono or stereo. The output takes its format from its\n"
             << "extension and its bit depth from the input unless --bits says otherwise. The plug-in's\n"
             << "latency is compensated, and " << juce::String (renderTailSeconds * 1000.0, 0)
             << " ms are added at the end for the lag's last echo.\n"
             << "The host's transport plays from the start of the file, at --bpm.";
        return text;
    }

    juce::String versionText()
    {
        return "korvane-render (" + juce::String (JucePlugin_Name) + ") " + JucePlugin_VersionString
               + "\nsource revision " + KORVANE_SOURCE_REVISION;
    }
}

juce::String renderHelpText()
{
    using namespace renderHelp;
    juce::String text;
    text << "korvane-render: " << summary() << ".\n\n";

    const auto lines = usage();
    for (int i = 0; i < lines.size(); ++i)
        text << (i == 0 ? "Usage: " : "       ") << "korvane-render " << lines[i] << "\n";
    text << "\n" << about() << "\n\n";

    text << "Options:\n";
    for (const auto& option : renderOptions())
    {
        juce::String written (option.name);
        if (option.alias != nullptr)
            written << ", " << option.alias;
        if (option.argument != nullptr)
            written << " " << option.argument;
        text << "  " << written.paddedRight (' ', 19) << " " << option.description << "\n";
    }

    text << "\nParameters (" << parametersNote() << "):\n";
    for (const auto& parameter : parameters())
        text << "  " << parameter.id.paddedRight (' ', 14) << parameter.name.paddedRight (' ', 16)
             << parameter.values << "; default " << parameter.defaultValue << "\n";

    const auto& presets = factoryPresets().presets;
    text << "\nFactory presets (--preset \"" << (presets.empty() ? juce::String() : presets.front().name)
         << "\"; " << presetsNote() << "):\n";
    for (const auto& preset : presets)
        text << "  " << preset.name.paddedRight (' ', 22) << preset.about << "\n";
    return text;
}
