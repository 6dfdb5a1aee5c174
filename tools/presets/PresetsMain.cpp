#include "PresetFiles.h"

#include <juce_events/juce_events.h>

#include <iostream>

// korvane-presets: run by the build after the plug-in formats are built, to write
// the factory presets into each format's preset files.
int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto usage = "usage: korvane-presets --vst3 FOLDER | --lv2 BUNDLE PLUGIN-URI";
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto& table = factoryPresets();
    if (table.error.isNotEmpty())
    {
        std::cerr << "korvane-presets: presets/factory-presets.txt, " << table.error << "\n";
        return 1;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::String error;
    if (arguments.size() == 2 && arguments[0] == "--vst3")
        error = presetFiles::writeVst3Presets (table.presets, cwd.getChildFile (arguments[1]));
    else if (arguments.size() == 3 && arguments[0] == "--lv2")
        error = presetFiles::addLv2Presets (table.presets, cwd.getChildFile (arguments[1]), arguments[2]);
    else
        error = usage;

    if (error.isNotEmpty())
    {
        std::cerr << "korvane-presets: " << error << "\n";
        return 1;
    }
    return 0;
}
