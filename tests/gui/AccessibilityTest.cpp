#include "EditorFixture.h"
#include "ParameterIds.h"
#include "PointerStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using editorFixture::OpenEditor;

namespace
{
    namespace id = ParameterIds;
    using Role = juce::AccessibilityRole;

    /** Where a control lives, which decides when it can be reached. */
    enum class Place { main, freeSpeed, syncSpeed, chevron, popUp, logo, sheet };

    struct Control
    {
        const char* title;          ///< what a screen reader says; nullptr for a text, which says itself
        const char* parameterId;    ///< nullptr for the panel buttons and the sheet's texts
        Role role;
        Place place;
        std::function<juce::Component& (KorvaneComponent&)> find;
    };

   #define KORVANE_CONTROL(path) [] (KorvaneComponent& p) -> juce::Component& { return p.path; }

    /** Every control and text of the editor, in the order a keyboard and a screen reader
        visit them: the sections as drawn, LFO, RND, ENV, TONE, MOD and MAIN, each from top
        to bottom, the pop-up panel after its chevron, then the logo. */
    const Control controls[] = {
        { "LFO Speed",      id::lfoSpeed,     Role::slider, Place::freeSpeed, KORVANE_CONTROL (lfoSpeedSlider) },
        { "LFO Sync Speed", id::lfoSyncSpeed, Role::slider, Place::syncSpeed, KORVANE_CONTROL (lfoSyncSpeedSlider) },
        { "LFO Shape",      id::lfoShape,     Role::slider, Place::main,      KORVANE_CONTROL (lfoShapeSlider) },
        { "LFO Width",      id::lfoPhase,     Role::slider, Place::main,      KORVANE_CONTROL (lfoPhaseSlider) },
        { "RND Speed",      id::rndSpeed,     Role::slider, Place::freeSpeed, KORVANE_CONTROL (rndSpeedSlider) },
        { "RND Sync Speed", id::rndSyncSpeed, Role::slider, Place::syncSpeed, KORVANE_CONTROL (rndSyncSpeedSlider) },
        { "RND Shape",      id::rndShape,     Role::slider, Place::main,      KORVANE_CONTROL (rndShapeSlider) },
        { "RND Env To",     id::rndEnvTo,     Role::slider, Place::main,      KORVANE_CONTROL (rndEnvToSlider) },
        { "ENV Speed",      id::envSpeed,     Role::slider, Place::main,      KORVANE_CONTROL (envSpeedSlider) },
        { "ENV Sens",       id::envSens,      Role::slider, Place::main,      KORVANE_CONTROL (envSensSlider) },
        { "TONE Color",     id::toneColor,    Role::slider, Place::main,      KORVANE_CONTROL (toneColorSlider) },
        { "TONE Slope",     id::toneSlope,    Role::slider, Place::main,      KORVANE_CONTROL (toneSlopeSlider) },
        { "MOD LFO",        id::modLfo,       Role::slider, Place::main,      KORVANE_CONTROL (modLfoSlider) },
        { "MOD RND",        id::modRnd,       Role::slider, Place::main,      KORVANE_CONTROL (modRndSlider) },
        { "MAIN Mix",       id::mainMix,      Role::slider, Place::main,      KORVANE_CONTROL (mainMixSlider) },
        { "MAIN Lag",       id::mainLag,      Role::slider, Place::main,      KORVANE_CONTROL (mainLagSlider) },
        { "Levels, tone and switches",       nullptr, Role::button, Place::chevron, KORVANE_CONTROL (hiddenPanelButton) },
        { "Close levels, tone and switches", nullptr, Role::button, Place::popUp,   KORVANE_CONTROL (hiddenPanel.closeButton) },
        { "INPUT Level",    id::inputLevel,   Role::slider,       Place::popUp, KORVANE_CONTROL (hiddenPanel.inputLevelSlider) },
        { "OUTPUT Level",   id::outputLevel,  Role::slider,       Place::popUp, KORVANE_CONTROL (hiddenPanel.outputLevelSlider) },
        { "TONE Freq",      id::toneFreq,     Role::slider,       Place::popUp, KORVANE_CONTROL (hiddenPanel.toneFreqSlider) },
        { "TONE Reso",      id::toneQ,        Role::slider,       Place::popUp, KORVANE_CONTROL (hiddenPanel.toneQSlider) },
        { "LFO Sync",       id::lfoSync,      Role::toggleButton, Place::popUp, KORVANE_CONTROL (hiddenPanel.lfoSyncButton) },
        { "RND Sync",       id::rndSync,      Role::toggleButton, Place::popUp, KORVANE_CONTROL (hiddenPanel.rndSyncButton) },
        { "RND Bounce",     id::rndBounce,    Role::toggleButton, Place::popUp, KORVANE_CONTROL (hiddenPanel.rndBounceButton) },
        { "TONE Pre",       id::tonePre,      Role::toggleButton, Place::popUp, KORVANE_CONTROL (hiddenPanel.tonePreButton) },
        { "TONE Dry",       id::toneDry,      Role::toggleButton, Place::popUp, KORVANE_CONTROL (hiddenPanel.toneDryButton) },
        { "Product information", nullptr, Role::button, Place::logo, KORVANE_CONTROL (logoButton) },
        { nullptr, nullptr, Role::label, Place::sheet, KORVANE_CONTROL (infoPanel.productLabel) },
        { nullptr, nullptr, Role::label, Place::sheet, KORVANE_CONTROL (infoPanel.webLabel) },
        { nullptr, nullptr, Role::label, Place::sheet, KORVANE_CONTROL (infoPanel.mailLabel) },
        { nullptr, nullptr, Role::label, Place::sheet, KORVANE_CONTROL (infoPanel.versionLabel) },
        { nullptr, nullptr, Role::label, Place::sheet, KORVANE_CONTROL (infoPanel.buildLabel) },
        { "Close product information", nullptr, Role::button, Place::sheet, KORVANE_CONTROL (infoPanel.closeButton) },
    };

   #undef KORVANE_CONTROL

    /** What the editor shows, by the places that can be reached in it. */
    struct Scene
    {
        const char* name;
        std::vector<Place> reachable;
        std::function<void (OpenEditor&)> setUp;
    };

    const Scene scenes[] = {
        { "as opened",      { Place::freeSpeed, Place::main, Place::chevron, Place::logo }, [] (OpenEditor&) {} },
        { "synced",         { Place::syncSpeed, Place::main, Place::chevron, Place::logo },
          [] (OpenEditor& f) { f.automate (id::lfoSync, 1.0f); f.automate (id::rndSync, 1.0f); } },
        // The open pop-up panel covers its chevron.
        { "pop-up open",    { Place::freeSpeed, Place::main, Place::popUp, Place::logo },
          [] (OpenEditor& f) { f.panel().hiddenPanel.setVisible (true); } },
        // The sheet covers everything else, the logo included.
        { "sheet open",     { Place::sheet },
          [] (OpenEditor& f) { f.panel().infoPanel.setVisible (true); } },
    };

    bool isIn (const Scene& scene, Place place)
    {
        return std::find (scene.reachable.begin(), scene.reachable.end(), place) != scene.reachable.end();
    }

    /** A host window that has the keyboard focus, as when the musician has clicked into
        it. JUCE gives a component an accessibility handler only inside a native window,
        and the keyboard focus only while its window has it. */
    class FocusedPeer : public pointerStage::StubPeer
    {
    public:
        using StubPeer::StubPeer;

        void* getNativeHandle() const override  { return const_cast<FocusedPeer*> (this); }
        void grabFocus() override               { focused = true; }
        bool isFocused() const override         { return focused; }

    private:
        bool focused = false;
    };

    class HostWindow : public juce::Component
    {
    public:
        explicit HostWindow (juce::Component& editor)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
            setVisible (true);
            addToDesktop (0);
            getPeer()->handleFocusGain();
        }

        ~HostWindow() override
        {
            // The mouse source outlives the test: leave it over nothing, with no button held.
            mouse ({ -100, -100 }, {});
            removeFromDesktop();
        }

        juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
        {
            return new FocusedPeer (*this, styleFlags);
        }

        bool press (int keyCode, juce::ModifierKeys modifiers = {})
        {
            const auto used = getPeer()->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
            editorFixture::dispatchPendingMessages();
            return used;
        }

        void click (const juce::Component& c)
        {
            const auto point = getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
            mouse (point, juce::ModifierKeys::leftButtonModifier);
            mouse (point, {});
            editorFixture::dispatchPendingMessages();
        }

    private:
        void mouse (juce::Point<float> point, juce::ModifierKeys buttons)
        {
            getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, buttons,
                                         juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation,
                                         juce::Time::currentTimeMillis());
        }
    };

    /** Counts the host gestures of every parameter. */
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        explicit Gestures (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~Gestures() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

        juce::AudioProcessor& processor;
        int begun = 0, ended = 0;
    };

    juce::AccessibilityHandler& handlerOf (juce::Component& c)
    {
        auto* handler = c.getAccessibilityHandler();
        jassert (handler != nullptr);
        return *handler;
    }

    float plainValue (OpenEditor& f, const char* parameterId)
    {
        return f.processor.parameters.getRawParameterValue (parameterId)->load();
    }

    std::vector<const Control*> reachableIn (const Scene& scene, bool keyboardOnly)
    {
        std::vector<const Control*> result;

        for (const auto& c : controls)
            if (isIn (scene, c.place) && ! (keyboardOnly && c.role == Role::label))
                result.push_back (&c);

        return result;
    }

    std::string describe (KorvaneComponent& panel, const juce::Component* c)
    {
        for (const auto& control : controls)
            if (&control.find (panel) == c)
                return control.title != nullptr ? control.title : "a text";

        return c == &panel ? "the main panel" : (c == nullptr ? "nothing" : "something else");
    }
}

//==============================================================================
TEST (Accessibility, ScreenReaderHearsEveryReachableControlInOrderWithItsNameRoleAndText)
{
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        OpenEditor f;
        HostWindow window (f.open());
        auto& panel = f.panel();
        scene.setUp (f);

        const auto expected = reachableIn (scene, false);
        const auto children = handlerOf (panel).getChildren();

        ASSERT_EQ (children.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& control = *expected[i];
            auto& component = control.find (panel);
            SCOPED_TRACE (describe (panel, &component));

            // In reading order, once each, and nothing that is hidden or covered.
            ASSERT_EQ (&children[i]->getComponent(), &component) << "position " << i;

            const auto& handler = *children[i];
            EXPECT_EQ (handler.getRole(), control.role);
            EXPECT_FALSE (handler.isIgnored());
            EXPECT_TRUE (handler.getCurrentState().isFocusable());

            if (control.title != nullptr)
                EXPECT_EQ (handler.getTitle(), juce::String (control.title));
            else
                EXPECT_EQ (handler.getTitle(), dynamic_cast<juce::Label&> (component).getText());

            EXPECT_TRUE (handler.getTitle().isNotEmpty());

            if (control.parameterId != nullptr)
            {
                auto* value = handler.getValueInterface();
                ASSERT_NE (value, nullptr);
                EXPECT_EQ (value->getCurrentValueAsString(), f.parameterText (control.parameterId));
            }

            // The panel buttons say whether their panel is open; the one whose panel is
            // open lies beneath it, so only the closed state is ever heard.
            if (control.place == Place::chevron || control.place == Place::logo)
            {
                EXPECT_TRUE (handler.getCurrentState().isExpandable());
                EXPECT_TRUE (handler.getCurrentState().isCollapsed());
                EXPECT_TRUE (component.getDescription().isNotEmpty());
            }
        }

        // The lamps only flicker with the sound: a screen reader does not hear them.
        for (auto* led : { &panel.lfoLed, &panel.rndLed, &panel.envLed, &panel.mainLed })
            EXPECT_EQ (led->getAccessibilityHandler(), nullptr);
    }

    // The parameters' own texts for choices, not positions.
    OpenEditor f;
    HostWindow window (f.open());
    f.automate (id::lfoSync, 1.0f);
    f.automate (id::toneSlope, 3.0f);
    EXPECT_EQ (handlerOf (f.panel().lfoSyncSpeedSlider).getValueInterface()->getCurrentValueAsString(), "1/4");
    EXPECT_EQ (handlerOf (f.panel().toneSlopeSlider).getValueInterface()->getCurrentValueAsString(), "24 dB/oct");
    EXPECT_EQ (handlerOf (f.panel().hiddenPanel.lfoSyncButton).getValueInterface()->getCurrentValueAsString(), "On");
}

TEST (Accessibility, ValuesAndActionsSetThroughTheInterfacesReachTheParametersAsOneGestureEach)
{
    OpenEditor f;
    HostWindow window (f.open());
    auto& panel = f.panel();
    Gestures gestures (f.processor);

    for (const auto& control : controls)
    {
        if (control.parameterId == nullptr)
            continue;

        SCOPED_TRACE (control.title);
        auto& handler = handlerOf (control.find (panel));
        const auto& parameter = f.parameter (control.parameterId);
        const auto range = parameter.getNormalisableRange();
        const auto begunBefore = gestures.begun;
        const auto endedBefore = gestures.ended;

        if (control.role == Role::slider)
        {
            auto& value = *handler.getValueInterface();
            EXPECT_FALSE (value.isReadOnly());
            EXPECT_DOUBLE_EQ (value.getRange().getInterval(), range.interval);

            value.setValue (range.end);
            EXPECT_FLOAT_EQ (plainValue (f, control.parameterId), range.end);

            // Typed text is read the parameter's way: a number, or a choice's name.
            const auto text = range.end > 1.0f ? parameter.getText (parameter.convertTo0to1 (2.0f), 100) : juce::String ("0.37");
            value.setValueAsString (text);
            EXPECT_EQ (f.parameterText (control.parameterId), text);
            EXPECT_EQ (value.getCurrentValueAsString(), text);

            EXPECT_EQ (gestures.begun - begunBefore, 2);
            EXPECT_EQ (gestures.ended - endedBefore, 2);
        }
        else
        {
            const auto wasOn = plainValue (f, control.parameterId) > 0.5f;

            ASSERT_TRUE (handler.getActions().invoke (juce::AccessibilityActionType::toggle));
            EXPECT_EQ (plainValue (f, control.parameterId) > 0.5f, ! wasOn);

            // Pressing is a click, which JUCE delivers through the message loop.
            ASSERT_TRUE (handler.getActions().invoke (juce::AccessibilityActionType::press));
            editorFixture::dispatchPendingMessages();
            EXPECT_EQ (plainValue (f, control.parameterId) > 0.5f, wasOn);

            EXPECT_EQ (gestures.begun - begunBefore, 2);
            EXPECT_EQ (gestures.ended - endedBefore, 2);
        }
    }

    // The panel buttons open their panels, and the panels' own buttons close them.
    struct PanelCase { juce::Component& opener; juce::Component& panel; juce::Component& closer; };
    for (const auto& c : { PanelCase { panel.hiddenPanelButton, panel.hiddenPanel, panel.hiddenPanel.closeButton },
                           PanelCase { panel.logoButton, panel.infoPanel, panel.infoPanel.closeButton } })
    {
        SCOPED_TRACE (c.opener.getTitle());
        ASSERT_TRUE (handlerOf (c.opener).getActions().invoke (juce::AccessibilityActionType::press));
        editorFixture::dispatchPendingMessages();
        EXPECT_TRUE (c.panel.isVisible());
        EXPECT_TRUE (handlerOf (c.opener).getCurrentState().isExpanded());

        ASSERT_TRUE (handlerOf (c.closer).getActions().invoke (juce::AccessibilityActionType::press));
        editorFixture::dispatchPendingMessages();
        EXPECT_FALSE (c.panel.isVisible());
        EXPECT_TRUE (handlerOf (c.opener).getCurrentState().isCollapsed());
    }
}

//==============================================================================
TEST (Keyboard, TabVisitsEveryReachableControlOnceInReadingOrderBothWays)
{
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        OpenEditor f;
        HostWindow window (f.open());
        auto& panel = f.panel();
        scene.setUp (f);

        // Clicking into the window puts the focus on the panel itself, which shows nothing.
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &panel);

        const auto expected = reachableIn (scene, true);
        const auto walk = [&] (juce::ModifierKeys modifiers)
        {
            std::vector<const juce::Component*> visited;

            for (size_t i = 0; i <= expected.size(); ++i)
            {
                EXPECT_TRUE (window.press (juce::KeyPress::tabKey, modifiers));
                visited.push_back (juce::Component::getCurrentlyFocusedComponent());
            }

            return visited;
        };

        const auto forwards = walk ({});

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (forwards[i], &expected[i]->find (panel))
                << "step " << i << ": " << describe (panel, forwards[i]) << ", not " << describe (panel, &expected[i]->find (panel));

        EXPECT_EQ (forwards.back(), forwards.front()) << "wraps round";

        const auto backwards = walk (juce::ModifierKeys::shiftModifier);

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (backwards[i], &expected[expected.size() - 1 - i]->find (panel))
                << "step " << i << ": " << describe (panel, backwards[i]);
    }
}

TEST (Keyboard, KeysTurnTheFocusedKnobOrFaderInItsParametersStepsOneGestureEach)
{
    OpenEditor f;
    HostWindow window (f.open());
    auto& panel = f.panel();
    panel.hiddenPanel.setVisible (true);
    f.automate (id::lfoSync, 1.0f);
    f.automate (id::rndSync, 1.0f);
    Gestures gestures (f.processor);

    // The free speed knobs are float knobs like the others; with sync on the division
    // knobs stand in their place.
    for (const auto& control : controls)
    {
        if (control.role != Role::slider || control.place == Place::freeSpeed)
            continue;

        SCOPED_TRACE (control.title);
        auto& slider = dynamic_cast<juce::Slider&> (control.find (panel));
        const auto range = f.parameter (control.parameterId).getNormalisableRange();
        const auto step = range.interval;

        // A page is a tenth of a knob, but never less than a step.
        const auto page = range.end > 1.0f ? step : 0.1f;

        slider.grabKeyboardFocus();
        ASSERT_TRUE (slider.hasKeyboardFocus (false));

        struct Press { int key; float expected; };
        const Press presses[] = {
            { juce::KeyPress::endKey,      range.end },
            { juce::KeyPress::downKey,     range.end - step },
            { juce::KeyPress::pageDownKey, range.end - step - page },
            { juce::KeyPress::homeKey,     range.start },
            { juce::KeyPress::upKey,       range.start + step },
            { juce::KeyPress::rightKey,    range.start + 2 * step },
            { juce::KeyPress::pageUpKey,   range.start + 2 * step + page },
            { juce::KeyPress::leftKey,     range.start + step + page },
        };

        for (const auto& p : presses)
        {
            const auto before = gestures.begun;
            EXPECT_TRUE (window.press (p.key));
            EXPECT_NEAR (plainValue (f, control.parameterId), p.expected, 1e-5) << "key " << p.key;
            EXPECT_EQ (gestures.begun - before, 1) << "key " << p.key;
            EXPECT_EQ (gestures.begun, gestures.ended);
        }

        // At an end a key changes nothing, and tells the host nothing.
        window.press (juce::KeyPress::endKey);
        const auto before = gestures.begun;
        EXPECT_TRUE (window.press (juce::KeyPress::upKey));
        EXPECT_FLOAT_EQ (plainValue (f, control.parameterId), range.end);
        EXPECT_EQ (gestures.begun, before);

        // With a modifier held the key is the host's.
        EXPECT_FALSE (window.press (juce::KeyPress::downKey, juce::ModifierKeys::commandModifier));
        EXPECT_FLOAT_EQ (plainValue (f, control.parameterId), range.end);
    }
}

TEST (Keyboard, SpaceAndReturnPressSwitchesAndPanelButtonsAndEscapeClosesWithTheFocusFollowing)
{
    OpenEditor f;
    HostWindow window (f.open());
    auto& panel = f.panel();
    auto& popUp = panel.hiddenPanel;
    const auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };

    // Shift-Tab from the panel reaches the logo, Shift-Tab again the chevron.
    window.press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    window.press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    ASSERT_EQ (focused(), &panel.hiddenPanelButton);

    EXPECT_TRUE (window.press (juce::KeyPress::spaceKey));
    EXPECT_TRUE (popUp.isVisible());
    EXPECT_EQ (focused(), &popUp.closeButton) << "the focus follows into the panel it opened";

    // Past the faders and the two knobs to the switches, each of which toggles its own
    // parameter with Space and back with Return.
    for (int i = 0; i < 4; ++i)
        window.press (juce::KeyPress::tabKey);

    struct Switch { juce::ToggleButton& button; const char* parameterId; };
    for (const auto& s : { Switch { popUp.lfoSyncButton, id::lfoSync }, Switch { popUp.rndSyncButton, id::rndSync },
                           Switch { popUp.rndBounceButton, id::rndBounce }, Switch { popUp.tonePreButton, id::tonePre },
                           Switch { popUp.toneDryButton, id::toneDry } })
    {
        SCOPED_TRACE (s.parameterId);
        window.press (juce::KeyPress::tabKey);
        ASSERT_EQ (focused(), &s.button);

        const auto wasOn = plainValue (f, s.parameterId) > 0.5f;
        EXPECT_TRUE (window.press (juce::KeyPress::spaceKey));
        EXPECT_EQ (plainValue (f, s.parameterId) > 0.5f, ! wasOn);

        EXPECT_TRUE (window.press (juce::KeyPress::returnKey));
        EXPECT_EQ (plainValue (f, s.parameterId) > 0.5f, wasOn);
    }

    // The host switches LFO sync while the keyboard is on the free speed knob: the focus
    // stays where it was, on the division knob that takes the knob's place.
    panel.lfoSpeedSlider.grabKeyboardFocus();
    f.automate (id::lfoSync, 1.0f);
    EXPECT_EQ (focused(), &panel.lfoSyncSpeedSlider);
    f.automate (id::lfoSync, 0.0f);
    EXPECT_EQ (focused(), &panel.lfoSpeedSlider);

    // Escape closes the panel from anywhere inside, and the focus goes back to its chevron.
    popUp.toneQSlider.grabKeyboardFocus();
    EXPECT_TRUE (window.press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (popUp.isVisible());
    EXPECT_EQ (focused(), &panel.hiddenPanelButton);

    // With nothing open, Escape is left to the host.
    EXPECT_FALSE (window.press (juce::KeyPress::escapeKey));

    // The close button closes it too, the same way.
    window.press (juce::KeyPress::returnKey);
    ASSERT_TRUE (popUp.isVisible());
    window.press (juce::KeyPress::spaceKey);
    EXPECT_FALSE (popUp.isVisible());
    EXPECT_EQ (focused(), &panel.hiddenPanelButton);

    // The logo opens the sheet, whose only stop is its close button; Escape closes it.
    window.press (juce::KeyPress::tabKey);
    ASSERT_EQ (focused(), &panel.logoButton);
    window.press (juce::KeyPress::returnKey);
    EXPECT_TRUE (panel.infoPanel.isVisible());
    EXPECT_EQ (focused(), &panel.infoPanel.closeButton);
    window.press (juce::KeyPress::tabKey);
    EXPECT_EQ (focused(), &panel.infoPanel.closeButton);
    window.press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (panel.infoPanel.isVisible());
    EXPECT_EQ (focused(), &panel.logoButton);
}

//==============================================================================
TEST (Keyboard, FocusWearsTheHoverTintAndAMouseClickNeverGivesIt)
{
    OpenEditor f;
    HostWindow window (f.open());
    auto& panel = f.panel();
    panel.hiddenPanel.setVisible (true);

    const auto unfocused = editorFixture::render (panel);

    for (auto* control : { (juce::Component*) &panel.lfoShapeSlider, (juce::Component*) &panel.mainMixSlider,
                           (juce::Component*) &panel.hiddenPanel.inputLevelSlider,
                           (juce::Component*) &panel.hiddenPanel.rndBounceButton })
    {
        SCOPED_TRACE (control->getTitle());
        control->grabKeyboardFocus();
        const auto focusedImage = editorFixture::render (panel);
        const auto area = panel.getLocalArea (control, control->getLocalBounds());

        // Only the focused control changes.
        int changed = 0;
        for (int y = 0; y < unfocused.getHeight(); ++y)
        {
            for (int x = 0; x < unfocused.getWidth(); ++x)
            {
                if (focusedImage.getPixelAt (x, y) != unfocused.getPixelAt (x, y))
                {
                    ++changed;
                    ASSERT_TRUE (area.contains (x, y)) << "at " << x << ", " << y;
                }
            }
        }

        EXPECT_GT (changed, 0);

        // Its middle lies under the hover tint, white at 20 %.
        const auto centre = area.getCentre();
        const auto expected = unfocused.getPixelAt (centre.x, centre.y).interpolatedWith (juce::Colours::white, 0x33 / 255.0f);
        const auto actual = focusedImage.getPixelAt (centre.x, centre.y);
        EXPECT_NEAR (actual.getRed(),   expected.getRed(),   2);
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR (actual.getBlue(),  expected.getBlue(),  2);

        panel.grabKeyboardFocus();
    }

    // A mouse user clicks knobs, switches and the logo and the focus stays on the panel,
    // so no focus look ever appears for them; a keyboard user who takes the mouse loses
    // the look at the first click.
    panel.mainMixSlider.grabKeyboardFocus();

    for (auto* control : { (juce::Component*) &panel.envSensSlider, (juce::Component*) &panel.hiddenPanel.toneDryButton,
                           (juce::Component*) &panel.hiddenPanel.outputLevelSlider, (juce::Component*) &panel.logoButton,
                           (juce::Component*) &panel.infoPanel.closeButton })
    {
        SCOPED_TRACE (control->getTitle());
        window.click (*control);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &panel);
    }

    EXPECT_FALSE (panel.infoPanel.isVisible()) << "the clicks reached the controls";
    EXPECT_FALSE (f.parameter (id::toneDry).getValue() > 0.5f);
}
