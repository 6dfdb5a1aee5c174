// Written by tools/assets/generate-assets.js from tools/assets/layout.js: edit the
// layout there and rerun the generator, which also draws the pictures from it.
#pragma once

#include <cstdint>

/** The editor's design: places in panel units of the 1024 x 432 design, and colours. */
namespace design
{
    // A rectangle given by its top-left corner and its size, all in design units; lfoSpeed { 35,
    // 53, 90, 90 } spans x 35 to 125 and y 53 to 143.
    struct Box { int x, y, width, height; };

    // Every Box in knobs and mainPanel fits inside this 1024 by 432 area, and infoPanel covers all
    // of it.
    inline constexpr int width = 1024;
    inline constexpr int height = 432;

    namespace colours
    {
        // Read as 0xAARRGGBB, each colour here has an alpha byte of 0xff, so all of them are fully
        // opaque.
        inline constexpr std::uint32_t panel = 0xff455b88u;
        inline constexpr std::uint32_t accent = 0xffff7c7cu;
        inline constexpr std::uint32_t knobBody = 0xffc17b79u;
        inline constexpr std::uint32_t knobOutline = 0xff595959u;
        inline constexpr std::uint32_t pointer = 0xffd4d4d4u;
        inline constexpr std::uint32_t pointerOutline = 0xffd6d4d3u;
        inline constexpr std::uint32_t white = 0xffffffffu;
        inline constexpr std::uint32_t wordmark = 0xffa3a3a3u;
        inline constexpr std::uint32_t ledOff = 0xff323232u;
        inline constexpr std::uint32_t ledOn = 0xffff4a51u;
    }

    /** The main panel's knobs; a speed knob's division knob takes its place. */
    namespace knobs
    {
        inline constexpr Box lfoSpeed { 35, 53, 90, 90 };
        inline constexpr Box lfoShape { 35, 180, 90, 90 };
        inline constexpr Box lfoWidth { 35, 307, 90, 90 };
        inline constexpr Box rndSpeed { 192, 53, 90, 90 };
        inline constexpr Box rndShape { 192, 180, 90, 90 };
        inline constexpr Box rndEnvTo { 192, 307, 90, 90 };
        inline constexpr Box envSpeed { 350, 53, 90, 90 };
        inline constexpr Box envSens { 350, 180, 90, 90 };
        inline constexpr Box toneColor { 508, 53, 90, 90 };
        inline constexpr Box toneSlope { 508, 180, 90, 90 };
        inline constexpr Box modLfo { 350, 320, 90, 90 };
        inline constexpr Box modRnd { 508, 320, 90, 90 };
        // The two main knobs are 144 units square, larger than the 90-unit knobs of the other
        // stages.
        inline constexpr Box mainMix { 668, 70, 144, 144 };
        inline constexpr Box mainLag { 847, 70, 144, 144 };
        // Lists the fourteen knobs above in the order they are declared, so a new knob must be
        // added here as well.
        inline constexpr Box all[] { lfoSpeed, lfoShape, lfoWidth, rndSpeed, rndShape, rndEnvTo, envSpeed, envSens, toneColor, toneSlope, modLfo, modRnd, mainMix, mainLag };
    }

    /** What the main panel places that no picture draws. */
    namespace mainPanel
    {
        // The four LEDs sit at y 14, above the top row of knobs, which starts at y 53.
        inline constexpr Box lfoLed { 35, 14, 15, 15 };
        inline constexpr Box rndLed { 189, 14, 15, 15 };
        inline constexpr Box envLed { 348, 14, 15, 15 };
        inline constexpr Box mainLed { 656, 14, 15, 15 };
        inline constexpr Box popupButton { 814, 403, 25, 11 };
        // Ends exactly at the panel's right and bottom edges: 630 + 394 = 1024 and 226 + 206 =
        // 432.
        inline constexpr Box popup { 630, 226, 394, 206 };
        inline constexpr Box logoButton { 988, 12, 25, 20 };
        inline constexpr Box infoPanel { 0, 0, 1024, 432 };
    }

    /** The pop-up panel's controls, in its own units. */
    namespace popup
    {
        // These boxes are measured from the pop-up's own top-left corner; placed at
        // mainPanel::popup, inputLevel would fall at 680, 294 on the main panel.
        inline constexpr Box inputLevel { 50, 68, 18, 99 };
        inline constexpr Box outputLevel { 90, 68, 18, 99 };
        inline constexpr Box toneFreq { 165, 66, 36, 36 };
        inline constexpr Box toneQ { 165, 133, 36, 36 };
        // The five switches form one column, one every 19 units from y 69 to y 145; each is 14
        // tall, which leaves gaps of 5.
        inline constexpr Box lfoSync { 326, 69, 36, 14 };
        inline constexpr Box rndSync { 326, 88, 36, 14 };
        inline constexpr Box rndBounce { 326, 107, 36, 14 };
        inline constexpr Box tonePre { 326, 126, 36, 14 };
        inline constexpr Box toneDry { 326, 145, 36, 14 };
        // The close button is given as a size and offsets rather than as a Box.
        inline constexpr int closeButtonWidth = 25;
        inline constexpr int closeButtonHeight = 11;
        inline constexpr int closeButtonTop = 15;
        inline constexpr int closeButtonLeftOfCentre = 11;
    }
}
