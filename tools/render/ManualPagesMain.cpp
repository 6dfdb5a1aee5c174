// korvane-manual-pages: writes the manual pages korvane-render.1 and korvane.1 from the
// words korvane-render --help prints (RenderHelp) and the parameter table, so the pages
// and the help cannot drift apart.
//
//   korvane-manual-pages DIR [--with-clap]
//
// The pages are dated by SOURCE_DATE_EPOCH where it is set (tools/build-deb.sh sets it
// to the commit's time), else by today. --with-clap lists the CLAP among the plug-ins.

#include "RenderHelp.h"
#include "RenderOptions.h"

#include "FactoryPresets.h"

#include <juce_events/juce_events.h>

#include <ctime>
#include <functional>
#include <iostream>

namespace
{
    /** Text as roff prints it: every backslash and hyphen literal (a hyphen as the
        minus sign a reader types), no line taken for a request. */
    juce::String roff (const juce::String& text)
    {
        juce::StringArray lines;
        for (auto line : juce::StringArray::fromLines (text.replace ("\\", "\\e").replace ("-", "\\-")))
            lines.add (line.startsWithChar ('.') || line.startsWithChar ('\'') ? "\\&" + line : line);
        return lines.joinIntoString ("\n");
    }

    juce::String bold (const juce::String& text) { return "\\fB" + roff (text) + "\\fR"; }
    juce::String italic (const juce::String& text) { return "\\fI" + roff (text) + "\\fR"; }

    juce::String pageDate()
    {
        const auto epoch = juce::SystemStats::getEnvironmentVariable ("SOURCE_DATE_EPOCH", {});
        const auto seconds = epoch.isNotEmpty() ? (std::time_t) epoch.getLargeIntValue() : std::time (nullptr);
        char date[16] {};
        std::strftime (date, sizeof (date), "%Y-%m-%d", std::gmtime (&seconds));
        return date;
    }

    juce::String heading (const juce::String& page, const juce::String& name, const juce::String& summary)
    {
        juce::String text;
        text << ".TH " << roff (page.toUpperCase()) << " 1 \"" << pageDate() << "\" \"Korvane " << JucePlugin_VersionString
             << "\" \"User Commands\"\n"
             << ".nh\n.ad l\n"
             << ".SH NAME\n" << roff (name) << " \\- " << roff (summary) << "\n";
        return text;
    }

    /** The parameters as a list of tagged paragraphs, each under the given tag. */
    juce::String parameterList (const std::function<juce::String (const renderHelp::Parameter&)>& tag)
    {
        juce::String text;
        for (const auto& parameter : renderHelp::parameters())
            text << ".TP\n" << tag (parameter) << "\n" << roff (parameter.values + "; default " + parameter.defaultValue) << "\n";
        return text;
    }

    juce::String rendererPage()
    {
        using namespace renderHelp;
        auto text = heading ("korvane-render", "korvane-render", summary());

        text << ".SH SYNOPSIS\n";
        for (const auto& line : usage())
            text << bold ("korvane-render") << " " << roff (line) << "\n.br\n";

        text << ".SH DESCRIPTION\n" << bold ("korvane-render") << " " << roff (summary()) << ".\n.PP\n" << roff (about()) << "\n";

        text << ".SH OPTIONS\n";
        for (const auto& option : renderOptions())
        {
            text << ".TP\n" << bold (option.name);
            if (option.alias != nullptr)
                text << ", " << bold (option.alias);
            if (option.argument != nullptr)
                text << " " << italic (option.argument);
            text << "\n" << roff (option.description) << "\n";
        }

        text << ".SH PARAMETERS\n" << "By ID, " << roff (parametersNote()) << ".\n"
             << parameterList ([] (const Parameter& p) { return bold (p.id) + " (" + roff (p.name) + ")"; });

        text << ".SH FACTORY PRESETS\n" << "By name; " << roff (presetsNote()) << ".\n";
        for (const auto& preset : factoryPresets().presets)
            text << ".TP\n" << bold (preset.name) << "\n" << roff (preset.about) << "\n";

        text << ".SH SEE ALSO\n" << bold ("korvane") << "(1)\n";
        return text;
    }

    juce::String applicationPage (bool withClap)
    {
        const juce::String product (JucePlugin_Name);
        auto text = heading ("korvane", "korvane", "the " + product + " audio effect as an application of its own");

        text << ".SH SYNOPSIS\n" << bold ("korvane") << "\n";

        text << ".SH DESCRIPTION\n"
             << roff (product + " is an audio effect by " + JucePlugin_Manufacturer + ". It runs a signal through two stages in\n"
                      "either order. The tone stage is a saturating four-stage ladder filter that morphs from\n"
                      "low-pass to high-pass at 6 to 24 dB per octave, with resonance. The lag stage is a stereo\n"
                      "delay of 1 to 49 ms whose time is bent, sample by sample, by a stereo LFO, a smoothed random\n"
                      "generator and an envelope follower on the input; the LFO and the random generator run free\n"
                      "or lock to the tempo. Around them sit input and output level, a dry/wet mix and a DC blocker.")
             << "\n.PP\n"
             << bold ("korvane") << " "
             << roff ("plays the sound card's input through the effect to its output. Its Options menu chooses\n"
                      "the audio device, and saves and loads the whole setting of the effect. The input starts\n"
                      "muted against feedback; the audio settings unmute it.")
             << "\n.PP\n"
             << roff ("The same effect is installed as plug-ins for music programs (hosts), with its factory\n"
                      "presets in the host's preset browser; see FILES.")
             << "\n";

        text << ".SH CONTROLS\n" << roff ("Every control, by name, with its values and default:") << "\n"
             << parameterList ([] (const renderHelp::Parameter& p) { return bold (p.name); });

        text << ".SH FILES\n";
        const auto file = [&text] (const juce::String& path, const juce::String& what) {
            text << ".TP\n" << italic (path) << "\n" << roff (what) << "\n";
        };
        file ("~/.config/" + product + ".settings", "the application's audio device and its last setting of the effect");
        file ("/usr/lib/vst3/" + product + ".vst3", "the VST3 plug-in");
        file ("/usr/share/vst3/presets/" + juce::String (JucePlugin_Manufacturer) + "/" + product, "its factory presets");
        file ("/usr/lib/lv2/" + product + ".lv2", "the LV2 plug-in, with the same presets inside");
        if (withClap)
            file ("/usr/lib/clap/" + product + ".clap", "the CLAP plug-in");

        text << ".SH SEE ALSO\n" << bold ("korvane-render") << "(1)\n";
        return text;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const bool withClap = arguments.contains ("--with-clap");
    arguments.removeString ("--with-clap");
    if (arguments.size() != 1 || arguments[0].startsWith ("-"))
    {
        std::cerr << "usage: korvane-manual-pages DIR [--with-clap]\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);
    if (! folder.createDirectory())
    {
        std::cerr << "korvane-manual-pages: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& [name, page] : { std::pair { "korvane-render.1", rendererPage() },
                                      std::pair { "korvane.1", applicationPage (withClap) } })
    {
        if (! folder.getChildFile (name).replaceWithText (page, false, false, "\n"))
        {
            std::cerr << "korvane-manual-pages: cannot write " << folder.getChildFile (name).getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
