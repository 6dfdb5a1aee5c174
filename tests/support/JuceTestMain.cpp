#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// JUCE's message manager and fonts must exist for processors, editors and hosted plug-ins.
int main (int argc, char** argv)
{
    // Editors opened by tests keep their zoom factor in a scratch folder, never in
    // the user's own settings.
    const auto settings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("korvane-test-settings-" + juce::String ((int) getpid()));
    setenv ("KORVANE_SETTINGS_DIR", settings.getFullPathName().toRawUTF8(), 0);

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    settings.deleteRecursively();
    return result;
}
