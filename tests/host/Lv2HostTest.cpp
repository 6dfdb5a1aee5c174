#include "HostedPlugin.h"

TEST (Lv2Host, LoadsTheBundleAndListsTheParameters)
{
    const auto bundle = hosted::lv2Bundle();
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, KORVANE_LV2_URI);
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "Korvane - Ondrel");

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    juce::StringArray names;
    for (auto* parameter : plugin->getParameters())
        names.add (parameter->getName (100));
    for (const char* name : { "LFO Speed", "LFO Width", "TONE Reso", "TONE Dry" })
        EXPECT_TRUE (names.contains (name)) << name;
    EXPECT_GE (names.size(), 25);
}
