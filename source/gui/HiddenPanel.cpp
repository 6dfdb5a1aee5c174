#include "HiddenPanel.h"

#include "Assets.h"
#include "ParameterBinding.h"
#include "ParameterIds.h"

#include <utility>

HiddenPanel::HiddenPanel (juce::AudioProcessorValueTreeState& tree,
                          juce::Slider& lfoSpeed, juce::Slider& lfoSyncSpeed,
                          juce::Slider& rndSpeed, juce::Slider& rndSyncSpeed)
    : parameterTree (tree),
      lfoSpeedSlider (lfoSpeed),
      lfoSyncSpeedSlider (lfoSyncSpeed),
      rndSpeedSlider (rndSpeed),
      rndSyncSpeedSlider (rndSyncSpeed)
{
    attachControls();

    closeButtonLookAndFeel.colour = accentColour;
    closeButton.onClick = [this] { setVisible (false); };
    closeButton.setLookAndFeel (&closeButtonLookAndFeel);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (closeButton);

    sliderLookAndFeel.setColour (juce::Slider::trackColourId, accentColour);
    sliderLookAndFeel.setColour (juce::Slider::thumbColourId, accentColour);
    sliderLookAndFeel.lineThickness = 2;

    setupSlider (inputLevelSlider, juce::Slider::LinearVertical, sliderLookAndFeel, 1.0f);
    setupSlider (outputLevelSlider, juce::Slider::LinearVertical, sliderLookAndFeel, 1.0f);

    smallKnobLookAndFeel.knobDrawable = vobrak::gui::assets::createDrawable (vobrak::gui::assets::smallKnobSvg);

    setupSlider (toneFreqSlider, juce::Slider::RotaryHorizontalVerticalDrag, smallKnobLookAndFeel, 0.0f);
    setupSlider (toneQSlider, juce::Slider::RotaryHorizontalVerticalDrag, smallKnobLookAndFeel, 0.0f);

    // setupSlider gave each slider a provisional range and value; binding again gives
    // them back the parameter's own.
    attachControls();

    toggleLookAndFeel.colour = accentColour;
    toggleLookAndFeel.lineThickness = 2.5f;

    for (auto* button : { &lfoSyncButton, &rndSyncButton, &rndBounceButton, &tonePreButton, &toneDryButton })
    {
        button->setLookAndFeel (&toggleLookAndFeel);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*button);
    }

    // The button attachment sets a switch with a synchronous notification, so a change
    // from the host arrives here just like a click.
    lfoSyncButton.onClick = [this] { showSpeedKnob (lfoSyncButton.getToggleState(), lfoSpeedSlider, lfoSyncSpeedSlider); };
    rndSyncButton.onClick = [this] { showSpeedKnob (rndSyncButton.getToggleState(), rndSpeedSlider, rndSyncSpeedSlider); };
}

HiddenPanel::~HiddenPanel() = default;

void HiddenPanel::attachControls()
{
    using vobrak::gui::bindToParameter;
    auto& tree = parameterTree;

    inputLevelAttachment  = bindToParameter<SliderAttachment> (tree, ParameterIds::inputLevel, inputLevelSlider);
    outputLevelAttachment = bindToParameter<SliderAttachment> (tree, ParameterIds::outputLevel, outputLevelSlider);
    toneFreqAttachment    = bindToParameter<SliderAttachment> (tree, ParameterIds::toneFreq, toneFreqSlider);
    toneQAttachment       = bindToParameter<SliderAttachment> (tree, ParameterIds::toneQ, toneQSlider);

    lfoSyncAttachment   = bindToParameter<ButtonAttachment> (tree, ParameterIds::lfoSync, lfoSyncButton);
    rndSyncAttachment   = bindToParameter<ButtonAttachment> (tree, ParameterIds::rndSync, rndSyncButton);
    rndBounceAttachment = bindToParameter<ButtonAttachment> (tree, ParameterIds::rndBounce, rndBounceButton);
    tonePreAttachment   = bindToParameter<ButtonAttachment> (tree, ParameterIds::tonePre, tonePreButton);
    toneDryAttachment   = bindToParameter<ButtonAttachment> (tree, ParameterIds::toneDry, toneDryButton);
}

void HiddenPanel::setupSlider (juce::Slider& slider, juce::Slider::SliderStyle style,
                               juce::LookAndFeel& look, float initialValue)
{
    slider.setSliderStyle (style);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 50, 20);
    slider.setRange (0.0, 1.0, 0.01f);
    slider.setValue (initialValue, juce::sendNotificationAsync);
    slider.setLookAndFeel (&look);
    slider.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    addAndMakeVisible (slider);
}

void HiddenPanel::showSpeedKnob (bool syncOn, juce::Slider& freeSpeed, juce::Slider& syncSpeed)
{
    auto& shown = syncOn ? syncSpeed : freeSpeed;
    auto& hidden = syncOn ? freeSpeed : syncSpeed;

    // The host can flip the switch while the keyboard is on the knob that goes: the focus
    // stays in the same place, on the knob that replaces it.
    const auto focusWasOnOldKnob = hidden.hasKeyboardFocus (false);

    hidden.setVisible (false);
    shown.setVisible (true);

    if (focusWasOnOldKnob)
        shown.grabKeyboardFocus();
}

void HiddenPanel::paint (juce::Graphics& g)
{
    background.draw (g, getLocalBounds().toFloat());
}

void HiddenPanel::resized()
{
    // Only the close button follows the panel's width; the rest matches the fixed
    // captions of the background picture.
    namespace popup = design::popup;
    closeButton.setBounds (getWidth() / 2 - popup::closeButtonLeftOfCentre, popup::closeButtonTop,
                           popup::closeButtonWidth, popup::closeButtonHeight);

    const std::pair<juce::Component*, design::Box> layout[] {
        { &inputLevelSlider,  popup::inputLevel },
        { &outputLevelSlider, popup::outputLevel },
        { &toneFreqSlider,    popup::toneFreq },
        { &toneQSlider,       popup::toneQ },
        { &lfoSyncButton,     popup::lfoSync },
        { &rndSyncButton,     popup::rndSync },
        { &rndBounceButton,   popup::rndBounce },
        { &tonePreButton,     popup::tonePre },
        { &toneDryButton,     popup::toneDry },
    };

    for (const auto& [component, box] : layout)
        component->setBounds (design::bounds (box));
}
