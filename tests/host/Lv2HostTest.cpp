#include "HostedPlugin.h"

namespace
{
    /** The plug-in's own saved parameters, as it hands them to the host inside its
        LV2 state: the processor's state travels there as base64 text, and that
        state is the plug-in's XML behind a short binary header. */
    std::unique_ptr<juce::XmlElement> savedParameters (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock lv2State;
        plugin.getStateInformation (lv2State);
        const auto turtle = lv2State.toString();
        const auto literal = turtle.fromFirstOccurrenceOf ("StateString>", false, false)
                                 .fromFirstOccurrenceOf ("\"", false, false)
                                 .upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock processorState;
        constexpr size_t headerSize = 8; // a magic number and the text's length
        if (! processorState.fromBase64Encoding (literal) || processorState.getSize() <= headerSize)
            return nullptr;

        return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (processorState.getData()) + headerSize,
                                                       (int) (processorState.getSize() - headerSize)));
    }
}

TEST (Lv2Host, LoadsTheBundleAndListsTheParameters)
{
    ASSERT_TRUE (hosted::lv2Bundle().isDirectory()) << hosted::lv2Bundle().getFullPathName();

    auto plugin = hosted::loadLv2();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Korvane - Ondrel");

    juce::StringArray names;
    for (auto* parameter : plugin->getParameters())
        names.add (parameter->getName (100));
    for (const char* name : { "LFO Speed", "LFO Width", "TONE Reso", "TONE Dry" })
        EXPECT_TRUE (names.contains (name)) << name;
    EXPECT_GE (names.size(), 25);
}

// A host offers the labelled points that the bundle's description declares for
// every choice and switch, and sends the value that goes with the label. Each of
// those values must land on the choice that the label names, as the plug-in itself
// words it (asked through its VST3 face, which takes no text from the LV2 files).
TEST (Lv2Host, EveryLabelledPointSelectsTheChoiceItNames)
{
    auto lv2 = hosted::loadLv2();
    auto vst3 = hosted::loadVst3 (48000.0, 512);
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);
    lv2->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int labelled = 0;

    for (int i = 0; i < lv2->getParameters().size(); ++i)
    {
        auto* parameter = lv2->getHostedParameter (i);
        const auto labels = parameter->getAllValueStrings();
        if (labels.isEmpty())
            continue;

        // The bypass switch is the host's, not the plug-in's, and lives in no state.
        const auto name = parameter->getName (100);
        if (name == vst3->getBypassParameter()->getName (100))
            continue;

        const auto id = parameter->getParameterID().fromLastOccurrenceOf (":", false, false);
        auto* plugin = hosted::findParameter (*vst3, name);
        ASSERT_NE (plugin, nullptr) << name;
        ASSERT_EQ (plugin->getNumSteps(), labels.size()) << name;

        for (const auto& label : labels)
        {
            SCOPED_TRACE ((name + ": " + label).toStdString());
            parameter->setValue (parameter->getValueForText (label));
            buffer.clear();
            lv2->processBlock (buffer, midi);

            const auto saved = savedParameters (*lv2);
            ASSERT_NE (saved, nullptr);
            const auto* entry = saved->getChildByAttribute ("id", id);
            ASSERT_NE (entry, nullptr) << id;
            const auto index = entry->getDoubleAttribute ("value");
            EXPECT_EQ (plugin->getText ((float) (index / (labels.size() - 1)), 100), label);
            ++labelled;
        }
    }

    // Three choices (slope, two divisions) and five switches.
    EXPECT_EQ (labelled, 4 + 13 + 13 + 5 * 2);
    lv2->releaseResources();
}
