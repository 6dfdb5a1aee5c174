#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vobrak::gui
{
    /** White at 20 % that every control lays over itself while the pointer is on it. */
    inline juce::Colour hoverTint() noexcept    { return juce::Colour (0x33ffffffu); }

    /** The looks ask the component itself rather than trusting the flags JUCE passes to
        the draw call: those follow the button's internal state machine, which lags behind
        the pointer when a drag leaves the control or a click is held. */
    inline bool isPressed (const juce::Component& c)    { return c.isMouseButtonDown(); }

    /** Keyboard focus wears the hover look: the design has no other way to say "this one".
        The editor's controls never take the focus from a mouse click, so a mouse user sees
        nothing new. */
    inline bool isFocused (const juce::Component& c)    { return c.hasKeyboardFocus (false); }

    /** Hover is only ever shown when not pressed, so a held control reads as pushed in. */
    inline bool isHovered (const juce::Component& c)    { return (c.isMouseOver() || isFocused (c)) && ! isPressed (c); }
}
