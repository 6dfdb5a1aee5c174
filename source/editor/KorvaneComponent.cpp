#include "KorvaneComponent.h"

#include "Assets.h"
#include "ControlSetup.h"
#include "KorvaneAudioProcessor.h"
#include "ParameterBinding.h"
#include "ParameterIds.h"

#include <algorithm>
#include <utility>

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

    /** Walks a list fixed when it is made. A component not on it, such as the main panel
        itself when it holds the focus, steps to the first entry or back to the last; past
        either end JUCE wraps round through getAllComponents. */
    class ListTraverser : public juce::ComponentTraverser
    {
    public:
        explicit ListTraverser (std::vector<juce::Component*> componentsInOrder)
            : components (std::move (componentsInOrder))
        {
        }

        juce::Component* getDefaultComponent (juce::Component*) override
        {
            return components.empty() ? nullptr : components.front();
        }

        juce::Component* getNextComponent (juce::Component* current) override
        {
            const auto found = std::find (components.begin(), components.end(), current);

            if (found == components.end())
                return getDefaultComponent (nullptr);

            return std::next (found) == components.end() ? nullptr : *std::next (found);
        }

        juce::Component* getPreviousComponent (juce::Component* current) override
        {
            const auto found = std::find (components.begin(), components.end(), current);

            if (found == components.end())
                return components.empty() ? nullptr : components.back();

            return found == components.begin() ? nullptr : *std::prev (found);
        }

        std::vector<juce::Component*> getAllComponents (juce::Component*) override
        {
            return components;
        }

    private:
        std::vector<juce::Component*> components;
    };
}

KorvaneComponent::KorvaneComponent (KorvaneAudioProcessor& p)
    : processor (p),
      hiddenPanel (p.parameters, lfoSpeedSlider, lfoSyncSpeedSlider, rndSpeedSlider, rndSyncSpeedSlider)
{
    // The children are added in the order they are stacked: the lamps and buttons above
    // the knobs, each panel above what it covers.
    addKnobs();
    addLamps();
    addButtonsAndPanels();
    connectPanelButtons();
    setUpKeyboardFocus();
}

KorvaneComponent::~KorvaneComponent() = default;

void KorvaneComponent::addKnobs()
{
    using namespace vobrak::gui;

    knobLookAndFeel.knobDrawable = assets::createDrawable (assets::knobSvg);
    bigKnobLookAndFeel.knobDrawable = assets::createDrawable (assets::bigKnobSvg);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& knob = knobs[i];
        auto& slider = this->*(knob.slider);
        addSlider (*this, slider, juce::Slider::RotaryHorizontalVerticalDrag, this->*(knob.picture));
        knobAttachments[i] = bindToParameter<SliderAttachment> (processor.parameters, knob.parameterId, slider);
    }

    // Only the division knobs need a bubble: their position alone does not tell which
    // note value is chosen.
    lfoSyncSpeedSlider.setPopupDisplayEnabled (true, false, this);
    rndSyncSpeedSlider.setPopupDisplayEnabled (true, false, this);
}

void KorvaneComponent::addLamps()
{
    for (auto* led : { &lfoLed, &rndLed, &envLed, &mainLed })
    {
        led->rimColour = accentColour;
        led->offColour = meterOffColour;
        led->onColour = meterOnColour;
        led->rimSize = 5.0f;

        // Thirty changes a second of a level that the sound already tells: a screen reader
        // would only chatter.
        led->setAccessible (false);

        addAndMakeVisible (*led);
    }

    startTimer (33);
}

void KorvaneComponent::addButtonsAndPanels()
{
    using namespace vobrak::gui;

    vButtonLookAndFeel.colour = accentColour;

    hiddenPanelButton.setLookAndFeel (&vButtonLookAndFeel);
    hiddenPanelButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (hiddenPanelButton);

    addChildComponent (hiddenPanel);

    logoButtonLookAndFeel.normalDrawable = assets::createDrawable (assets::logoSvg);
    logoButtonLookAndFeel.hoverDrawable = assets::createDrawable (assets::logoHoverSvg);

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
}

void KorvaneComponent::connectPanelButtons()
{
    // Each panel opens by its button and closes by its own, here rather than in the
    // panels, so that a keyboard user's focus can follow: into the panel as it opens,
    // back to the button as it closes.
    for (size_t i = 0; i < panels().size(); ++i)
    {
        auto panel = panels()[i];
        panel.opener.setTitle (panel.name);
        panel.opener.setDescription (panel.contents);
        panel.closer.setTitle (panel.closeName);

        panel.opener.onClick = [this, i]
        {
            auto clicked = panels()[i];
            clicked.sheet.isVisible() ? closePanel (clicked) : openPanel (clicked);
        };

        panel.closer.onClick = [this, i]
        {
            auto clicked = panels()[i];
            closePanel (clicked);
        };
    }
}

void KorvaneComponent::setUpKeyboardFocus()
{
    // The panel takes the focus itself, drawing nothing, when the host's window gets it
    // and whenever the mouse presses anywhere in it: the window then has the keyboard, and
    // the first Tab reaches the first control. A click never gives a control the focus,
    // so the focus look only ever follows the keyboard.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);
    addMouseListener (this, true);

    for (auto* control : readingOrder())
    {
        if (dynamic_cast<juce::Label*> (control) != nullptr)
            continue;

        control->setWantsKeyboardFocus (true);
        control->setMouseClickGrabsKeyboardFocus (false);

        if (auto* slider = dynamic_cast<juce::Slider*> (control))
            slider->addKeyListener (&sliderKeys);
    }
}

// The speed knob of each modulator shares its place with the division knob that
// replaces it while the modulator follows the host's tempo.
const std::array<KorvaneComponent::Knob, 16> KorvaneComponent::knobs { {
    { ParameterIds::lfoSpeed,     &KorvaneComponent::lfoSpeedSlider,     &KorvaneComponent::knobLookAndFeel,    design::knobs::lfoSpeed },
    { ParameterIds::lfoSyncSpeed, &KorvaneComponent::lfoSyncSpeedSlider, &KorvaneComponent::knobLookAndFeel,    design::knobs::lfoSpeed },
    { ParameterIds::lfoShape,     &KorvaneComponent::lfoShapeSlider,     &KorvaneComponent::knobLookAndFeel,    design::knobs::lfoShape },
    { ParameterIds::lfoPhase,     &KorvaneComponent::lfoPhaseSlider,     &KorvaneComponent::knobLookAndFeel,    design::knobs::lfoWidth },
    { ParameterIds::rndSpeed,     &KorvaneComponent::rndSpeedSlider,     &KorvaneComponent::knobLookAndFeel,    design::knobs::rndSpeed },
    { ParameterIds::rndSyncSpeed, &KorvaneComponent::rndSyncSpeedSlider, &KorvaneComponent::knobLookAndFeel,    design::knobs::rndSpeed },
    { ParameterIds::rndShape,     &KorvaneComponent::rndShapeSlider,     &KorvaneComponent::knobLookAndFeel,    design::knobs::rndShape },
    { ParameterIds::rndEnvTo,     &KorvaneComponent::rndEnvToSlider,     &KorvaneComponent::knobLookAndFeel,    design::knobs::rndEnvTo },
    { ParameterIds::envSpeed,     &KorvaneComponent::envSpeedSlider,     &KorvaneComponent::knobLookAndFeel,    design::knobs::envSpeed },
    { ParameterIds::envSens,      &KorvaneComponent::envSensSlider,      &KorvaneComponent::knobLookAndFeel,    design::knobs::envSens },
    { ParameterIds::toneColor,    &KorvaneComponent::toneColorSlider,    &KorvaneComponent::knobLookAndFeel,    design::knobs::toneColor },
    { ParameterIds::toneSlope,    &KorvaneComponent::toneSlopeSlider,    &KorvaneComponent::knobLookAndFeel,    design::knobs::toneSlope },
    { ParameterIds::modLfo,       &KorvaneComponent::modLfoSlider,       &KorvaneComponent::knobLookAndFeel,    design::knobs::modLfo },
    { ParameterIds::modRnd,       &KorvaneComponent::modRndSlider,       &KorvaneComponent::knobLookAndFeel,    design::knobs::modRnd },
    { ParameterIds::mainMix,      &KorvaneComponent::mainMixSlider,      &KorvaneComponent::bigKnobLookAndFeel, design::knobs::mainMix },
    { ParameterIds::mainLag,      &KorvaneComponent::mainLagSlider,      &KorvaneComponent::bigKnobLookAndFeel, design::knobs::mainLag },
} };

std::array<KorvaneComponent::Panel, 2> KorvaneComponent::panels()
{
    return { {
        { hiddenPanel, hiddenPanelButton, hiddenPanel.closeButton,
          "Levels, tone and switches", "Close levels, tone and switches",
          "Input and output level, tone frequency and resonance, and the LFO sync, RND sync, "
          "RND bounce, TONE pre and TONE dry switches" },
        { infoPanel, logoButton, infoPanel.closeButton,
          "Product information", "Close product information",
          "Product name, version, build, web address and e-mail address" },
    } };
}

void KorvaneComponent::openPanel (Panel& panel)
{
    // Only a keyboard user is on the button; a mouse user's focus stays where it was.
    const auto focusWasOnOpener = panel.opener.hasKeyboardFocus (false);

    panel.sheet.setVisible (true);

    if (! focusWasOnOpener)
        return;

    for (auto* control : reachableInReadingOrder (true))
    {
        if (panel.sheet.isParentOf (control))
        {
            control->grabKeyboardFocus();
            return;
        }
    }
}

void KorvaneComponent::closePanel (Panel& panel)
{
    const auto focusWasInside = panel.sheet.hasKeyboardFocus (true);

    panel.sheet.setVisible (false);

    if (focusWasInside)
        panel.opener.grabKeyboardFocus();
}

std::vector<juce::Component*> KorvaneComponent::readingOrder()
{
    std::vector<juce::Component*> order;

    for (const auto& knob : knobs)
        order.push_back (&(this->*(knob.slider)));

    order.push_back (&hiddenPanelButton);

    for (auto* control : hiddenPanel.controlsInReadingOrder())
        order.push_back (control);

    auto& info = infoPanel;

    for (juce::Component* c : { (juce::Component*) &logoButton,
                                // The sheet's texts are read from its top left; the three
                                // left labels stay empty and are not read at all.
                                (juce::Component*) &info.productLabel, (juce::Component*) &info.webLabel,
                                (juce::Component*) &info.mailLabel, (juce::Component*) &info.versionLabel,
                                (juce::Component*) &info.buildLabel, (juce::Component*) &info.closeButton })
        order.push_back (c);

    return order;
}

bool KorvaneComponent::isReachable (const juce::Component& c)
{
    // The child of this panel that holds c: c itself, or the pop-up panel or the sheet.
    auto* child = &c;

    for (; child != nullptr && child->getParentComponent() != this; child = child->getParentComponent())
        if (! child->isVisible())
            return false;

    if (child == nullptr || ! child->isVisible())
        return false;

    const auto area = getLocalArea (&c, c.getLocalBounds());

    for (auto& panel : panels())
        if (&panel.sheet != child
              && panel.sheet.isVisible()
              && getIndexOfChildComponent (&panel.sheet) > getIndexOfChildComponent (child)
              && panel.sheet.getBounds().intersects (area))
            return false;

    return true;
}

std::vector<juce::Component*> KorvaneComponent::reachableInReadingOrder (bool onlyKeyboardFocusable)
{
    auto order = readingOrder();

    order.erase (std::remove_if (order.begin(), order.end(), [&] (juce::Component* c)
                 {
                     return ! isReachable (*c) || (onlyKeyboardFocusable && ! c->getWantsKeyboardFocus());
                 }),
                 order.end());

    return order;
}

std::unique_ptr<juce::ComponentTraverser> KorvaneComponent::createFocusTraverser()
{
    return std::make_unique<ListTraverser> (reachableInReadingOrder (false));
}

std::unique_ptr<juce::ComponentTraverser> KorvaneComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<ListTraverser> (reachableInReadingOrder (true));
}

bool KorvaneComponent::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        auto all = panels();

        for (auto panel = all.rbegin(); panel != all.rend(); ++panel)
        {
            if (panel->sheet.isVisible())
            {
                closePanel (*panel);
                return true;
            }
        }

        return false;
    }

    if (key.isKeyCode (juce::KeyPress::spaceKey))
    {
        auto* focused = getCurrentlyFocusedComponent();

        if (auto* button = dynamic_cast<juce::Button*> (focused); button != nullptr && isParentOf (button))
        {
            button->triggerClick();
            return true;
        }
    }

    return false;
}

void KorvaneComponent::mouseDown (const juce::MouseEvent&)
{
    grabKeyboardFocus();
}

void KorvaneComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    background.draw (g, { 0.0f, 0.0f, (float) designWidth, (float) designHeight });
}

void KorvaneComponent::resized()
{
    for (const auto& knob : knobs)
        (this->*(knob.slider)).setBounds (design::bounds (knob.place));

    const std::pair<juce::Component*, design::Box> layout[] {
        { &lfoLed,            design::mainPanel::lfoLed },
        { &rndLed,            design::mainPanel::rndLed },
        { &envLed,            design::mainPanel::envLed },
        { &mainLed,           design::mainPanel::mainLed },
        { &hiddenPanelButton, design::mainPanel::popupButton },
        { &hiddenPanel,       design::mainPanel::popup },
        { &logoButton,        design::mainPanel::logoButton },
        { &infoPanel,         design::mainPanel::infoPanel },
    };

    for (const auto& [component, box] : layout)
        component->setBounds (design::bounds (box));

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
