#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** Turns the slider that has the keyboard focus: the arrow keys by one step of its
        range, Page Up and Page Down by a tenth of it (at least one step), Home and End to
        its ends. Each key press is one gesture, begun and ended, so that a host records
        it as one change, as it would a drag.

        Attached to each slider as a key listener, which JUCE asks before the slider's own
        key handling: that one moves by a step too, but outside any gesture and without
        pages.
    */
    class SliderKeys : public juce::KeyListener
    {
    public:
        bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    };
}
