#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The editor's embedded files: the SVG pictures of every panel and widget, and
    the font of the information panel. Generated from tools/assets; see
    cmake/Assets.cmake. */
namespace vobrak::gui::assets
{
    /** One embedded file: its bytes (no terminating zero) and how many there are. */
    struct Asset
    {
        const char* data;
        int size;
    };

    extern const Asset mainBackgroundSvg; // 1024 x 437, fitted by its visible content
    extern const Asset knobSvg;           // 90 x 90, pointing straight up
    extern const Asset bigKnobSvg;        // 144 x 144, pointing straight up
    extern const Asset smallKnobSvg;      // 36 x 36, pointing straight up
    extern const Asset logoSvg;           // 23 x 19, coral
    extern const Asset logoHoverSvg;      // 23 x 19, white
    extern const Asset hiddenPanelSvg;    // 392 x 206
    extern const Asset infoPanelSvg;      // 770 x 531
    extern const Asset nunitoBoldTtf;     // TrueType, SIL Open Font License

    /** Parses an SVG document; a new drawable on every call, owned by the caller. */
    std::unique_ptr<juce::Drawable> createDrawable (const Asset& svg);

    /** The embedded bold typeface, created on first use and shared after that. */
    juce::Typeface::Ptr nunitoBold();
}
