/*
 * Builds the panel with two level faders, two tone knobs and five switches, each bound to its
 * parameter in the tree, plus a close button that hides the panel. Two static tables pair each
 * parameter id with a member pointer and the control's place in the design. The constructor, the
 * reading order and resized all walk those tables, so row order sets both the attachment indices
 * and the focus order. The two sync switches swap which of two speed knobs is visible; those knobs
 * belong to another panel and are passed in by reference.
 */
#include "HiddenPanel.h"

#include "Assets.h"
#include "ControlSetup.h"
#include "ParameterBinding.h"
#include "ParameterIds.h"

namespace popup = design::popup;

// Row i's attachment goes into sliderAttachments[i]. Faders get the linear vertical style and
// sliderLookAndFeel, while knobs get rotary drag and the small knob picture.
const std::array<HiddenPanel::SliderControl, 4> HiddenPanel::sliderControls { {
    { ParameterIds::inputLevel,  &HiddenPanel::inputLevelSlider,  SliderKind::fader, popup::inputLevel },
    { ParameterIds::outputLevel, &HiddenPanel::outputLevelSlider, SliderKind::fader, popup::outputLevel },
    { ParameterIds::toneFreq,    &HiddenPanel::toneFreqSlider,    SliderKind::knob,  popup::toneFreq },
    { ParameterIds::toneQ,       &HiddenPanel::toneQSlider,       SliderKind::knob,  popup::toneQ },
} };

// Same pattern for the switches: row i's attachment fills switchAttachments[i], and every switch
// shares toggleLookAndFeel.
const std::array<HiddenPanel::Switch, 5> HiddenPanel::switches { {
    { ParameterIds::lfoSync,   &HiddenPanel::lfoSyncButton,   popup::lfoSync },
    { ParameterIds::rndSync,   &HiddenPanel::rndSyncButton,   popup::rndSync },
    { ParameterIds::rndBounce, &HiddenPanel::rndBounceButton, popup::rndBounce },
    { ParameterIds::tonePre,   &HiddenPanel::tonePreButton,   popup::tonePre },
    { ParameterIds::toneDry,   &HiddenPanel::toneDryButton,   popup::toneDry },
} };

HiddenPanel::HiddenPanel (juce::AudioProcessorValueTreeState& tree,
                          juce::Slider& lfoSpeed, juce::Slider& lfoSyncSpeed,
                          juce::Slider& rndSpeed, juce::Slider& rndSyncSpeed)
    : lfoSpeedSlider (lfoSpeed),
      lfoSyncSpeedSlider (lfoSyncSpeed),
      rndSpeedSlider (rndSpeed),
      rndSyncSpeedSlider (rndSyncSpeed)
{
    using namespace vobrak::gui;

    closeButtonLookAndFeel.colour = accentColour;
    closeButton.onClick = [this] { setVisible (false); };
    closeButton.setLookAndFeel (&closeButtonLookAndFeel);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (closeButton);

    sliderLookAndFeel.setColour (juce::Slider::trackColourId, accentColour);
    sliderLookAndFeel.setColour (juce::Slider::thumbColourId, accentColour);
    sliderLookAndFeel.lineThickness = 2;

    // Both knob rows share this one look and the one drawable it owns, and each knob rotates that
    // same picture as it draws.
    smallKnobLookAndFeel.knobDrawable = assets::createDrawable (assets::smallKnobSvg);

    for (size_t i = 0; i < sliderControls.size(); ++i)
    {
        const auto& control = sliderControls[i];
        // A member pointer, applied to this instance, lets one static table serve every panel
        // object.
        auto& slider = this->*(control.slider);
        const auto isFader = control.kind == SliderKind::fader;

        // The cast gives both branches of the conditional a single type, since the two looks are
        // different classes.
        addSlider (*this, slider,
                   isFader ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag,
                   isFader ? static_cast<juce::LookAndFeel&> (sliderLookAndFeel) : smallKnobLookAndFeel);
        sliderAttachments[i] = bindToParameter<SliderAttachment> (tree, control.parameterId, slider);
    }

    toggleLookAndFeel.colour = accentColour;
    toggleLookAndFeel.lineThickness = 2.5f;

    for (size_t i = 0; i < switches.size(); ++i)
    {
        auto& button = this->*(switches[i].button);
        button.setLookAndFeel (&toggleLookAndFeel);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (button);
        switchAttachments[i] = bindToParameter<ButtonAttachment> (tree, switches[i].parameterId, button);
    }

    // The button attachment sets a switch with a synchronous notification, so a change
    // from the host arrives here just like a click.
    lfoSyncButton.onClick = [this] { showSpeedKnob (lfoSyncButton.getToggleState(), lfoSpeedSlider, lfoSyncSpeedSlider); };
    rndSyncButton.onClick = [this] { showSpeedKnob (rndSyncButton.getToggleState(), rndSpeedSlider, rndSyncSpeedSlider); };
}

HiddenPanel::~HiddenPanel() = default;

std::vector<juce::Component*> HiddenPanel::controlsInReadingOrder()
{
    // The close button comes first, then the slider rows and the switch rows in table order, so
    // reordering a table reorders this list.
    std::vector<juce::Component*> order { &closeButton };

    for (const auto& control : sliderControls)
        order.push_back (&(this->*(control.slider)));

    for (const auto& control : switches)
        order.push_back (&(this->*(control.button)));

    return order;
}

void HiddenPanel::showSpeedKnob (bool syncOn, juce::Slider& freeSpeed, juce::Slider& syncSpeed)
{
    // With syncOn true, syncSpeed shows and freeSpeed hides; with false it is the reverse.
    auto& shown = syncOn ? syncSpeed : freeSpeed;
    auto& hidden = syncOn ? freeSpeed : syncSpeed;

    // The host can flip the switch while the keyboard is on the knob that goes: the focus
    // stays in the same place, on the knob that replaces it.
    const auto focusWasOnOldKnob = hidden.hasKeyboardFocus (false);

    // The focus is read before hiding, because hiding a focused component gives its focus away.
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
    closeButton.setBounds (getWidth() / 2 - popup::closeButtonLeftOfCentre, popup::closeButtonTop,
                           popup::closeButtonWidth, popup::closeButtonHeight);

    for (const auto& control : sliderControls)
        (this->*(control.slider)).setBounds (design::bounds (control.place));

    for (const auto& control : switches)
        (this->*(control.button)).setBounds (design::bounds (control.place));
}
