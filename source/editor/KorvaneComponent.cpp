#include "KorvaneComponent.h"

#include "Assets.h"
#include "KorvaneAudioProcessor.h"
#include "ParameterBinding.h"
#include "ParameterIds.h"

#if __has_include(<KorvaneBuildInfo.h>)
 #include <KorvaneBuildInfo.h>
#endif

#ifndef KORVANE_SOURCE_REVISION
 // A build from a tree without its history cannot tell which revision it is.
 #define KORVANE_SOURCE_REVISION "unknown"
#endif

namespace
{
    // A level above 1 shows as fully lit and anything else below 0, NaN included, as dark.
    float lampLevel (float value) noexcept
    {
        return value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
    }
}

KorvaneComponent::KorvaneComponent (KorvaneAudioProcessor& p)
    : processor (p),
      hiddenPanel (p.parameters, lfoSpeedSlider, lfoSyncSpeedSlider, rndSpeedSlider, rndSyncSpeedSlider)
{
    using namespace vobrak::gui;

    knobLookAndFeel.knobDrawable = assets::createDrawable (assets::knobSvg);
    bigKnobLookAndFeel.knobDrawable = assets::createDrawable (assets::bigKnobSvg);

    auto knobTable = knobs();

    for (auto& knob : knobTable)
        setupKnob (knob.slider, knob.big ? bigKnobLookAndFeel : knobLookAndFeel);

    // Only the division knobs need a bubble: their position alone does not tell which
    // note value is chosen.
    lfoSyncSpeedSlider.setPopupDisplayEnabled (true, false, this);
    rndSyncSpeedSlider.setPopupDisplayEnabled (true, false, this);

    // After setupKnob, so that the parameter's range and value replace the provisional ones.
    for (auto& knob : knobTable)
        knob.attachment = bindToParameter<SliderAttachment> (processor.parameters, knob.parameterId, knob.slider);

    for (auto* led : { &lfoLed, &rndLed, &envLed, &mainLed })
    {
        led->rimColour = accentColour;
        led->offColour = meterOffColour;
        led->onColour = meterOnColour;
        led->rimSize = 5.0f;
        addAndMakeVisible (*led);
    }

    startTimer (33);

    vButtonLookAndFeel.colour = accentColour;

    hiddenPanelButton.onClick = [this] { hiddenPanel.setVisible (true); };
    hiddenPanelButton.setLookAndFeel (&vButtonLookAndFeel);
    hiddenPanelButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (hiddenPanelButton);

    addChildComponent (hiddenPanel);

    logoButtonLookAndFeel.normalDrawable = assets::createDrawable (assets::logoSvg);
    logoButtonLookAndFeel.hoverDrawable = assets::createDrawable (assets::logoHoverSvg);

    logoButton.onClick = [this] { infoPanel.setVisible (true); };
    logoButton.setLookAndFeel (&logoButtonLookAndFeel);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (logoButton);

    infoPanel.webLabel.setText (KORVANE_COMPANY_WEBSITE, juce::dontSendNotification);
    infoPanel.mailLabel.setText (KORVANE_COMPANY_EMAIL, juce::dontSendNotification);
    infoPanel.productLabel.setText (JucePlugin_Name, juce::dontSendNotification);
    infoPanel.versionLabel.setText (JucePlugin_VersionString, juce::dontSendNotification);
    infoPanel.buildLabel.setText (KORVANE_SOURCE_REVISION, juce::dontSendNotification);
    infoPanel.setLookAndFeel (&infoPanelLookAndFeel);
    addChildComponent (infoPanel);

    background = assets::createDrawable (assets::mainBackgroundSvg);
}

KorvaneComponent::~KorvaneComponent() = default;

std::array<KorvaneComponent::Knob, 16> KorvaneComponent::knobs()
{
    namespace id = ParameterIds;

    // The speed knob of each modulator shares its place with the division knob that
    // replaces it while the modulator follows the host's tempo.
    return { {
        { lfoSpeedSlider,     lfoSpeedAttachment,     id::lfoSpeed,     {  35,  53,  90,  90 }, false },
        { lfoSyncSpeedSlider, lfoSyncSpeedAttachment, id::lfoSyncSpeed, {  35,  53,  90,  90 }, false },
        { lfoShapeSlider,     lfoShapeAttachment,     id::lfoShape,     {  35, 180,  90,  90 }, false },
        { lfoPhaseSlider,     lfoPhaseAttachment,     id::lfoPhase,     {  35, 307,  90,  90 }, false },
        { rndSpeedSlider,     rndSpeedAttachment,     id::rndSpeed,     { 192,  53,  90,  90 }, false },
        { rndSyncSpeedSlider, rndSyncSpeedAttachment, id::rndSyncSpeed, { 192,  53,  90,  90 }, false },
        { rndShapeSlider,     rndShapeAttachment,     id::rndShape,     { 192, 180,  90,  90 }, false },
        { rndEnvToSlider,     rndEnvToAttachment,     id::rndEnvTo,     { 192, 307,  90,  90 }, false },
        { envSpeedSlider,     envSpeedAttachment,     id::envSpeed,     { 350,  53,  90,  90 }, false },
        { envSensSlider,      envSensAttachment,      id::envSens,      { 350, 180,  90,  90 }, false },
        { toneColorSlider,    toneColorAttachment,    id::toneColor,    { 508,  53,  90,  90 }, false },
        { toneSlopeSlider,    toneSlopeAttachment,    id::toneSlope,    { 508, 180,  90,  90 }, false },
        { modLfoSlider,       modLfoAttachment,       id::modLfo,       { 350, 320,  90,  90 }, false },
        { modRndSlider,       modRndAttachment,       id::modRnd,       { 508, 320,  90,  90 }, false },
        { mainMixSlider,      mainMixAttachment,      id::mainMix,      { 668,  70, 144, 144 }, true },
        { mainLagSlider,      mainLagAttachment,      id::mainLag,      { 847,  70, 144, 144 }, true },
    } };
}

void KorvaneComponent::setupKnob (juce::Slider& slider, juce::LookAndFeel& look)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 20);
    slider.setRange (0.0, 1.0, 0.01f);
    slider.setValue (0.0, juce::sendNotificationAsync);
    slider.setLookAndFeel (&look);
    slider.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    addAndMakeVisible (slider);
}

void KorvaneComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    // Fitted by its visible content rather than its view box, so that the frame drawn
    // in the picture meets the panel's edges.
    if (background != nullptr)
    {
        background->setTransformToFit ({ 0.0f, 0.0f, (float) designWidth, (float) designHeight },
                                       juce::RectanglePlacement::stretchToFit);
        background->draw (g, 1.0f, juce::AffineTransform());
    }
}

void KorvaneComponent::resized()
{
    for (auto& knob : knobs())
        knob.slider.setBounds (knob.bounds);

    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] {
        { &lfoLed,            {  35,  14,   15,  15 } },
        { &rndLed,            { 189,  14,   15,  15 } },
        { &envLed,            { 348,  14,   15,  15 } },
        { &mainLed,           { 656,  14,   15,  15 } },
        { &hiddenPanelButton, { 814, 403,   25,  11 } },
        { &hiddenPanel,       { 630, 226,  394, 206 } },
        { &logoButton,        { 988,  12,   25,  20 } },
        { &infoPanel,         {   0,   0, 1024, 432 } },
    };

    for (const auto& [component, bounds] : layout)
        component->setBounds (bounds);

    HiddenPanel::showSpeedKnob (hiddenPanel.lfoSyncButton.getToggleState(), lfoSpeedSlider, lfoSyncSpeedSlider);
    HiddenPanel::showSpeedKnob (hiddenPanel.rndSyncButton.getToggleState(), rndSpeedSlider, rndSyncSpeedSlider);
}

void KorvaneComponent::timerCallback()
{
    const auto& engine = processor.engine;
    showMeterValues (engine.getLfoMeter(), engine.getRndMeter(), engine.getEnvMeter(), engine.getMainMeter());
}

void KorvaneComponent::showMeterValues (float lfoMeter, float rndMeter, float envMeter, float mainMeter)
{
    lfoLed.level = lampLevel ((lfoMeter + 1.0f) * 0.5f);
    rndLed.level = lampLevel ((rndMeter + 1.0f) * 0.5f);
    envLed.level = lampLevel (envMeter);
    mainLed.level = lampLevel (mainMeter);

    for (auto* led : { &lfoLed, &rndLed, &envLed, &mainLed })
        led->repaint();
}
