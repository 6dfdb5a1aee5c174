#include "WrappedKorvaneAudioProcessorEditor.h"

#include "KorvaneAudioProcessor.h"

#include <cmath>

WrappedKorvaneAudioProcessorEditor::WrappedKorvaneAudioProcessorEditor (KorvaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      mainComponent (p)
{
    addAndMakeVisible (mainComponent);

    appProperties.setStorageParameters (getSettingsOptions());

    constexpr auto designWidth = KorvaneComponent::designWidth;
    constexpr auto designHeight = KorvaneComponent::designHeight;

    // Set on the constrainer itself: the editor's own setResizeLimits would lay the
    // window out at once, at the minimum size, before the stored factor is read.
    if (auto* limits = getConstrainer())
    {
        limits->setFixedAspectRatio ((double) designWidth / (double) designHeight);
        limits->setSizeLimits (minimumWidth, minimumHeight, designWidth, designHeight);
    }

    setResizable (true, true);

    auto factor = 1.0f;

    if (auto* settings = getSettings())
        factor = parseScaleFactor (settings->getValue (scaleFactorKey));

    setSize ((int) (designWidth * (double) factor), (int) (designHeight * (double) factor));
}

WrappedKorvaneAudioProcessorEditor::~WrappedKorvaneAudioProcessorEditor() = default;

juce::PropertiesFile::Options WrappedKorvaneAudioProcessorEditor::getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Korvane";
    options.filenameSuffix = "vobraksettings";
    options.folderName = {};
    options.osxLibrarySubFolder = juce::String ("Application Support/") + "Vobrak" + "/" + "Korvane";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    // An absolute folder name replaces the system's settings folders on every platform.
    const auto overrideFolder = juce::SystemStats::getEnvironmentVariable ("KORVANE_SETTINGS_DIR", {});

    if (overrideFolder.isNotEmpty() && juce::File::isAbsolutePath (overrideFolder))
        options.folderName = overrideFolder;

    return options;
}

float WrappedKorvaneAudioProcessorEditor::parseScaleFactor (const juce::String& storedText)
{
    // The file is only ever written by this editor, but a hand-edited or damaged one
    // must not open a window of no size or of thousands of pixels.
    const auto text = storedText.trim();

    if (! text.containsAnyOf ("0123456789"))
        return 1.0f;

    auto cursor = text.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (cursor);

    if (! cursor.isEmpty() || ! std::isfinite (value))
        return 1.0f;

    return (float) juce::jlimit (0.5, 1.0, value);
}

juce::PropertiesFile* WrappedKorvaneAudioProcessorEditor::getSettings()
{
    // The shared file when it can be written, else the user's own, which reads through
    // to the shared one for a key it lacks.
    return appProperties.getCommonSettings (true);
}

void WrappedKorvaneAudioProcessorEditor::resized()
{
    const auto factor = (float) getWidth() / (float) KorvaneComponent::designWidth;

    if (auto* settings = getSettings())
        settings->setValue (scaleFactorKey, juce::var ((double) factor));

    mainComponent.setTransform (juce::AffineTransform::scale (factor));
    mainComponent.setBounds (0, 0, KorvaneComponent::designWidth, KorvaneComponent::designHeight);
}
