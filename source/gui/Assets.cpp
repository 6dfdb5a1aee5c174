/*
 * Binds each embedded file to its generated byte array and length, and turns them into usable
 * objects. createDrawable parses an SVG afresh on every call, while nunitoBold builds the typeface
 * once, on its first call, from the embedded TrueType bytes.
 */
#include "Assets.h"

#include <KorvaneBinaryData.h>

namespace vobrak::gui::assets
{
    // Each Asset keeps a pointer to the generated array and its length, so no bytes are copied
    // here.
    const Asset mainBackgroundSvg { KorvaneBinaryData::mainBackground_svg, KorvaneBinaryData::mainBackground_svgSize };
    const Asset knobSvg           { KorvaneBinaryData::knob_svg,           KorvaneBinaryData::knob_svgSize };
    const Asset bigKnobSvg        { KorvaneBinaryData::bigKnob_svg,        KorvaneBinaryData::bigKnob_svgSize };
    const Asset smallKnobSvg      { KorvaneBinaryData::smallKnob_svg,      KorvaneBinaryData::smallKnob_svgSize };
    const Asset logoSvg           { KorvaneBinaryData::logo_svg,           KorvaneBinaryData::logo_svgSize };
    const Asset logoHoverSvg      { KorvaneBinaryData::logoHover_svg,      KorvaneBinaryData::logoHover_svgSize };
    const Asset hiddenPanelSvg    { KorvaneBinaryData::hiddenPanel_svg,    KorvaneBinaryData::hiddenPanel_svgSize };
    const Asset infoPanelSvg      { KorvaneBinaryData::infoPanel_svg,      KorvaneBinaryData::infoPanel_svgSize };
    const Asset nunitoBoldTtf     { KorvaneBinaryData::NunitoBold_ttf,     KorvaneBinaryData::NunitoBold_ttfSize };

    std::unique_ptr<juce::Drawable> createDrawable (const Asset& svg)
    {
        // The int size is cast for JUCE's size_t, and the result is null when the bytes do not
        // parse as an image.
        return juce::Drawable::createFromImageData (svg.data, (size_t) svg.size);
    }

    juce::Typeface::Ptr nunitoBold()
    {
        // One typeface for the whole process: every font made from it shares its glyph cache.
        static const juce::Typeface::Ptr typeface =
            juce::Typeface::createSystemTypefaceFor (nunitoBoldTtf.data, (size_t) nunitoBoldTtf.size);
        return typeface;
    }
}
