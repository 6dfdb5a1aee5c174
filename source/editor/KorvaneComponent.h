#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Design.h"
#include "DrawableKnobLookAndFeel.h"
#include "HiddenPanel.h"
#include "InfoPanel.h"
#include "InfoPanelLookAndFeel.h"
#include "LogoButtonLookAndFeel.h"
#include "MeterLED.h"
#include "PanelBackground.h"
#include "PanelButton.h"
#include "SliderKeys.h"
#include "VButtonLookAndFeel.h"

#include <array>
#include <memory>
#include <vector>

class KorvaneAudioProcessor;

/** The whole visible content of the editor, laid out once in a fixed design space of
    1024 x 432 units: sixteen knobs on the background picture, four lamps that show the
    modulators and the input, and the two buttons that open the pop-up panel and the
    information sheet. The editor frame zooms it with a transform, so nothing here ever
    depends on the window's size.

    It is also what a keyboard or a screen reader walks through: every control, the
    pop-up panel's included, in the order the sections are drawn, leaving out whatever
    is hidden or lies under an open panel.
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

    /** Space presses the focused button (Return already does); Escape closes the panel
        on top. */
    bool keyPressed (const juce::KeyPress&) override;

    /** A press anywhere, on a control too, gives the focus to the panel itself. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Tab and Shift-Tab, and a screen reader's walk, follow the reading order of the
        controls that can be reached now. */
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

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

    // Like the looks, it outlives the sliders that it listens to.
    vobrak::gui::SliderKeys sliderKeys;

public:
    // The controls are the panel's surface, public so that tests can drive them as a user would.
    vobrak::gui::PanelButton hiddenPanelButton { hiddenPanel };
    vobrak::gui::PanelButton logoButton { infoPanel };

    juce::Slider lfoSpeedSlider, lfoSyncSpeedSlider, lfoShapeSlider, lfoPhaseSlider,
                 rndSpeedSlider, rndSyncSpeedSlider, rndShapeSlider, rndEnvToSlider,
                 envSpeedSlider, envSensSlider, toneColorSlider, toneSlopeSlider,
                 modLfoSlider, modRndSlider, mainMixSlider, mainLagSlider;

    /** One knob of the panel: the parameter it turns, the slider that shows it, the
        picture it is drawn with and its place. The set-up, the binding, the layout, the
        reading order and the tests all walk this one table. */
    struct Knob
    {
        const char* parameterId;
        juce::Slider KorvaneComponent::* slider;
        vobrak::gui::DrawableKnobLookAndFeel KorvaneComponent::* picture;
        design::Box place;
    };

    /** The sixteen knobs in reading order: the sections as drawn, LFO, RND, ENV, TONE, MOD
        and MAIN, each from top to bottom, with the two knobs of a speed pair side by side
        (only one of them is ever shown). */
    static const std::array<Knob, 16> knobs;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    std::array<std::unique_ptr<SliderAttachment>, std::tuple_size_v<decltype (knobs)>> knobAttachments;

    vobrak::gui::PanelBackground background { vobrak::gui::assets::mainBackgroundSvg };

public:
    vobrak::gui::MeterLED lfoLed, rndLed, envLed, mainLed;

    /** Holds references to four of the knobs above, which therefore come first. */
    HiddenPanel hiddenPanel;

private:
    vobrak::gui::InfoPanelLookAndFeel infoPanelLookAndFeel;

public:
    vobrak::gui::InfoPanel infoPanel;

private:
    // The constructor's steps, in the order it takes them.
    void addKnobs();
    void addLamps();
    void addButtonsAndPanels();
    void connectPanelButtons();
    void setUpKeyboardFocus();

    struct Panel
    {
        juce::Component& sheet;
        vobrak::gui::PanelButton& opener;
        juce::Button& closer;
        const char* name;
        const char* closeName;
        const char* contents;
    };

    /** The two panels from bottom to top, each with the buttons that open and close it. */
    std::array<Panel, 2> panels();

    void openPanel (Panel&);
    void closePanel (Panel&);

    /** Every control and text that the keyboard or a screen reader can visit, in reading
        order: section by section as the background draws them, left to right, each from
        top to bottom, the pop-up panel after the chevron that opens it, the logo last. */
    std::vector<juce::Component*> readingOrder();

    /** Shown, and not under an open panel that is stacked above it. */
    bool isReachable (const juce::Component&);

    std::vector<juce::Component*> reachableInReadingOrder (bool onlyKeyboardFocusable);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneComponent)
};
