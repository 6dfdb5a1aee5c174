#pragma once

#include "DesignLayout.h"

#include <juce_graphics/juce_graphics.h>

/** The generated design (DesignLayout.h, written with the pictures from one layout)
    in JUCE's types. */
namespace design
{
    inline juce::Rectangle<int> bounds (Box box) noexcept { return { box.x, box.y, box.width, box.height }; }
    inline juce::Colour colour (std::uint32_t argb) noexcept { return juce::Colour (argb); }
}
