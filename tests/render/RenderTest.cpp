/*
 * Tests the korvane-render command-line tool from outside. Each test writes input audio into a
 * fresh temporary folder, runs the executable as a child process through run(), and reads the
 * resulting files and combined stdout/stderr back for checking. The tests cover sound changes,
 * latency-compensated dry output, argument errors, refusal to overwrite the input, atomic output
 * on a failed write, state and preset reproduction, help, version and the generated manual pages.
 * One test calls parseRenderArguments directly instead. POSIX calls (setrlimit, link, signals) are
 * used, so the file is tied to POSIX systems.
 */
#include "AudioWriter.h"
#include "RenderJob.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#if __has_include(<KorvaneBuildInfo.h>)
 #include <KorvaneBuildInfo.h>
#endif

#ifndef KORVANE_SOURCE_REVISION
 // The fallback applies when the build-info header is absent or leaves the macro undefined. The
 // version test then expects the tool to report "unknown" too.
 #define KORVANE_SOURCE_REVISION "unknown"
#endif

#include <csignal>
#include <regex>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    // Exit status and everything the child printed, with stdout and stderr mixed together.
    struct Result
    {
        // -1 when the process could not be started at all.
        int exitCode;
        juce::String output;
    };

    // The executable is the first item of the command array, followed by the arguments in order.
    Result run (const char* executable, const juce::StringArray& arguments)
    {
        juce::StringArray command { executable };
        command.addArray (arguments);
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "could not start" };
        // All output is collected before waiting, then the exit code is read after at most a 60000
        // ms wait.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), output };
    }

    // KORVANE_RENDER_EXECUTABLE is a macro naming the tool to run.
    Result render (const juce::StringArray& arguments) { return run (KORVANE_RENDER_EXECUTABLE, arguments); }

    /** A manual page as a reader sees its words: without the font changes and escapes. */
    juce::String pageText (const juce::File& page)
    {
        // \e is turned into a backslash last, so a backslash it produces is not treated as part of
        // another escape. For example, "\efB" ends as the text "\fB" instead of being stripped.
        return page.loadFileAsString()
            .replace ("\\fB", "").replace ("\\fI", "").replace ("\\fR", "")
            .replace ("\\-", "-").replace ("\\&", "").replace ("\\e", "\\");
    }

    // Returns an empty buffer when no registered format can read the file. rate and bits are
    // written only when reading succeeds.
    juce::AudioBuffer<float> readAudio (const juce::File& file, double* rate = nullptr, int* bits = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        // Reads every channel from sample 0 into the start of the buffer.
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        if (rate != nullptr)
            *rate = reader->sampleRate;
        if (bits != nullptr)
            *bits = (int) reader->bitsPerSample;
        return audio;
    }

    // The format is chosen by extension among those registerBasicFormats adds, such as .wav, .aiff
    // and .flac.
    void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        ASSERT_NE (format, nullptr);
        // Deleting first matters because a JUCE FileOutputStream on an existing file appends to
        // it.
        file.deleteFile();
        // A failed ASSERT here or below returns from this helper only, leaving the calling test to
        // fail later on the missing file.
        auto writer = createAudioWriter (*format, file.createOutputStream(), rate, audio.getNumChannels(), bits);
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Channel c carries a sine at 220 Hz × (c + 1) with amplitude 0.3, plus noise of ±0.05. The
    // fixed Random seed makes the same arguments always give the same samples.
    juce::AudioBuffer<float> testSignal (int channels, int length, double rate)
    {
        juce::AudioBuffer<float> audio (channels, length);
        juce::Random random (3);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, i, 0.3f * std::sin ((float) (2.0 * M_PI * 220.0 * (c + 1) * i / rate))
                                           + 0.1f * (random.nextFloat() - 0.5f));
        return audio;
    }

    // Each test gets its own empty directory at a fresh temporary path. The directory and
    // everything in it are removed afterwards.
    class Render : public ::testing::Test
    {
    protected:
        juce::TemporaryFile folderOwner;
        juce::File folder;

        void SetUp() override
        {
            folder = folderOwner.getFile();
            folder.createDirectory();
        }

        void TearDown() override { folder.deleteRecursively(); }

        juce::File file (const char* name) const { return folder.getChildFile (name); }
    };
}

// Runs with no options, so the tool's default settings apply.
TEST_F (Render, DefaultSettingsChangeTheSound)
{
    const auto in = file ("in.wav"), out = file ("out.wav");
    writeAudio (in, testSignal (2, 48000, 48000.0), 48000.0, 24);
    const auto result = render ({ in.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0.0;
    int bits = 0;
    const auto input = readAudio (in);
    const auto output = readAudio (out, &rate, &bits);
    // The output must keep the input's rate and bit depth.
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (bits, 24);
    ASSERT_EQ (output.getNumChannels(), 2);
    // The input plus the tail for the lag's last echo.
    EXPECT_EQ (output.getNumSamples(), 48000 + 2400);

    double difference = 0.0;
    for (int i = 0; i < input.getNumSamples(); ++i)
        difference += std::abs (output.getSample (0, i) - input.getSample (0, i));
    // Mean absolute difference on channel 0 over the input's length. It must exceed 0.01 for the
    // defaults to count as audible.
    EXPECT_GT (difference / input.getNumSamples(), 0.01);
}

// Covers one mono and two stereo files in three container formats and three sample rates.
TEST_F (Render, DryOnlyReproducesTheInputAfterLatencyCompensation)
{
    for (const auto& [name, rate, channels] : { std::tuple { "mono.wav", 44100.0, 1 }, std::tuple { "stereo.aiff", 96000.0, 2 },
                                                std::tuple { "low.flac", 22050.0, 2 } })
    {
        SCOPED_TRACE (name);
        const auto in = file (name), out = file ((juce::String ("out-") + name).toRawUTF8());
        // The input level glides up from silence as a fresh plug-in starts: skip
        // the first half second when comparing.
        writeAudio (in, testSignal (channels, (int) rate * 2, rate), rate, 24);
        // MAINMix=0 with TONEDry=Off asks for the unfiltered dry signal.
        const auto result = render ({ in.getFullPathName(), out.getFullPathName(), "--set", "MAINMix=0", "--set", "TONEDry=Off" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto input = readAudio (in);
        const auto output = readAudio (out);
        ASSERT_EQ (output.getNumChannels(), channels);
        for (int c = 0; c < channels; ++c)
            for (int i = (int) rate / 2; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (c, i), input.getSample (c, i), 1.0e-6f) << c << " " << i;
    }
}

TEST_F (Render, RejectsBadRequestsWithoutWritingAnything)
{
    const auto in = file ("in.wav"), out = file ("out.wav");
    writeAudio (in, testSignal (1, 4800, 48000.0), 48000.0, 16);

    // Each case pairs an argument list with the text its error message must contain. Passing the
    // WAV itself as --state tests a file that is not a state file.
    const std::vector<std::pair<juce::StringArray, const char*>> cases {
        { { in.getFullPathName(), out.getFullPathName(), "--set", "NOPE=1" }, "unknown parameter ID 'NOPE'" },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "MAINLag=1.5" }, "out of range" },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "MAINLag=loud" }, "not a number" },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "TONESlope=30 dB/oct" }, "not a choice" },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "LFOSync=maybe" }, "On or Off" },
        { { file ("missing.wav").getFullPathName(), out.getFullPathName() }, "cannot find the input file" },
        { { in.getFullPathName(), out.getFullPathName(), "--state", in.getFullPathName() }, "not a Korvane state file" },
        { { in.getFullPathName(), file ("out.mp9").getFullPathName() }, "output format" },
        { { in.getFullPathName() }, "give an input and an output file" },
        { { in.getFullPathName(), out.getFullPathName(), "--bits", "20" }, "--bits must be 16, 24 or 32" },
        { { in.getFullPathName(), out.getFullPathName(), "--bits", "24.5" }, "--bits must be 16, 24 or 32" },
        { { in.getFullPathName(), out.getFullPathName(), "--block", "64.5" }, "--block must be a whole number" },
        { { in.getFullPathName(), out.getFullPathName(), "--block", "0" }, "--block must be a whole number" },
    };

    for (const auto& [arguments, message] : cases)
    {
        const auto result = render (arguments);
        EXPECT_NE (result.exitCode, 0) << message;
        EXPECT_TRUE (result.output.contains (message)) << result.output;
        // The output file must not appear even though the request had a valid output path.
        EXPECT_FALSE (out.exists()) << message;
    }
}

// What the renderer's fuzz target found: an argument that is not UTF-8, as a file
// name in another encoding can be, became a JUCE string that read past its end.
TEST (RenderArguments, RefusesAnArgumentThatIsNotUtf8)
{
    // The tool's argument parser is called directly, with no child process.
    const auto parsed = parseRenderArguments (std::vector<std::string> { "in.wav", "out\xff.wav", "--set", "MAINMix=0.50" });
    EXPECT_FALSE (parsed.options);
    // Arguments are numbered from 1 in the message, so the second item is reported as argument 2.
    EXPECT_EQ (parsed.error, "argument 2 is not UTF-8 text");
    // A different non-ASCII file name must still parse.
    EXPECT_TRUE (parseRenderArguments (std::vector<std::string> { "in.wav", "out\xc3\xa9.wav" }).options);
}

// A render onto its own input would replace the recording with the processed copy;
// the same file reached through a link or another name counts as the input too.
TEST_F (Render, NeverWritesOverItsInput)
{
    const auto in = file ("song.wav");
    writeAudio (in, testSignal (2, 4800, 48000.0), 48000.0, 16);
    juce::MemoryBlock original;
    ASSERT_TRUE (in.loadFileAsData (original));

    // The same file under four spellings: its own path, a path through "/./", a symbolic link and
    // a hard link.
    const auto symbolic = file ("link.wav"), hard = file ("other-name.wav");
    ASSERT_TRUE (in.createSymbolicLink (symbolic, true));
    // POSIX link() creates the hard link, so both names refer to the same data on disk.
    ASSERT_EQ (::link (in.getFullPathName().toRawUTF8(), hard.getFullPathName().toRawUTF8()), 0);

    for (const auto& target : { in.getFullPathName(), folder.getFullPathName() + "/./song.wav",
                                symbolic.getFullPathName(), hard.getFullPathName() })
    {
        // Each spelling is tried both as the audio output and as the --plot image target.
        for (const auto& arguments : { juce::StringArray { in.getFullPathName(), target },
                                       juce::StringArray { in.getFullPathName(), file ("out.wav").getFullPathName(), "--plot", target } })
        {
            const auto result = render (arguments);
            EXPECT_NE (result.exitCode, 0) << target;
            EXPECT_TRUE (result.output.contains ("will not write over the input file")) << result.output;
        }
    }

    juce::MemoryBlock after;
    ASSERT_TRUE (in.loadFileAsData (after));
    // The input must be byte-for-byte unchanged after all eight refused runs.
    EXPECT_TRUE (after == original);
    // None of the refused runs may leave out.wav behind.
    EXPECT_FALSE (file ("out.wav").exists());
}

// The output is written beside its place and moved there only when complete: a render
// whose writing fails half-way (here the disk "fills up": the renderer may write no
// more than 64 kB to any file) leaves the earlier file as it was, and nothing else.
TEST_F (Render, AFailedWriteKeepsTheEarlierOutputAndLeavesNoPartFile)
{
    // At 48000 frames × 2 channels × 16 bits, the audio alone is 192000 bytes, well past the 64 kB
    // limit set below. The input is written before the limit applies.
    const auto in = file ("in.wav"), out = file ("out.wav");
    writeAudio (in, testSignal (2, 48000, 48000.0), 48000.0, 16);

    // A render, and the demo input, which is written the same way.
    for (const auto& arguments : { juce::StringArray { in.getFullPathName(), out.getFullPathName() },
                                   juce::StringArray { "--demo", out.getFullPathName() } })
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        // Known contents that must survive each failed run.
        ASSERT_TRUE (out.replaceWithText ("an earlier render"));

        Result result;
        {
            // Limits and ignored signals pass on to the renderer: past the limit its writes
            // fail as on a full disk, instead of the signal ending it.
            rlimit previous {};
            // Only the soft limit is lowered. The child inherits it across exec, and it inherits
            // the ignored SIGXFSZ too, so its writes fail with an error instead of ending it.
            ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
            rlimit limited = previous;
            limited.rlim_cur = 64 * 1024;
            ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
            const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            result = render (arguments);
            // The handler and limit are restored right after the run, so later writes in this test
            // process are not capped.
            std::signal (SIGXFSZ, previousHandler);
            setrlimit (RLIMIT_FSIZE, &previous);
        }

        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains ("cannot write")) << result.output;
        EXPECT_EQ (out.loadFileAsString(), "an earlier render");

        juce::StringArray left;
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            left.add (entry.getFileName());
        left.sort (false);
        // Only in.wav and out.wav may remain, so no temporary output was left beside the target.
        EXPECT_EQ (left.joinIntoString (" "), "in.wav out.wav");
    }
}

// The first run saves its settings to a file. The second run restores that file and must produce
// bit-identical samples.
TEST_F (Render, SavedStateReproducesARun)
{
    const auto in = file ("in.wav"), first = file ("first.wav"), second = file ("second.wav"), state = file ("settings.state");
    // 32-bit files make the exact comparison cover the rendered float values.
    writeAudio (in, testSignal (2, 24000, 48000.0), 48000.0, 32);

    const auto saved = render ({ in.getFullPathName(), first.getFullPathName(), "--set", "TONESlope=24 dB/oct",
                                 "--set", "MAINLag=0.8", "--set", "LFOSync=On", "--set", "RNDBounce=On",
                                 "--save-state", state.getFullPathName() });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    ASSERT_TRUE (state.existsAsFile());

    const auto restored = render ({ in.getFullPathName(), second.getFullPathName(), "--state", state.getFullPathName() });
    ASSERT_EQ (restored.exitCode, 0) << restored.output;

    const auto a = readAudio (first), b = readAudio (second);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
}

// Spells out the first preset in the table as --set arguments and checks that it renders the same
// as --preset. Then --set after --preset must override it, and an unknown name must fail.
TEST_F (Render, APresetSetsEveryParameterAndSetVariesIt)
{
    // The first preset of the table, spelt out as --set arguments, must render the same.
    juce::StringArray lines;
    lines.addLines (juce::File (KORVANE_PRESET_TABLE).loadFileAsString());
    juce::String name;
    juce::StringArray spelt;
    for (const auto& line : lines)
    {
        // A "[Name]" line opens a section. Reaching the second one ends parsing, so only the first
        // preset is read.
        if (line.startsWithChar ('['))
        {
            if (name.isNotEmpty())
                break;
            name = line.removeCharacters ("[]");
        }
        else if (name.isNotEmpty() && line.containsChar ('=') && ! line.startsWith ("About"))
            spelt.addArray ({ "--set", line.upToFirstOccurrenceOf ("=", false, false).trim() + "="
                                           + line.fromFirstOccurrenceOf ("=", false, false).trim() });
    }
    // The first preset must list exactly 50 settings.
    ASSERT_EQ (spelt.size(), 50) << name;

    const auto in = file ("in.wav"), viaPreset = file ("preset.wav"), viaSet = file ("set.wav"), varied = file ("varied.wav");
    writeAudio (in, testSignal (2, 48000, 48000.0), 48000.0, 32);
    // A fresh processor's defaults differ from the preset, so a parameter the
    // preset missed would show.
    auto result = render ({ in.getFullPathName(), viaPreset.getFullPathName(), "--preset", name.toLowerCase() });
    // The preset name was given lowercased here and as written further down, so the lookup must
    // accept both spellings.
    ASSERT_EQ (result.exitCode, 0) << result.output;
    juce::StringArray arguments { in.getFullPathName(), viaSet.getFullPathName() };
    arguments.addArray (spelt);
    result = render (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto a = readAudio (viaPreset), b = readAudio (viaSet);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;

    // --set comes after the preset: dry only, the preset's tone filter left out
    // (after the half second in which the levels glide in).
    result = render ({ in.getFullPathName(), varied.getFullPathName(), "--preset", name, "--set", "MAINMix=0",
                       "--set", "TONEDry=Off", "--set", "INPUTLevel=0.68", "--set", "OUTPUTLevel=0.68" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto input = readAudio (in), dry = readAudio (varied);
    // Index 24000 is half a second at 48000 Hz. Only channel 0 is compared.
    for (int i = 24000; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (dry.getSample (0, i), input.getSample (0, i), 1.0e-6f) << i;

    // The error must name the bad request and list the known presets, which include the first one.
    const auto unknown = render ({ in.getFullPathName(), file ("never.wav").getFullPathName(), "--preset", "No Such Sound" });
    EXPECT_NE (unknown.exitCode, 0);
    EXPECT_TRUE (unknown.output.contains ("no factory preset is called 'No Such Sound'")) << unknown.output;
    EXPECT_TRUE (unknown.output.contains (name)) << unknown.output;
    // A failed preset lookup must not create the output file.
    EXPECT_FALSE (file ("never.wav").exists());
}

TEST_F (Render, HelpListsEveryParameterAndThePlotIsDrawn)
{
    const auto help = render ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    for (const char* expected : { "LFOSpeed", "TONEDry", "24 dB/oct", "1/32", "default 0.68", "On or Off", "--preset", "--version" })
        EXPECT_TRUE (help.output.contains (expected)) << expected;
    juce::StringArray table;
    table.addLines (juce::File (KORVANE_PRESET_TABLE).loadFileAsString());
    for (const auto& line : table)
    {
        if (line.startsWithChar ('['))
        {
            // Each preset appears in the help on its own line, indented two spaces and followed by
            // a space.
            EXPECT_TRUE (help.output.contains ("\n  " + line.removeCharacters ("[]") + " ")) << line;
        }
    }

    const auto demo = file ("demo.wav"), out = file ("demo-out.wav"), plot = file ("demo.png");
    // --demo writes a generated input file, which is then rendered with a plot.
    ASSERT_EQ (render ({ "--demo", demo.getFullPathName() }).exitCode, 0);
    const auto result = render ({ demo.getFullPathName(), out.getFullPathName(), "--plot", plot.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto image = juce::ImageFileFormat::loadFrom (plot);
    ASSERT_TRUE (image.isValid());
    // The plot image must be wider than 1000 pixels.
    EXPECT_GT (image.getWidth(), 1000);

    // Setting KORVANE_TEST_OUTPUT keeps a copy of the plot, since the test folder is deleted
    // afterwards.
    const char* keep = std::getenv ("KORVANE_TEST_OUTPUT");
    if (keep != nullptr)
        plot.copyFileTo (juce::File (keep).getChildFile ("render-plot.png"));
}

TEST_F (Render, VersionNamesTheReleaseAndTheSourceRevision)
{
    const auto version = render ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    // The whole output must match exactly: two lines, built from the plug-in's name and version
    // macros and the source revision.
    EXPECT_EQ (version.output, juce::String ("korvane-render (" JucePlugin_Name ") " JucePlugin_VersionString "\n")
                                   + "source revision " + KORVANE_SOURCE_REVISION + "\n");
}

// The manual pages are written from the words and the table that --help prints: each
// column of each listed option, parameter and preset, and each usage, is in them.
TEST_F (Render, ManualPagesSayWhatTheHelpSays)
{
    // The generator writes both manual pages into the test folder.
    const auto written = run (KORVANE_MANUAL_PAGES_EXECUTABLE, { folder.getFullPathName() });
    ASSERT_EQ (written.exitCode, 0) << written.output;
    const auto renderer = pageText (file ("korvane-render.1"));
    const auto application = pageText (file ("korvane.1"));
    EXPECT_TRUE (renderer.startsWith (".TH KORVANE-RENDER 1 ")) << renderer.substring (0, 80);
    EXPECT_TRUE (application.contains ("korvane - the Korvane - Ondrel audio effect")) << application.substring (0, 200);

    // Help columns are separated by two or more whitespace characters. Single spaces stay inside a
    // column.
    const std::regex columnGap ("\\s{2,}");
    int listed = 0;
    // Each table column of each indented help line must appear somewhere in the renderer's page.
    // Usage lines must appear from the tool's name onward.
    for (const auto& line : juce::StringArray::fromLines (render ({ "--help" }).output))
    {
        if (line.startsWith ("Usage: ") || line.startsWith ("       korvane-render "))
        {
            EXPECT_TRUE (renderer.contains (line.fromFirstOccurrenceOf ("korvane-render ", false, false))) << line;
            continue;
        }
        if (! line.startsWith ("  "))
            continue;
        const auto text = line.trim().toStdString();
        // With index -1 the iterator yields the text between gaps, so each column is checked on
        // its own.
        for (std::sregex_token_iterator column (text.begin(), text.end(), columnGap, -1), end; column != end; ++column)
            EXPECT_TRUE (renderer.contains (juce::String (column->str()))) << column->str();
        ++listed;
    }
    // More than 46 table rows must have been checked.
    EXPECT_GT (listed, 11 + 25 + 10);

    // The application's page lists its controls by name, with the same values.
    EXPECT_TRUE (application.contains ("TONE Slope\none of: 6 dB/oct, 12 dB/oct, 18 dB/oct, 24 dB/oct; default 6 dB/oct"))
        << application;
}
