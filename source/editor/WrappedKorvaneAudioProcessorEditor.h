#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "KorvaneComponent.h"

class KorvaneAudioProcessor;

/** The plug-in's window: a thin frame that shows the main panel at any zoom between half
    and full design size through a uniform scale transform, keeps the window's aspect
    ratio, and remembers the zoom factor in a small settings file shared by every
    instance on the machine.
*/
class WrappedKorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit WrappedKorvaneAudioProcessorEditor (KorvaneAudioProcessor&);

    /** Writes a pending change of the zoom factor at once. */
    ~WrappedKorvaneAudioProcessorEditor() override;

    /** Zooms the main panel to the window's width and remembers the factor. */
    void resized() override;

    KorvaneComponent& getMainComponent() noexcept { return mainComponent; }

    static constexpr int minimumWidth = KorvaneComponent::designWidth / 2;
    static constexpr int minimumHeight = KorvaneComponent::designHeight / 2;

    /** Where and how the zoom factor is stored. The environment variable
        KORVANE_SETTINGS_DIR, when set, names the folder that holds the file instead of
        the system's own places; tests use it to keep away from the user's settings. */
    static juce::PropertiesFile::Options getSettingsOptions();

    /** The zoom factor that a stored text stands for: within 0.5 ... 1 whatever the file
        says, and 1 when there is no text or it is not a number. */
    static float parseScaleFactor (const juce::String& storedText);

    static constexpr const char* scaleFactorKey = "scaleFactor";

private:
    KorvaneComponent mainComponent;
    juce::ApplicationProperties appProperties;

    juce::PropertiesFile* getSettings();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappedKorvaneAudioProcessorEditor)
};
