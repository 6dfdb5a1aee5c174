#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Design.h"
#include "InvisibleButtonLookAndFeel.h"

#include <memory>

namespace vobrak::gui
{
    /** The information sheet: a dark veil over the whole editor with the maker's wordmark
        drawn faintly in the middle and a few lines of text in its corners. A click anywhere
        outside the texts closes it.

        The owner writes the texts into the public labels (without notification) before the
        sheet is first laid out; each label box is sized to its text.
    */
    class InfoPanel : public juce::Component,
                      public juce::ChangeListener
    {
    public:
        InfoPanel();
        ~InfoPanel() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        /** Nothing broadcasts to the sheet; the contents never change once built. */
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        InvisibleButtonLookAndFeel invisibleButtonLookAndFeel;

    public:
        const juce::Colour textColour = design::colour (design::colours::wordmark);

        /** Covers the whole sheet, under the labels, so that only a click beside the texts closes it. */
        juce::TextButton closeButton;

        juce::Label webLabel, mailLabel, productLabel, versionLabel, buildLabel,
                    leftLabelMiddle, leftLabelBottom, leftLabelTop;

        std::unique_ptr<juce::Drawable> wordmarkDrawable;
        std::unique_ptr<juce::Font> infoFont;

        /** The unrounded width of a text in the sheet's font. */
        float getTextWidth (const juce::String& text) const;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
    };
}
