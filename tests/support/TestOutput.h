#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where tests keep what a person should look at (rendered images): the
    folder named by KORVANE_TEST_OUTPUT, or a temporary one. */
namespace testOutput
{
    inline juce::File folder()
    {
        const char* configured = std::getenv ("KORVANE_TEST_OUTPUT");
        auto dir = configured != nullptr ? juce::File (configured)
                                         : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-test-output");
        dir.createDirectory();
        return dir;
    }

    inline juce::File savePng (const juce::Image& image, const juce::String& name)
    {
        auto file = folder().getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return file;
    }
}
