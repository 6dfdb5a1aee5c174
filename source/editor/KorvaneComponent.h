#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Design.h"
#include "DrawableKnobLookAndFeel.h"
#include "HiddenPanel.h"
#include "InfoPanel.h"
#include "InfoPanelLookAndFeel.h"
#include "LogoButtonLookAndFeel.h"
#include "MeterLED.h"
#include "VButtonLookAndFeel.h"

#include <array>
#include <memory>

class KorvaneAudioProcessor;

/** The whole visible content of the editor, laid out once in a fixed design space of
    1024 x 432 units: sixteen knobs on the background picture, four lamps that show the
    modulators and the input, and the two buttons that open the pop-up panel and the
    information sheet. The editor frame zooms it with a transform, so nothing here ever
    depends on the window's size.
*/
class KorvaneComponent : public juce::Component,
                         public juce::Timer
{
public:
    static constexpr int designWidth = design::width;
    static constexpr int designHeight = design::height;

    explicit KorvaneComponent (KorvaneAudioProcessor&);
    ~KorvaneComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Copies the engine's four meter values into the lamps. */
    void timerCallback() override;

    /** Lights the lamps for the given meter values: the two bipolar modulator outputs are
        mapped from -1 ... 1 to 0 ... 1, and every level is held within 0 ... 1. */
    void showMeterValues (float lfoMeter, float rndMeter, float envMeter, float mainMeter);

private:
    KorvaneAudioProcessor& processor;

public:
    const juce::Colour accentColour = design::colour (design::colours::accent);
    const juce::Colour meterOffColour = design::colour (design::colours::ledOff);
    const juce::Colour meterOnColour = design::colour (design::colours::ledOn);

private:
    // Every look is declared before the controls that use it, so that it outlives them.
    vobrak::gui::DrawableKnobLookAndFeel knobLookAndFeel;
    vobrak::gui::DrawableKnobLookAndFeel bigKnobLookAndFeel;
    vobrak::gui::VButtonLookAndFeel vButtonLookAndFeel { true };
    vobrak::gui::LogoButtonLookAndFeel logoButtonLookAndFeel;

public:
    // The controls are the panel's surface, public so that tests can drive them as a user would.
    juce::TextButton hiddenPanelButton;
    juce::TextButton logoButton;

    juce::Slider lfoSpeedSlider, lfoSyncSpeedSlider, lfoShapeSlider, lfoPhaseSlider,
                 rndSpeedSlider, rndSyncSpeedSlider, rndShapeSlider, rndEnvToSlider,
                 envSpeedSlider, envSensSlider, toneColorSlider, toneSlopeSlider,
                 modLfoSlider, modRndSlider, mainMixSlider, mainLagSlider;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    std::unique_ptr<SliderAttachment> lfoSpeedAttachment, lfoSyncSpeedAttachment, lfoShapeAttachment, lfoPhaseAttachment,
                                      rndSpeedAttachment, rndSyncSpeedAttachment, rndShapeAttachment, rndEnvToAttachment,
                                      envSpeedAttachment, envSensAttachment, toneColorAttachment, toneSlopeAttachment,
                                      modLfoAttachment, modRndAttachment, mainMixAttachment, mainLagAttachment;

    std::unique_ptr<juce::Drawable> background;

public:
    vobrak::gui::MeterLED lfoLed, rndLed, envLed, mainLed;

    /** Holds references to four of the knobs above, which therefore come first. */
    HiddenPanel hiddenPanel;

private:
    vobrak::gui::InfoPanelLookAndFeel infoPanelLookAndFeel;

public:
    vobrak::gui::InfoPanel infoPanel;

private:
    struct Knob
    {
        juce::Slider& slider;
        std::unique_ptr<SliderAttachment>& attachment;
        const char* parameterId;
        design::Box place;
        bool big;
    };

    /** The sixteen knobs in member order, each with its parameter and place. */
    std::array<Knob, 16> knobs();

    void setupKnob (juce::Slider&, juce::LookAndFeel&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneComponent)
};
