#pragma once

#include "KorvaneAudioProcessor.h"
#include "KorvaneComponent.h"
#include "WrappedKorvaneAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#if JUCE_LINUX
// JUCE's own step of its message loop on Linux. The plug-in build has no modal
// loops, so this is the only way for a test to deliver what is queued. JUCE 8
// moved it into its detail namespace.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
#else
namespace juce
#endif
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

/** Helpers for tests that open the real editor on a real processor. */
namespace editorFixture
{
    /** Delivers the messages already waiting, as the host's message loop would between
        two events. Does nothing where JUCE offers no way to do it. */
    inline void dispatchPendingMessages()
    {
       #if JUCE_LINUX
       #if JUCE_MAJOR_VERSION >= 8
        using juce::detail::dispatchNextMessageOnSystemQueue;
       #else
        using juce::dispatchNextMessageOnSystemQueue;
       #endif
        for (int i = 0; i < 100000 && dispatchNextMessageOnSystemQueue (true); ++i) {}
       #endif
    }

    inline constexpr const char* settingsVariable = "KORVANE_SETTINGS_DIR";

    inline void setEnvironment (const char* name, const char* value)
    {
       #if defined (_WIN32)
        _putenv_s (name, value != nullptr ? value : "");
       #else
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
       #endif
    }

    /** Sets an environment variable, or removes it, for as long as it lives. */
    class ScopedEnvironmentVariable
    {
    public:
        ScopedEnvironmentVariable (const char* variableName, const char* value) : name (variableName)
        {
            if (const char* current = std::getenv (name))
                previous = juce::String (current);

            setEnvironment (name, value);
        }

        ~ScopedEnvironmentVariable()
        {
            setEnvironment (name, previous ? previous->toRawUTF8() : nullptr);
        }

    private:
        const char* name;
        std::optional<juce::String> previous;
    };

    /** Points the editor's settings file into a fresh folder of its own for as long as it
        lives, then puts back whatever was configured before. */
    class ScopedSettingsFolder
    {
    public:
        ScopedSettingsFolder()
            : ScopedSettingsFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                        .getNonexistentChildFile ("korvane-settings", {}, false))
        {
            folder.createDirectory();
            ownsFolder = true;
        }

        /** Uses the given folder as it is, whether or not it exists or can be created. */
        explicit ScopedSettingsFolder (const juce::File& folderToUse)
            : folder (folderToUse),
              variable (settingsVariable, folderToUse.getFullPathName().toRawUTF8())
        {
        }

        ~ScopedSettingsFolder()
        {
            if (ownsFolder)
                folder.deleteRecursively();
        }

        juce::File getFolder() const { return folder; }
        juce::File getFile() const   { return folder.getChildFile ("Korvane.vobraksettings"); }

        /** Writes a settings file holding the given stored text under the zoom key. */
        void store (const juce::String& factorText) const
        {
            juce::XmlElement root ("PROPERTIES");
            auto* value = root.createNewChildElement ("VALUE");
            value->setAttribute ("name", "scaleFactor");
            value->setAttribute ("val", factorText);
            ASSERT_TRUE (root.writeTo (getFile()));
        }

        /** The text stored under the zoom key, if the file holds one. */
        std::optional<juce::String> stored (const juce::String& key = "scaleFactor") const
        {
            if (auto xml = juce::XmlDocument::parse (getFile()))
                for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                    if (value->getStringAttribute ("name") == key)
                        return value->getStringAttribute ("val");

            return std::nullopt;
        }

    private:
        juce::File folder;
        ScopedEnvironmentVariable variable;
        bool ownsFolder = false;
    };

    /** A processor with its editor, which is opened on demand and closed before the
        processor goes. The settings file lives in a folder of its own. */
    struct OpenEditor
    {
        OpenEditor() = default;

        explicit OpenEditor (const juce::File& settingsFolderToUse) : settings (settingsFolderToUse) {}

        WrappedKorvaneAudioProcessorEditor& open()
        {
            editor.reset (dynamic_cast<WrappedKorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
            jassert (editor != nullptr);
            return *editor;
        }

        void close() { editor.reset(); }

        KorvaneComponent& panel() { return editor->getMainComponent(); }

        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

        /** Sets a parameter to a value in its own range, as host automation would. */
        void automate (const char* id, float value)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }

        juce::String parameterText (const char* id)
        {
            auto& p = parameter (id);
            return p.getText (p.getValue(), 100);
        }

        ScopedSettingsFolder settings;
        KorvaneAudioProcessor processor;
        std::unique_ptr<WrappedKorvaneAudioProcessorEditor> editor;
    };

    inline juce::Image render (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    /** Where a design point of the main panel lies in the window at the given zoom. */
    inline juce::Point<int> windowPoint (juce::Point<float> designPoint, float factor)
    {
        return (designPoint * factor).roundToInt();
    }
}
