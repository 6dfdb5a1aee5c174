#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Design.h"
#include "DrawableKnobLookAndFeel.h"
#include "PanelBackground.h"
#include "SliderLookAndFeel.h"
#include "ToggleButtonLookAndFeel.h"
#include "VButtonLookAndFeel.h"

#include <array>
#include <memory>
#include <vector>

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

    /** A level fader, or one of the tone filter's small knobs. */
    enum class SliderKind { fader, knob };

    struct SliderControl
    {
        const char* parameterId;
        juce::Slider HiddenPanel::* slider;
        SliderKind kind;
        design::Box place;
    };

    struct Switch
    {
        const char* parameterId;
        juce::ToggleButton HiddenPanel::* button;
        design::Box place;
    };

    /** The panel's controls in reading order, each with its parameter and its place: the
        set-up, the binding, the layout and the keyboard's walk all follow these two. */
    static const std::array<SliderControl, 4> sliderControls;
    static const std::array<Switch, 5> switches;

    /** The close button, then the controls of the tables above. */
    std::vector<juce::Component*> controlsInReadingOrder();

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::array<std::unique_ptr<SliderAttachment>, std::tuple_size_v<decltype (sliderControls)>> sliderAttachments;
    std::array<std::unique_ptr<ButtonAttachment>, std::tuple_size_v<decltype (switches)>> switchAttachments;

    juce::Slider& lfoSpeedSlider;
    juce::Slider& lfoSyncSpeedSlider;
    juce::Slider& rndSpeedSlider;
    juce::Slider& rndSyncSpeedSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HiddenPanel)
};
