/*
 * Reads korvane-render's command line into RenderOptions by walking one table of options, each
 * with its own reader. The parser matches each argument against the table by name or alias and
 * hands the following argument, if any, to that reader. A missing or wrongly shaped argument
 * becomes a "needs" error, and a value out of range becomes the reader's own message. Once every
 * argument is read, checkCombination assigns the two positional files and rejects requests that
 * conflict.
 */
#include "RenderOptions.h"

#include "ParameterText.h"

#include <cmath>

namespace
{
    using Read = std::optional<juce::String>;

    /** The number as an int, if it is a whole number that an int holds. */
    std::optional<int> wholeNumber (std::optional<double> number)
    {
        // The limit of 2^30 keeps the cast below in int range. floor(x) < x rejects any fraction,
        // negative ones too, since floor(-1.5) is -2.
        constexpr double limit = 1 << 30;
        if (! number || ! std::isfinite (*number) || std::abs (*number) > limit || std::floor (*number) < *number)
            return std::nullopt;
        return (int) *number;
    }

    template <bool RenderOptions::* flag>
    Read setFlag (RenderOptions& options, const juce::String&)
    {
        options.*flag = true;
        return juce::String();
    }

    /** A file named relative to where korvane-render runs. */
    template <juce::File RenderOptions::* file>
    Read readFile (RenderOptions& options, const juce::String& path)
    {
        options.*file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        return juce::String();
    }

    Read readSetting (RenderOptions& options, const juce::String& text)
    {
        // With no '=', the reader returns nothing, so the parser reports "--set needs ID=value".
        if (! text.containsChar ('='))
            return std::nullopt;
        const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
        // Only the ID is trimmed: " mix =50%" stores "50%" under "mix". A repeated ID overwrites
        // its value but keeps its first place in settingOrder.
        options.settings.set (id, text.fromFirstOccurrenceOf ("=", false, false));
        options.settingOrder.addIfNotAlreadyThere (id);
        return juce::String();
    }

    Read readPreset (RenderOptions& options, const juce::String& name)
    {
        options.preset = name;
        return juce::String();
    }

    Read readTempo (RenderOptions& options, const juce::String& text)
    {
        const auto number = parameterText::readNumber (text);
        // Zero and negative tempos are refused and 999 is allowed, so the range is (0, 999].
        if (! number || *number <= 0.0 || *number > 999.0)
            return juce::String ("--bpm must be a tempo between 0 and 999");
        options.bpm = *number;
        return juce::String();
    }

    Read readBlockSize (RenderOptions& options, const juce::String& text)
    {
        const auto whole = wholeNumber (parameterText::readNumber (text));
        // A fraction such as 512.5 fails wholeNumber and gets the same message as an out-of-range
        // value.
        if (! whole || *whole < 1 || *whole > 65536)
            return juce::String ("--block must be a whole number from 1 to 65536");
        options.blockSize = *whole;
        return juce::String();
    }

    Read readBitDepth (RenderOptions& options, const juce::String& text)
    {
        const auto whole = wholeNumber (parameterText::readNumber (text));
        // 0 means "follow the input" in RenderOptions, but it is not a value that can be given
        // here.
        if (! whole || (*whole != 16 && *whole != 24 && *whole != 32))
            return juce::String ("--bits must be 16, 24 or 32");
        options.bitDepth = *whole;
        return juce::String();
    }

    const RenderOption* findOption (const juce::String& argument)
    {
        for (const auto& option : renderOptions())
            if (argument == option.name || (option.alias != nullptr && argument == option.alias))
                return &option;
        return nullptr;
    }

    /** After every option is read: the requests that only make sense together. */
    ParsedOptions checkCombination (RenderOptions options, const juce::StringArray& positional)
    {
        // Help and version end the run, so they skip the file and conflict checks and work even
        // with a bad combination.
        if (options.help || options.version)
            return { options, {} };
        if (options.preset.isNotEmpty() && options.stateIn != juce::File())
            return { std::nullopt, "--preset and --state each give a whole setting: use one of them" };

        const auto cwd = juce::File::getCurrentWorkingDirectory();
        // Exactly two positionals are required unless --demo is given with none. One file, three
        // files, or files only after a demo all get this error.
        if (positional.size() == 2)
        {
            options.input = cwd.getChildFile (positional[0]);
            options.output = cwd.getChildFile (positional[1]);
        }
        else if (! (positional.isEmpty() && options.demo != juce::File()))
        {
            return { std::nullopt, "give an input and an output file" };
        }
        return { options, {} };
    }
}

const std::vector<RenderOption>& renderOptions()
{
    // Built once on first call. The order here is the order --help prints, and findOption returns
    // the first match.
    static const std::vector<RenderOption> table {
        { "--preset", nullptr, "NAME", "start from a factory preset (listed below)",
          "needs a name (korvane-render --help lists them)", readPreset },
        { "--set", nullptr, "ID=VALUE", "set a parameter as a host shows its value; repeatable, after a preset",
          "needs ID=value", readSetting },
        { "--state", nullptr, "FILE", "start from a state saved by --save-state instead of a preset",
          "needs a file", readFile<&RenderOptions::stateIn> },
        { "--save-state", nullptr, "FILE", "save the whole setting (the plug-in's session state) for --state",
          "needs a file", readFile<&RenderOptions::stateOut> },
        { "--bpm", nullptr, "TEMPO", "the tempo that synchronised modulators follow (default 120)",
          "needs a number", readTempo },
        { "--block", nullptr, "SAMPLES", "samples per call of the effect, 1 to 65536 (default 512)",
          "needs a number", readBlockSize },
        { "--bits", nullptr, "16|24|32", "the output's bit depth (default: the input's)",
          "needs a number", readBitDepth },
        { "--plot", nullptr, "FILE.png", "draw the input, the output and the lag's delay time over the file",
          "needs a file", readFile<&RenderOptions::plot> },
        { "--demo", nullptr, "FILE.wav", "write a short generated drum-and-bass pattern to try the effect on",
          "needs a file", readFile<&RenderOptions::demo> },
        { "--help", "-h", nullptr, "print the options, parameters and factory presets, and stop",
          nullptr, setFlag<&RenderOptions::help> },
        { "--version", nullptr, nullptr, "print the version and the source revision, and stop",
          nullptr, setFlag<&RenderOptions::version> },
    };
    return table;
}

ParsedOptions parseRenderArguments (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto* option = findOption (argument);

        // Anything not in the table is a file, except a dash followed by more text, such as "-x"
        // or "--bpm=120", which is refused.
        if (option == nullptr)
        {
            // A lone "-" is taken as a file name.
            if (argument.startsWith ("-") && argument.length() > 1)
                return { std::nullopt, "unknown option " + argument };
            positional.add (argument);
            continue;
        }

        // An option's argument is whatever follows it, even if it starts with a dash.
        const auto takesArgument = option->argument != nullptr;
        const auto hasArgument = takesArgument && i + 1 < arguments.size();
        // A trailing option that takes an argument never reaches its reader, and the resulting
        // nullopt becomes "--bpm needs a number". Otherwise ++i consumes the next argument, so
        // "--bpm --block" reads "--block" as the tempo and fails with readTempo's message.
        const auto error = takesArgument && ! hasArgument ? std::nullopt
                                                           : option->read (options, hasArgument ? arguments[++i] : juce::String());
        if (! error)
            return { std::nullopt, argument + " " + option->missing };
        // Readers return an empty string for success, so only a non-empty one stops the parse.
        if (error->isNotEmpty())
            return { std::nullopt, *error };
    }

    return checkCombination (std::move (options), positional);
}

ParsedOptions parseRenderArguments (const std::vector<std::string>& arguments)
{
    // JUCE's strings take their bytes to be UTF-8 and can read past the end of
    // anything else, such as a file name written in another encoding.
    juce::StringArray text;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        // Validity is checked on the raw bytes before any juce::String is built from them. The
        // argument is numbered from 1, not counting the program name.
        if (! juce::CharPointer_UTF8::isValidString (arguments[i].data(), (int) arguments[i].size()))
            return { std::nullopt, "argument " + juce::String ((int) i + 1) + " is not UTF-8 text" };
        text.add (juce::String::fromUTF8 (arguments[i].data(), (int) arguments[i].size()));
    }
    return parseRenderArguments (text);
}
