#include "HostedPlugin.h"

namespace
{
    struct Published
    {
        const char* id;
        const char* name;
        const char* defaultText;
    };

    const Published published[] {
        { "LFOSpeed", "LFO Speed", "0.20" },        { "LFOSyncSpeed", "LFO Sync Speed", "1/4" },
        { "LFOShape", "LFO Shape", "0.50" },        { "LFOPhase", "LFO Width", "0.50" },
        { "RNDSpeed", "RND Speed", "0.50" },        { "RNDSyncSpeed", "RND Sync Speed", "1/4" },
        { "RNDShape", "RND Shape", "0.80" },        { "RNDEnvTo", "RND Env To", "0.50" },
        { "ENVSpeed", "ENV Speed", "0.50" },        { "ENVSens", "ENV Sens", "0.00" },
        { "TONEColor", "TONE Color", "0.50" },      { "TONESlope", "TONE Slope", "6 dB/oct" },
        { "MODLfo", "MOD LFO", "0.50" },            { "MODRnd", "MOD RND", "0.25" },
        { "MAINMix", "MAIN Mix", "0.50" },          { "MAINLag", "MAIN Lag", "0.50" },
        { "INPUTLevel", "INPUT Level", "0.68" },    { "OUTPUTLevel", "OUTPUT Level", "0.68" },
        { "TONEFreq", "TONE Freq", "0.50" },        { "TONEQ", "TONE Reso", "0.00" },
        { "LFOSync", "LFO Sync", "Off" },           { "RNDSync", "RND Sync", "Off" },
        { "RNDBounce", "RND Bounce", "Off" },       { "TONEPre", "TONE Pre", "On" },
        { "TONEDry", "TONE Dry", "On" },
    };

    juce::AudioProcessor::BusesLayout layout (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    }
}

TEST (Vst3Host, LoadsUnderItsIdentity)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, hosted::vst3Bundle().getFullPathName());
    ASSERT_EQ (types.size(), 1);

    const auto& description = *types[0];
    EXPECT_EQ (description.name, "Korvane - Ondrel");
    EXPECT_EQ (description.manufacturerName, "Vobrak");
    EXPECT_EQ (description.version, "1.1.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);

    // A scan may leave the channel counts open: JUCE 8's hosting describes the plug-in
    // from the bundle's moduleinfo.json, which has none. The loaded plug-in states them.
    for (const int channels : { description.numInputChannels, description.numOutputChannels })
        EXPECT_TRUE (channels == 0 || channels == 2) << channels;

    auto instance = hosted::loadVst3();
    ASSERT_NE (instance, nullptr);
    const auto loaded = instance->getPluginDescription();
    EXPECT_EQ (loaded.name, "Korvane - Ondrel");
    EXPECT_EQ (loaded.numInputChannels, 2);
    EXPECT_EQ (loaded.numOutputChannels, 2);
}

TEST (Vst3Host, PublishesTwentyFiveParametersAndBypassLast)
{
    auto plugin = hosted::loadVst3();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 26);

    for (int i = 0; i < 25; ++i)
    {
        SCOPED_TRACE (published[i].id);
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), published[i].name);
        EXPECT_EQ (parameter->getCurrentValueAsText(), published[i].defaultText);
        EXPECT_EQ (parameter->getParameterID(), hosted::vst3ParameterNumber (published[i].id));
        EXPECT_TRUE (parameter->isAutomatable());
    }

    EXPECT_EQ (params[25]->getName (100), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), params[25]);
}

TEST (Vst3Host, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    using Set = juce::AudioChannelSet;
    auto plugin = hosted::loadVst3();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
}

TEST (Vst3Host, AnswersTailProgramsAndLatency)
{
    auto plugin = hosted::loadVst3 (48000.0);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_LE (plugin->getNumPrograms(), 1);
    if (plugin->getNumPrograms() == 1)
    {
        EXPECT_TRUE (plugin->getProgramName (0).isNotEmpty());
    }

    plugin->prepareToPlay (48000.0, 512);
    hosted::runMessageLoop();
    EXPECT_EQ (plugin->getLatencySamples(), 4);
    plugin->releaseResources();
    plugin->prepareToPlay (96000.0, 512);
    hosted::runMessageLoop();
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    plugin->releaseResources();
}

TEST (Vst3Host, RestoresASavedStateIntoAFreshInstance)
{
    auto first = hosted::loadVst3();
    ASSERT_NE (first, nullptr);
    auto* lag = hosted::findParameter (*first, "MAIN Lag");
    auto* slope = hosted::findParameter (*first, "TONE Slope");
    auto* sync = hosted::findParameter (*first, "LFO Sync");
    ASSERT_TRUE (lag != nullptr && slope != nullptr && sync != nullptr);
    lag->setValueNotifyingHost (0.87f);
    slope->setValueNotifyingHost (1.0f);
    sync->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = hosted::loadVst3();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (hosted::findParameter (*second, "MAIN Lag")->getCurrentValueAsText(), "0.87");
    EXPECT_EQ (hosted::findParameter (*second, "TONE Slope")->getCurrentValueAsText(), "24 dB/oct");
    EXPECT_EQ (hosted::findParameter (*second, "LFO Sync")->getCurrentValueAsText(), "On");
    EXPECT_EQ (hosted::findParameter (*second, "MAIN Mix")->getCurrentValueAsText(), "0.50");
}
