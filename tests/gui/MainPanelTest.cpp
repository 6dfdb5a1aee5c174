/*
 * Drives the editor's main panel through the OpenEditor fixture and checks how it follows host
 * parameters, how its children are stacked, the sync switches, double-click reset, drag bubbles,
 * the meter lamps and the information sheet. Each test opens a fresh editor. Parameters automated
 * before open() set the state the panel is built from, and those automated afterwards show the
 * panel following the host while it is open. Pointer input goes through pointerStage::Stage.
 * knobBindings pairs each slider member pointer with its parameter id, so loops over it reach
 * every knob in the table without naming it.
 */
#include "Design.h"
#include "EditorFixture.h"
#include "ParameterIds.h"
#include "PointerStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using editorFixture::OpenEditor;

namespace
{
    namespace id = ParameterIds;

    // Which member shows which parameter is also checked knob by knob, by the name a
    // screen reader says (AccessibilityTest); here the panel's own table is walked.
    const auto& knobBindings = KorvaneComponent::knobs;

    // getBounds is relative to the parent, so this point only fits a direct child of the main
    // panel; children of the pop-up go through inPopUp.
    juce::Point<int> centreOf (const juce::Component& c)
    {
        return c.getBounds().getCentre();
    }

    /** A point of a child of the pop-up panel, in the main panel's coordinates. */
    juce::Point<int> inPopUp (const KorvaneComponent& panel, const juce::Component& child)
    {
        // The pop-up's own position is added because its children's bounds are local to it, which
        // gives a point that can be pressed on the main panel's stage.
        return panel.hiddenPanel.getPosition() + centreOf (child);
    }

}

//==============================================================================
TEST (MainPanel, EveryKnobFollowsItsOwnParameterFromTheHost)
{
    OpenEditor f;
    f.open().setSize (512, 216);
    auto& panel = f.panel();

    for (const auto& b : knobBindings)
    {
        SCOPED_TRACE (b.parameterId);
        // The member pointer from the binding selects the panel's slider, so a wrong table entry
        // shows up as a mismatch with the parameter below.
        auto& slider = panel.*(b.slider);
        auto& parameter = f.parameter (b.parameterId);

        // The attachment's range, not the provisional 0 ... 1 of the set-up.
        const auto range = parameter.getNormalisableRange();
        EXPECT_DOUBLE_EQ (slider.getMinimum(), range.start);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), range.end);
        // The parameter's default is normalised and the slider shows plain values, so the default
        // is mapped back through the range before comparing.
        EXPECT_DOUBLE_EQ (slider.getValue(), range.convertFrom0to1 (parameter.getDefaultValue()));

        // Automation turns this knob, and only this one.
        const auto target = range.end >= 3.0f ? 3.0f : 0.37f;
        f.automate (b.parameterId, target);
        EXPECT_NEAR (slider.getValue(), target, 1e-6);

        for (const auto& other : knobBindings)
        {
            if (other.slider != b.slider)
            {
                // If one parameter drove two sliders, a second knob would also show the target
                // here.
                EXPECT_NE ((panel.*(other.slider)).getValue(), target) << other.parameterId;
            }
        }

        // Putting the knob back to its default stops it from still showing 0.37 or 3 when the next
        // knob's cross-check runs, which would fail for two knobs with the same target.
        f.automate (b.parameterId, range.convertFrom0to1 (parameter.getDefaultValue()));

        // The zoom only ever changes the frame's transform.
        EXPECT_TRUE (slider.getWidth() == 90 || slider.getWidth() == 144);
        EXPECT_EQ (slider.getWidth(), slider.getHeight());
        EXPECT_TRUE (slider.getTransform().isIdentity());
    }

    // The sync speed runs 0 ... 12 in whole steps, and step 7 reads "1/4".
    EXPECT_EQ (panel.lfoSyncSpeedSlider.getMaximum(), 12.0);
    EXPECT_EQ (panel.lfoSyncSpeedSlider.getInterval(), 1.0);
    EXPECT_EQ (panel.toneSlopeSlider.getMaximum(), 3.0);
    EXPECT_EQ (panel.lfoSyncSpeedSlider.getTextFromValue (7.0), "1/4");
    // Each free speed knob and its sync twin share one place, so only one of them may be visible
    // at a time.
    EXPECT_EQ (panel.lfoSpeedSlider.getBounds(), panel.lfoSyncSpeedSlider.getBounds());
    EXPECT_EQ (panel.rndSpeedSlider.getBounds(), panel.rndSyncSpeedSlider.getBounds());
}

TEST (MainPanel, StacksPanelsOverTheControlsTheyCover)
{
    OpenEditor f;
    f.open();
    auto& panel = f.panel();

    // The expected order is the knobs in table order, then the four lamps, the chevron, the
    // pop-up, the logo and the information sheet. A later child paints over earlier ones and is
    // hit-tested first, so the pop-up lies over the chevron and the sheet over everything.
    std::vector<juce::Component*> expected;
    for (const auto& b : knobBindings)
        expected.push_back (&(panel.*(b.slider)));
    for (juce::Component* c : { (juce::Component*) &panel.lfoLed, (juce::Component*) &panel.rndLed,
                                (juce::Component*) &panel.envLed, (juce::Component*) &panel.mainLed,
                                (juce::Component*) &panel.hiddenPanelButton, (juce::Component*) &panel.hiddenPanel,
                                (juce::Component*) &panel.logoButton, (juce::Component*) &panel.infoPanel })
        expected.push_back (c);

    const auto& children = panel.getChildren();
    // Asserting on the count first keeps the index loop from reading past the end of either list.
    ASSERT_EQ ((size_t) children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (children[(int) i], expected[i]) << "child " << i;

    // Both panels start hidden, and what they cover is only reachable while they are.
    EXPECT_FALSE (panel.hiddenPanel.isVisible());
    EXPECT_FALSE (panel.infoPanel.isVisible());
    // The open pop-up covers the chevron completely, which is why a second click on the chevron
    // cannot close it.
    EXPECT_TRUE (panel.hiddenPanel.getBounds().contains (panel.hiddenPanelButton.getBounds()));
    EXPECT_EQ (panel.infoPanel.getBounds(), panel.getLocalBounds());
}

//==============================================================================
TEST (MainPanel, SyncSwitchesChooseWhichSpeedKnobShows)
{
    struct Case { bool lfoSync, rndSync; };
    // All four combinations of the two switches, each on a new editor.
    for (const auto& c : { Case { false, false }, Case { true, false }, Case { false, true }, Case { true, true } })
    {
        SCOPED_TRACE (juce::String ("LFOSync ") + (c.lfoSync ? "on" : "off") + ", RNDSync " + (c.rndSync ? "on" : "off"));
        OpenEditor f;
        // Automating before open() tests the visibility the panel chooses when it is built, not
        // only its reaction to changes.
        f.automate (id::lfoSync, c.lfoSync ? 1.0f : 0.0f);
        f.automate (id::rndSync, c.rndSync ? 1.0f : 0.0f);

        f.open();
        auto& panel = f.panel();

        // Exactly one knob of a pair is visible: the sync knob when the switch is on, the free
        // knob when it is off.
        const auto expectPair = [] (const juce::Slider& free, const juce::Slider& sync, bool on)
        {
            EXPECT_EQ (free.isVisible(), ! on);
            EXPECT_EQ (sync.isVisible(), on);
        };

        expectPair (panel.lfoSpeedSlider, panel.lfoSyncSpeedSlider, c.lfoSync);
        expectPair (panel.rndSpeedSlider, panel.rndSyncSpeedSlider, c.rndSync);

        // The host flips both switches while the editor is open.
        f.automate (id::lfoSync, c.lfoSync ? 0.0f : 1.0f);
        f.automate (id::rndSync, c.rndSync ? 0.0f : 1.0f);
        expectPair (panel.lfoSpeedSlider, panel.lfoSyncSpeedSlider, ! c.lfoSync);
        expectPair (panel.rndSpeedSlider, panel.rndSyncSpeedSlider, ! c.rndSync);

        // A later layout keeps to the switches.
        f.editor->setSize (768, 324);
        expectPair (panel.lfoSpeedSlider, panel.lfoSyncSpeedSlider, ! c.lfoSync);
        expectPair (panel.rndSpeedSlider, panel.rndSyncSpeedSlider, ! c.rndSync);
    }
}

TEST (MainPanel, ClickingASyncSwitchInThePopUpSwapsTheKnobsAndSetsTheParameter)
{
    OpenEditor f;
    auto& editor = f.open();
    editor.setSize (512, 216);
    auto& panel = f.panel();
    pointerStage::Stage stage (editor);

    const auto click = [&] (juce::Point<int> designPoint)
    {
        // The editor has been set to 512 by 216, so the design point is converted with the
        // fixture's windowPoint before it is pressed.
        stage.press (editorFixture::windowPoint (designPoint.toFloat(), 0.5f));
        stage.release();
    };

    click (centreOf (panel.hiddenPanelButton));
    ASSERT_TRUE (panel.hiddenPanel.isVisible());

    // Turning the switch on reads "On" and swaps only the RND pair.
    click (inPopUp (panel, panel.hiddenPanel.rndSyncButton));
    EXPECT_EQ (f.parameterText (id::rndSync), "On");
    EXPECT_FALSE (panel.rndSpeedSlider.isVisible());
    EXPECT_TRUE (panel.rndSyncSpeedSlider.isVisible());
    EXPECT_TRUE (panel.lfoSpeedSlider.isVisible()) << "the other pair stays";

    click (inPopUp (panel, panel.hiddenPanel.rndSyncButton));
    EXPECT_EQ (f.parameterText (id::rndSync), "Off");
    EXPECT_TRUE (panel.rndSpeedSlider.isVisible());
    EXPECT_FALSE (panel.rndSyncSpeedSlider.isVisible());

    // The chevron is under the open panel now; only the panel's own button closes it.
    click (centreOf (panel.hiddenPanelButton));
    EXPECT_TRUE (panel.hiddenPanel.isVisible());
    // Only the pop-up's close button hides it again.
    click (inPopUp (panel, panel.hiddenPanel.closeButton));
    EXPECT_FALSE (panel.hiddenPanel.isVisible());
}

//==============================================================================
TEST (MainPanel, DoubleClickReturnsAKnobToItsDefault)
{
    // Each case names the parameter, the slider member, a plain value to move it to, and the text
    // the parameter shows at its default.
    struct Case { const char* parameterId; juce::Slider KorvaneComponent::* slider; float moved; const char* defaultText; };
    const Case cases[] = {
        { id::toneSlope,    &KorvaneComponent::toneSlopeSlider,    3.0f,  "6 dB/oct" },
        { id::lfoSyncSpeed, &KorvaneComponent::lfoSyncSpeedSlider, 2.0f,  "1/4" },
        { id::mainMix,      &KorvaneComponent::mainMixSlider,      0.93f, "0.50" },
        { id::envSens,      &KorvaneComponent::envSensSlider,      0.6f,  "0.00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterId);
        OpenEditor f;
        // Sync is switched on so the LFO sync-speed knob is visible; otherwise the visibility
        // assertion below stops this case.
        f.automate (id::lfoSync, 1.0f);
        auto& editor = f.open();
        f.automate (c.parameterId, c.moved);
        // The moved value must change the text, or the reset check below would pass without a
        // double-click doing anything.
        ASSERT_NE (f.parameterText (c.parameterId), c.defaultText);

        pointerStage::Stage stage (editor);
        const auto point = centreOf (f.panel().*(c.slider));
        ASSERT_TRUE ((f.panel().*(c.slider)).isVisible());

        // Two press and release pairs at the same point make a double-click with no drag, e.g. the
        // mix goes back from 0.93 to "0.50".
        stage.press (point);
        stage.release();
        stage.press (point);
        stage.release();

        EXPECT_EQ (f.parameterText (c.parameterId), c.defaultText);
    }
}

TEST (MainPanel, OnlyTheDivisionKnobsShowAValueBubbleBesideThemWhileDragged)
{
    OpenEditor f;
    auto& editor = f.open();
    auto& panel = f.panel();
    pointerStage::Stage stage (editor);

    // The free speed knob shows no value bubble even while pressed.
    stage.press (centreOf (panel.lfoSpeedSlider));
    EXPECT_EQ (panel.lfoSpeedSlider.getCurrentPopupDisplay(), nullptr);
    stage.release();

    // Both switches go on so the two division knobs are the visible ones.
    f.automate (id::lfoSync, 1.0f);
    f.automate (id::rndSync, 1.0f);

    for (auto* knob : { &panel.lfoSyncSpeedSlider, &panel.rndSyncSpeedSlider })
    {
        stage.hover (centreOf (*knob));
        EXPECT_EQ (knob->getCurrentPopupDisplay(), nullptr) << "not on hover";

        stage.press (centreOf (*knob));
        const auto* bubble = knob->getCurrentPopupDisplay();
        ASSERT_NE (bubble, nullptr);
        // The bubble is a child of the main panel rather than the knob, so it may lie outside the
        // knob's bounds.
        EXPECT_EQ (bubble->getParentComponent(), &panel);
        EXPECT_TRUE (bubble->isVisible());
        EXPECT_NE (dynamic_cast<const juce::BubbleComponent*> (bubble), nullptr);

        // Beside the knob, never above or below it (its arrow may reach over the knob's edge).
        const auto b = bubble->getBounds();
        // The bubble's centre lies left or right of the knob, and its vertical centre is within 20
        // pixels of the knob's.
        EXPECT_TRUE (b.getCentreX() < knob->getX() || b.getCentreX() > knob->getRight()) << b.toString();
        EXPECT_LT (std::abs (b.getCentreY() - knob->getBounds().getCentreY()), 20);
        // A press at the centre without moving leaves the value at its default, which reads "1/4".
        EXPECT_EQ (knob->getTextFromValue (knob->getValue()), "1/4");
        stage.release();
    }
}

//==============================================================================
TEST (MainPanel, LampsShowTheMeterValuesWithinTheirRange)
{
    OpenEditor f;
    f.open();
    auto& panel = f.panel();

    // The panel polls the meters on a 33 millisecond timer.
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 33);

    for (auto* led : { &panel.lfoLed, &panel.rndLed, &panel.envLed, &panel.mainLed })
    {
        EXPECT_EQ (led->rimColour, design::colour (design::colours::accent));
        EXPECT_EQ (led->offColour, design::colour (design::colours::ledOff));
        EXPECT_EQ (led->onColour, design::colour (design::colours::ledOn));
        EXPECT_EQ (led->rimSize, 5.0f);
        EXPECT_EQ (led->getWidth(), 15);
    }

    // The modulators swing from -1 to 1 and show half lit at rest; the envelope and the
    // input level show as they are. Overshoot and undershoot stop at the ends.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // LFO and RND map v to (v + 1) / 2 and the others keep v, then every level is clamped to 0 ...
    // 1. For example, LFO 0.5 gives 0.75, RND 1.2 gives 1.1 and then 1.0, RND -0.5 gives 0.25, and
    // NaN gives 0 while +infinity gives 1.
    struct Case { float lfo, rnd, env, main; float lfoLevel, rndLevel, envLevel, mainLevel; };
    const Case cases[] = {
        { -1.0f, -1.0f, 0.0f,  0.0f,   0.0f,  0.0f,  0.0f, 0.0f },
        {  0.0f,  0.0f, 0.5f,  0.25f,  0.5f,  0.5f,  0.5f, 0.25f },
        {  1.0f,  1.0f, 1.0f,  1.0f,   1.0f,  1.0f,  1.0f, 1.0f },
        {  0.5f,  1.2f, -0.3f, 1.7f,   0.75f, 1.0f,  0.0f, 1.0f },
        { -1.4f, -0.5f, 2.0f,  -1.0f,  0.0f,  0.25f, 1.0f, 0.0f },
        {  nan,   inf,  nan,   -inf,   0.0f,  1.0f,  0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        panel.showMeterValues (c.lfo, c.rnd, c.env, c.main);
        EXPECT_FLOAT_EQ (panel.lfoLed.level, c.lfoLevel) << "lfo " << c.lfo;
        EXPECT_FLOAT_EQ (panel.rndLed.level, c.rndLevel) << "rnd " << c.rnd;
        EXPECT_FLOAT_EQ (panel.envLed.level, c.envLevel) << "env " << c.env;
        EXPECT_FLOAT_EQ (panel.mainLed.level, c.mainLevel) << "main " << c.main;
    }

    // A lamp's picture follows its level.
    panel.showMeterValues (1.0f, -1.0f, 0.0f, 0.0f);
    // Pixel (7, 7) is the centre of the 15-wide lamp. The bounds of more than 200 and less than 80
    // red hold without naming the exact colours.
    const auto lit = editorFixture::render (panel.lfoLed).getPixelAt (7, 7);
    const auto dark = editorFixture::render (panel.rndLed).getPixelAt (7, 7);
    EXPECT_GT (lit.getRed(), 200);
    EXPECT_LT (dark.getRed(), 80);
}

TEST (MainPanel, TimerTickReadsTheEnginesMeters)
{
    OpenEditor f;
    // The processor is given a layout and prepared before processBlock can be called.
    f.processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    f.processor.prepareToPlay (48000.0, 512);
    f.automate (id::lfoSpeed, 1.0f);
    f.automate (id::envSens, 1.0f);
    f.open();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Forty blocks of a 0.8-amplitude sine; indexing by block * 512 + i keeps the phase continuous
    // across blocks.
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.8f * std::sin ((float) (block * 512 + i) * 0.05f));
        f.processor.processBlock (buffer, midi);

        // The timer callback is called directly, so the test does not wait for real ticks, and
        // nothing is processed between the tick and the reads below.
        f.panel().timerCallback();

        const auto& engine = f.processor.engine;
        const auto level = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };
        // The lamps must show the engine's current meters through the same mapping that
        // showMeterValues uses.
        ASSERT_FLOAT_EQ (f.panel().lfoLed.level, level ((engine.getLfoMeter() + 1.0f) * 0.5f));
        ASSERT_FLOAT_EQ (f.panel().rndLed.level, level ((engine.getRndMeter() + 1.0f) * 0.5f));
        ASSERT_FLOAT_EQ (f.panel().envLed.level, level (engine.getEnvMeter()));
        ASSERT_FLOAT_EQ (f.panel().mainLed.level, level (engine.getMainMeter()));
    }

    EXPECT_GT (f.panel().mainLed.level, 0.0f) << "a loud input lights the input lamp";
}

//==============================================================================
TEST (MainPanel, LogoOpensTheInformationSheetOverEverythingAndAClickBesideTheTextsClosesIt)
{
    OpenEditor f;
    auto& editor = f.open();
    auto& panel = f.panel();
    auto& info = panel.infoPanel;
    pointerStage::Stage stage (editor);

    const auto click = [&] (juce::Point<int> point)
    {
        stage.press (point);
        stage.release();
    };

    // The mix value is recorded so the closing click can be shown not to touch the knob beneath
    // it.
    const auto mixBefore = f.parameter (id::mainMix).getValue();

    click (centreOf (panel.logoButton));
    ASSERT_TRUE (info.isVisible());

    // Every control lies beneath the sheet.
    for (auto* c : { (juce::Component*) &panel.logoButton, (juce::Component*) &panel.hiddenPanelButton,
                     (juce::Component*) &panel.mainMixSlider, (juce::Component*) &panel.lfoSpeedSlider })
    {
        // At each control's centre the hit test finds the sheet or one of its children, never the
        // control itself.
        const auto hit = panel.getComponentAt (centreOf (*c));
        EXPECT_TRUE (hit == &info || info.isParentOf (hit)) << "at " << centreOf (*c).toString();
    }

    // Texts take their clicks without closing the sheet.
    click (info.productLabel.getBounds().getCentre());
    click (info.mailLabel.getBounds().getCentre());
    EXPECT_TRUE (info.isVisible());

    // Anywhere else closes it, even over a knob, which stays untouched.
    click (centreOf (panel.mainMixSlider));
    EXPECT_FALSE (info.isVisible());
    EXPECT_EQ (f.parameter (id::mainMix).getValue(), mixBefore);
}
