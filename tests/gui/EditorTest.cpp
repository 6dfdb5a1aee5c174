/*
 * Opens the real editor on a real processor through the fixture and checks the window zoom end to
 * end. It covers how a stored factor is read, clamped or ignored, and written back when the editor
 * closes, and what happens with damaged or unusable settings locations. It checks that resizing
 * goes through an aspect-locked constrainer while the panel keeps its 1024 x 432 bounds and only
 * its transform scales, and that presses land on the expected component at every zoom. It also
 * checks that repeated open and close cycles do not grow the heap. A global environment sandboxes
 * the settings for the whole run, and each OpenEditor adds a fresh folder of its own on top.
 */
#include "Design.h"
#include "EditorFixture.h"
#include "PointerStage.h"
#include "Sanitized.h"
#include "TestOutput.h"

#include <gtest/gtest.h>

#if defined (__GLIBC__)
 #include <malloc.h>
#endif

using editorFixture::OpenEditor;
using editorFixture::ScopedSettingsFolder;
using editorFixture::render;
using editorFixture::windowPoint;

namespace
{
    /** No test of this program may read or write the user's real settings file: every
        editor opened here, by any test, stores its zoom in a throwaway folder. */
    class SettingsSandbox : public ::testing::Environment
    {
    public:
        // This runs once before the first test; each OpenEditor later installs its own folder and,
        // on destruction, restores the variable to this sandbox folder rather than to the user's
        // setting.
        void SetUp() override { folder = std::make_unique<ScopedSettingsFolder>(); }
        void TearDown() override { folder.reset(); }

    private:
        // Held by pointer so the folder and variable exist only between SetUp and TearDown.
        std::unique_ptr<ScopedSettingsFolder> folder;
    };

    // gtest takes ownership of the environment; registering it from a static initialiser ensures
    // it runs before any test, and the pointer is kept only so the call happens.
    [[maybe_unused]] auto* const sandbox = ::testing::AddGlobalTestEnvironment (new SettingsSandbox);

    float zoomOf (const juce::Component& c)
    {
        // mat00 is the x scale; the first test checks that the panel's transform is a pure scale,
        // so this value is the zoom.
        return c.getTransform().mat00;
    }
}

//==============================================================================
TEST (EditorSettings, OpensAtTheStoredZoomAndStoresWhatItShows)
{
    // A stored text, the window it opens, and the text found after the editor closed.
    // Damaged values are held within the resize limits or ignored, never applied.
    struct Case { const char* stored; int width, height; const char* storedAfter; };
    // For example, "0.7" asks for a width of 716.8, the window becomes 716 x 302 (716 * 432 / 1024
    // = 302.06), and the stored value becomes 716 / 1024 = 0.69921875. Finite values outside the
    // range clamp to 0.5 or 1.0. Non-finite or unparseable text, including "-inf", falls back to
    // full size rather than clamping.
    const Case cases[] = {
        { nullptr,      1024, 432, "1.0" },
        { "1.0",        1024, 432, "1.0" },
        { "0.5",         512, 216, "0.5" },
        { "0.75",        768, 324, "0.75" },
        { "0.7",         716, 302, "0.69921875" },
        { "0.69921875",  716, 302, "0.69921875" },
        { " 0.75 ",      768, 324, "0.75" },
        { "0",           512, 216, "0.5" },
        { "-2",          512, 216, "0.5" },
        { "0.01",        512, 216, "0.5" },
        { "12",         1024, 432, "1.0" },
        { "1e300",      1024, 432, "1.0" },
        { "1e999",      1024, 432, "1.0" },
        { "nan",        1024, 432, "1.0" },
        { "-inf",       1024, 432, "1.0" },
        { "",           1024, 432, "1.0" },
        { "big",        1024, 432, "1.0" },
        { "0.6x",       1024, 432, "1.0" },
        { "-",          1024, 432, "1.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? juce::String ("stored \"") + c.stored + "\"" : juce::String ("no file"));
        OpenEditor f;

        // With a null entry no file is written at all.
        if (c.stored != nullptr)
            f.settings.store (c.stored);

        auto& editor = f.open();
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);

        // The panel keeps its design size; only its transform follows the window.
        EXPECT_EQ (f.panel().getBounds(), juce::Rectangle<int> (0, 0, 1024, 432));
        EXPECT_FLOAT_EQ (zoomOf (f.panel()), (float) c.width / 1024.0f);
        // The transform must equal the scale exactly, with no translation.
        EXPECT_EQ (f.panel().getTransform(), juce::AffineTransform::scale ((float) c.width / 1024.0f));

        // Closing is what writes the file, so the stored value is read only afterwards.
        f.close();
        // value_or gives a readable failure when the key is absent.
        EXPECT_EQ (f.settings.stored().value_or ("<missing>"), c.storedAfter);
    }
}

// Saving must rewrite only the zoom key and preserve the XML root and any other key already in the
// file.
TEST (EditorSettings, KeepsTheFormatAndOtherKeysOfTheFile)
{
    OpenEditor f;
    {
        juce::XmlElement root ("PROPERTIES");
        auto* other = root.createNewChildElement ("VALUE");
        other->setAttribute ("name", "somethingElse");
        other->setAttribute ("val", "kept");
        ASSERT_TRUE (root.writeTo (f.settings.getFile()));
    }

    // 768 / 1024 gives the 0.75 expected below.
    f.open().setSize (768, 324);
    f.close();

    const auto xml = juce::XmlDocument::parse (f.settings.getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    // Exactly two children: the foreign key plus a single zoom entry, with no duplicate.
    EXPECT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (f.settings.stored ("somethingElse").value_or ("<missing>"), "kept");
    EXPECT_EQ (f.settings.stored().value_or ("<missing>"), "0.75");
}

TEST (EditorSettings, ClosingBeforeTheDelayedSaveStillStores)
{
    OpenEditor f;
    f.settings.store ("0.5");

    auto& editor = f.open();
    // The resize changes the factor to 0.75, but only in memory at first.
    editor.setSize (768, 324);

    // The write waits three seconds for the resizing to settle...
    EXPECT_EQ (f.settings.stored().value_or ("<missing>"), "0.5");

    // ...unless the window closes first.
    f.close();
    // Closing the editor forces the pending write.
    EXPECT_EQ (f.settings.stored().value_or ("<missing>"), "0.75");

    // The next editor, in any instance, opens at that size.
    OpenEditor other (f.settings.getFolder());
    EXPECT_EQ (other.open().getBounds(), juce::Rectangle<int> (0, 0, 768, 324));
}

TEST (EditorSettings, DamagedFilesOpenAtFullSize)
{
    // The last entry stops at its embedded zero byte once converted to a string, so only the bytes
    // before it are written and traced.
    const char* const contents[] = {
        "",
        "not a settings file",
        "<PROPERTIES><VALUE name=\"scaleFactor\" val=\"0.5\"",   // cut short
        "<OTHER><VALUE name=\"scaleFactor\" val=\"0.5\"/></OTHER>",
        "\x01\x02\xff\xfe\x00garbage",
    };

    for (const auto* content : contents)
    {
        SCOPED_TRACE (juce::String ("content \"") + content + "\"");
        OpenEditor f;
        ASSERT_TRUE (f.settings.getFile().replaceWithText (content));

        auto& editor = f.open();
        // Every damaged file opens at full size.
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1024, 432));

        editor.setSize (512, 216);
        // Resizing works normally after a bad file.
        EXPECT_FLOAT_EQ (zoomOf (f.panel()), 0.5f);

        // A file that made no sense is replaced by a good one.
        f.close();
        EXPECT_EQ (f.settings.stored().value_or ("<missing>"), "0.5");
    }
}

TEST (EditorSettings, UnwritableOrUnreadableLocationsAreIgnored)
{
    // A fresh scratch folder, removed at the end of the test.
    auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("korvane-settings-unusable", {}, false);
    ASSERT_TRUE (scratch.createDirectory());

    // A folder that cannot be created (its parent is a file), and a settings "file" that
    // is really a folder: neither can be read or written, whatever the user's rights.
    const auto blocker = scratch.getChildFile ("a-file");
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    const auto folderAsFile = scratch.getChildFile ("folder-as-file");
    ASSERT_TRUE (folderAsFile.getChildFile ("Korvane.vobraksettings").createDirectory());

    // Neither location is owned by the fixture, so the fixture deletes nothing; the scratch folder
    // is cleaned up below.
    for (const auto& folder : { blocker.getChildFile ("settings"), folderAsFile })
    {
        SCOPED_TRACE (folder.getFullPathName());
        OpenEditor f (folder);

        auto& editor = f.open();
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1024, 432));

        // Resizing still works; the factor simply lives as long as the window.
        editor.setSize (768, 324);
        EXPECT_FLOAT_EQ (zoomOf (f.panel()), 0.75f);
        f.close();

        // The temporary fixture closes its editor before its processor through member order; full
        // width shows that nothing was stored.
        EXPECT_EQ (OpenEditor (folder).open().getWidth(), 1024);
    }

    // The obstacles are left untouched; the editor does not replace them.
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_TRUE (folderAsFile.getChildFile ("Korvane.vobraksettings").isDirectory());
    scratch.deleteRecursively();
}

TEST (EditorSettings, OptionsPlaceTheFileWhereEveryInstanceFindsIt)
{
    // The override is removed only inside the lambda, so the options are computed for the default
    // location and the variable comes back afterwards.
    const auto options = []
    {
        editorFixture::ScopedEnvironmentVariable noOverride (editorFixture::settingsVariable, nullptr);
        return WrappedKorvaneAudioProcessorEditor::getSettingsOptions();
    }();

    EXPECT_EQ (options.applicationName, "Korvane");
    EXPECT_EQ (options.filenameSuffix, "vobraksettings");
    EXPECT_EQ (options.folderName, "");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support/Vobrak/Korvane");
    EXPECT_TRUE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    // This 3000 ms delay is the wait that the delayed-save test closes within.
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);

    // The override names the folder, and the file keeps its name in it.
    ScopedSettingsFolder folder;
    // With an override in place, the default file is the settings file inside that folder.
    EXPECT_EQ (WrappedKorvaneAudioProcessorEditor::getSettingsOptions().getDefaultFile(), folder.getFile());
}

//==============================================================================
TEST (EditorWindow, ResizesOnlyWithinTheLimitsAndKeepsTheShape)
{
    // Checks that every requested size passes through an aspect-locked constrainer and that the
    // resize corner sits in place.
    OpenEditor f;
    auto& editor = f.open();

    EXPECT_TRUE (editor.isResizable());
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // 1024 / 432 is about 2.370.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1024.0 / 432.0);

    // JUCE's resize corner sits on top in the bottom-right corner.
    juce::ResizableCornerComponent* corner = nullptr;
    // The last resize-corner child found is kept.
    for (auto* child : editor.getChildren())
        if (auto* c = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = c;
    ASSERT_NE (corner, nullptr);
    // An 18 x 18 square flush with the bottom-right of the 1024 x 432 window.
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (1024 - 18, 432 - 18, 18, 18));
    EXPECT_TRUE (corner->isAlwaysOnTop());

    // What the corner and the host ask for goes through the constrainer.
    struct Case { int width, height; };
    // Cases: too big, too small, too tall and too wide for the ratio, then the design size itself.
    for (const auto& c : { Case { 2000, 900 }, Case { 100, 40 }, Case { 800, 600 }, Case { 600, 100 }, Case { 1024, 432 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // The flags mean stretching from the bottom and right edges only, so the top-left corner
        // stays fixed.
        constrainer->setBoundsForComponent (&editor, { 0, 0, c.width, c.height }, false, false, true, true);

        EXPECT_GE (editor.getWidth(), 512);
        EXPECT_LE (editor.getWidth(), 1024);
        EXPECT_GE (editor.getHeight(), 216);
        EXPECT_LE (editor.getHeight(), 432);
        // The 0.01 tolerance absorbs integer rounding; for example, 768 / 324 is about 2.370.
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 1024.0 / 432.0, 0.01);
        EXPECT_FLOAT_EQ (zoomOf (f.panel()), (float) editor.getWidth() / 1024.0f);
        EXPECT_EQ (f.panel().getBounds(), juce::Rectangle<int> (0, 0, 1024, 432));
    }
}

namespace
{
    /** Records where in the main panel the first mouse press lands. */
    struct PressRecorder : juce::MouseListener
    {
        // Only the first press is kept; later presses leave the result alone.
        void mouseDown (const juce::MouseEvent& e) override
        {
            if (target == nullptr)
            {
                target = e.eventComponent;
                // The position is converted into panel coordinates, which undoes the zoom and
                // gives design units.
                position = e.getEventRelativeTo (panel).position;
            }
        }

        juce::Component* panel = nullptr;
        juce::Component* target = nullptr;
        juce::Point<float> position;
    };
}

TEST (EditorWindow, APressInTheWindowReachesThePanelAtTheDesignPoint)
{
    // Heights are truncated by integer division; for example, 716 gives 302.
    for (const auto width : { 1024, 768, 716, 512 })
    {
        OpenEditor f;
        auto& editor = f.open();
        editor.setSize (width, width * 432 / 1024);
        // The factor is read back from the panel rather than computed from the width.
        const auto factor = zoomOf (f.panel());
        auto& panel = f.panel();

        pointerStage::Stage stage (editor);

        struct Target { juce::Point<float> design; juce::Component* expected; };
        // The last point lies where no child is, so the panel itself must receive the press.
        const Target targets[] = {
            { { 740.0f, 142.0f }, &panel.mainMixSlider },
            { { 80.0f, 225.0f },  &panel.lfoShapeSlider },
            { { 553.0f, 365.0f }, &panel.modRndSlider },
            { { 42.0f, 21.0f },   &panel.lfoLed },
            { { 826.0f, 408.0f }, &panel.hiddenPanelButton },
            { { 1000.0f, 22.0f }, &panel.logoButton },
            { { 300.0f, 250.0f }, &panel },
        };

        for (const auto& t : targets)
        {
            SCOPED_TRACE ("width " + juce::String (width) + ", design point " + t.design.toString());

            PressRecorder recorder;
            recorder.panel = &panel;
            // The second argument also delivers presses that land on the panel's children.
            panel.addMouseListener (&recorder, true);

            // The design point is scaled and rounded to a whole window pixel.
            const auto p = windowPoint (t.design, factor);
            stage.press (p);
            stage.release();
            panel.removeMouseListener (&recorder);

            EXPECT_EQ (recorder.target, t.expected);
            // The expected position undoes the rounded window point, not the design point; at
            // width 716, 740 maps to 517.42, rounds to 517, and maps back to about 739.40.
            EXPECT_NEAR (recorder.position.x, (float) p.x / factor, 0.01f);
            EXPECT_NEAR (recorder.position.y, (float) p.y / factor, 0.01f);

            // Any pop-up panel a press may have shown is hidden, so later targets are not covered.
            panel.hiddenPanel.setVisible (false);
            panel.infoPanel.setVisible (false);
        }
    }
}

//==============================================================================
TEST (EditorWindow, Screenshots)
{
    OpenEditor f;
    // Stores full size explicitly, so the probes below are in design pixels.
    f.settings.store ("1.0");
    auto& editor = f.open();
    auto& panel = f.panel();
    panel.showMeterValues (0.6f, -0.2f, 0.3f, 1.0f);

    const auto full = render (editor);
    testOutput::savePng (full, "editor-zoom-1.0");
    ASSERT_EQ (full.getBounds(), juce::Rectangle<int> (0, 0, 1024, 432));

    // The picture's outer frame meets all four edges, the dividers stand where the
    // sections meet, and the knobs sit in their sections.
    const auto coral = design::colour (design::colours::accent), blueGrey = design::colour (design::colours::panel);
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        // Each channel must be within 23 of the reference colour.
        return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24
            && std::abs (a.getBlue() - b.getBlue()) < 24;
    };

    // Probes the outer frame on all four sides, the dividers at 158 and 632, open panel at (145,
    // 250), and the knob at (80, 98).
    EXPECT_TRUE (near (full.getPixelAt (1, 200), coral));
    EXPECT_TRUE (near (full.getPixelAt (1022, 200), coral));
    EXPECT_TRUE (near (full.getPixelAt (500, 1), coral));
    EXPECT_TRUE (near (full.getPixelAt (500, 430), coral));
    EXPECT_TRUE (near (full.getPixelAt (158, 200), coral));
    EXPECT_TRUE (near (full.getPixelAt (632, 200), coral));
    EXPECT_TRUE (near (full.getPixelAt (145, 250), blueGrey));
    EXPECT_FALSE (near (full.getPixelAt (80, 98), blueGrey)) << "the LFO speed knob is drawn";

    editor.setSize (512, 216);
    const auto half = render (editor);
    testOutput::savePng (half, "editor-zoom-0.5");
    ASSERT_EQ (half.getBounds(), juce::Rectangle<int> (0, 0, 512, 216));
    EXPECT_TRUE (near (half.getPixelAt (0, 100), coral));
    // At half zoom the divider at 158 lands on column 79.
    EXPECT_TRUE (near (half.getPixelAt (79, 100), coral)) << "the LFO divider at 158 / 2";

    editor.setSize (1024, 432);
    panel.hiddenPanel.setVisible (true);
    const auto popUp = render (editor);
    testOutput::savePng (popUp, "editor-pop-up-panel");
    EXPECT_TRUE (near (popUp.getPixelAt (700, 300), blueGrey)) << "the panel covers the wave";
    EXPECT_FALSE (near (popUp.getPixelAt (826, 408), coral)) << "and the chevron under it";

    // Only the sync slider is visible at (80, 98), so the press below hits it; the screenshot is
    // taken while the press is held.
    panel.lfoSyncSpeedSlider.setVisible (true);
    panel.lfoSpeedSlider.setVisible (false);
    pointerStage::Stage stage (editor);
    stage.press ({ 80, 98 });
    testOutput::savePng (render (editor), "editor-division-bubble");
    stage.release();
    panel.hiddenPanel.setVisible (false);

    panel.infoPanel.setVisible (true);
    const auto info = render (editor);
    testOutput::savePng (info, "editor-information-panel");
    // Both an interior point and the logo button must be dark under the information sheet.
    EXPECT_LT (info.getPixelAt (300, 250).getBrightness(), 0.15f) << "the dark sheet lies over everything";
    EXPECT_LT (info.getPixelAt (1000, 22).getBrightness(), 0.15f) << "the logo button included";

    editor.setSize (512, 216);
    testOutput::savePng (render (editor), "editor-information-panel-zoom-0.5");
}

//==============================================================================
TEST (EditorWindow, OpensAndClosesManyTimesOnAProcessingInstanceWithoutGrowing)
{
    // Checks that repeated editor open and close cycles on a processing instance leave no heap
    // growth behind.
    OpenEditor f;
    // The processor is prepared as a host would before blocks arrive.
    f.processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    f.processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A fixed seed makes the input noise the same on every run.
    juce::Random random (7);

    const auto cycle = [&] (int index)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        f.processor.processBlock (buffer, midi);

        auto& editor = f.open();
        // The timer callback is called directly, so the periodic update runs without waiting.
        f.panel().timerCallback();
        // Even cycles use 768 x 324 and odd cycles use 1024 x 432.
        editor.setSize (index % 2 == 0 ? 768 : 1024, index % 2 == 0 ? 324 : 432);
        f.panel().hiddenPanel.setVisible (true);
        render (editor);
        f.close();
        // Closing must detach the editor from the processor.
        EXPECT_EQ (f.processor.getActiveEditor(), nullptr);
        // Messages left queued by the closed editor are delivered now, so they cannot pile up
        // across cycles.
        editorFixture::dispatchPendingMessages();
    };

    // Five warm-up cycles fill one-time caches before the baseline is taken.
    for (int i = 0; i < 5; ++i)
        cycle (i);

   #if defined (__GLIBC__) && ! KORVANE_SANITIZED
    const auto heapInUse = []
    {
        const auto info = mallinfo2();
        // uordblks counts bytes in use from the main heap and hblkhd counts bytes in mmapped
        // blocks; their sum approximates live heap use.
        return (long long) (info.uordblks + info.hblkhd);
    };
    const auto before = heapInUse();

    for (int i = 0; i < 30; ++i)
        cycle (i);

    // One editor takes about 600 kB, most of it parsed pictures; once JUCE's own caches
    // are warm, a cycle leaves nothing behind.
    EXPECT_LT (heapInUse() - before, 256 * 1024);
   #else
    // Under sanitizers or without glibc, the same cycles run without the measurement.
    for (int i = 0; i < 30; ++i)
        cycle (i);
   #endif

    // In both branches the last cycle is index 29, which is odd, so the window closes at 1024 and
    // stores "1.0".
    EXPECT_EQ (f.settings.stored().value_or ("<missing>"), "1.0");
}
