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

    /** Hover is only ever shown when not pressed, so a held control reads as pushed in. */
    inline bool isHovered (const juce::Component& c)    { return c.isMouseOver() && ! isPressed (c); }
}
