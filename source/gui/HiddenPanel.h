#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Design.h"
#include "DrawableKnobLookAndFeel.h"
#include "PanelBackground.h"
#include "SliderLookAndFeel.h"
#include "ToggleButtonLookAndFeel.h"
#include "VButtonLookAndFeel.h"

#include <memory>

/** The pop-up panel of secondary controls: the input and output level faders, the
    tone filter's frequency and resonance knobs and the five on/off switches.

    It also owns the rule that decides which knob of each speed pair on the main panel
    is shown: the free-running one, or the tempo division one while the matching sync
    switch is on. The switches run it when clicked or moved by the host; the main panel
    runs the same rule after each of its layouts.
*/
class HiddenPanel : public juce::Component
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    /** The four knobs belong to the main panel and must outlive this panel. */
    HiddenPanel (juce::AudioProcessorValueTreeState& parameterTree,
                 juce::Slider& lfoSpeedSlider, juce::Slider& lfoSyncSpeedSlider,
                 juce::Slider& rndSpeedSlider, juce::Slider& rndSyncSpeedSlider);
    ~HiddenPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the knob of the pair that the switch selects and hides the other. */
    static void showSpeedKnob (bool syncOn, juce::Slider& freeSpeed, juce::Slider& syncSpeed);

    const juce::Colour accentColour = design::colour (design::colours::accent);

private:
    vobrak::gui::PanelBackground background { vobrak::gui::assets::hiddenPanelSvg };

    vobrak::gui::SliderLookAndFeel sliderLookAndFeel;
    vobrak::gui::ToggleButtonLookAndFeel toggleLookAndFeel;
    vobrak::gui::DrawableKnobLookAndFeel smallKnobLookAndFeel;
    vobrak::gui::VButtonLookAndFeel closeButtonLookAndFeel { false };

public:
    // The controls are the panel's surface: the main panel reads the sync switches, and
    // tests drive all of them as a user would.
    juce::TextButton closeButton;

    juce::Slider inputLevelSlider, outputLevelSlider, toneFreqSlider, toneQSlider;

    // Declared before the attachments: a button attachment unregisters itself from its
    // button when it goes, so the button must still be there.
    juce::ToggleButton lfoSyncButton, rndSyncButton, rndBounceButton, tonePreButton, toneDryButton;

private:
    std::unique_ptr<SliderAttachment> inputLevelAttachment, outputLevelAttachment,
                                      toneFreqAttachment, toneQAttachment;
    std::unique_ptr<ButtonAttachment> lfoSyncAttachment, rndSyncAttachment, rndBounceAttachment,
                                      tonePreAttachment, toneDryAttachment;

    juce::AudioProcessorValueTreeState& parameterTree;

    juce::Slider& lfoSpeedSlider;
    juce::Slider& lfoSyncSpeedSlider;
    juce::Slider& rndSpeedSlider;
    juce::Slider& rndSyncSpeedSlider;

    void attachControls();
    void setupSlider (juce::Slider&, juce::Slider::SliderStyle, juce::LookAndFeel&, float initialValue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HiddenPanel)
};
