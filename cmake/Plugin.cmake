set(KORVANE_COMPANY_WEBSITE "https://vobrak.audio")
set(KORVANE_COMPANY_EMAIL "support@vobrak.audio")
set(KORVANE_LV2_URI "${KORVANE_COMPANY_WEBSITE}/plugins/korvane")

juce_add_plugin(Korvane
    PRODUCT_NAME "Korvane - Ondrel"
    COMPANY_NAME "Vobrak"
    COMPANY_WEBSITE "${KORVANE_COMPANY_WEBSITE}"
    COMPANY_EMAIL "${KORVANE_COMPANY_EMAIL}"
    VERSION ${KORVANE_VERSION}
    PLUGIN_MANUFACTURER_CODE Vobr
    PLUGIN_CODE Korv
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    LV2URI "${KORVANE_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# juce_add_plugin's own target is the shared code: the processor, the editor and
# the JUCE modules compile into it once, and both the plug-in formats and the
# tests link it, so the tests exercise exactly the shipped code.
file(GLOB_RECURSE KORVANE_SHARED_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/source/processor/*.cpp
    ${PROJECT_SOURCE_DIR}/source/editor/*.cpp
    ${PROJECT_SOURCE_DIR}/source/gui/*.cpp)
target_sources(Korvane PRIVATE ${KORVANE_SHARED_SOURCES})
target_include_directories(Korvane PUBLIC
    ${PROJECT_SOURCE_DIR}/source/processor
    ${PROJECT_SOURCE_DIR}/source/editor
    ${PROJECT_SOURCE_DIR}/source/gui
    ${PROJECT_SOURCE_DIR}/assets/svg)

target_compile_definitions(Korvane PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_OGGVORBIS=0
    KORVANE_COMPANY_WEBSITE="${KORVANE_COMPANY_WEBSITE}"
    KORVANE_COMPANY_EMAIL="${KORVANE_COMPANY_EMAIL}")

if(NOT KORVANE_JUCE_SOURCE_DIR)
    # Debian's JUCE drops the LV2URI argument; without this LV2 hosts cannot load the bundle.
    target_compile_definitions(Korvane PUBLIC JucePlugin_LV2URI="${KORVANE_LV2_URI}")

    # Debian's JUCE carries no FLAC sources of its own: it reads and writes FLAC
    # through the system's libFLAC, which must then be linked explicitly.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KORVANE_FLAC REQUIRED IMPORTED_TARGET flac)
    target_compile_definitions(Korvane PUBLIC JUCE_USE_FLAC=1 JUCE_INCLUDE_FLAC_CODE=0)
    target_link_libraries(Korvane PUBLIC PkgConfig::KORVANE_FLAC)
endif()

target_link_libraries(Korvane
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        korvane_engine
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

korvane_quiet_juce_module_sources(Korvane)

# The CLAP format, where clap-juce-extensions is at hand (cmake/Clap.cmake).
include(Clap)

# The LV2 description labels the points of each choice and switch in plain
# values, as the plug-in reads them, whichever JUCE wrote it. Runs after JUCE's
# own step that writes the description.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(TARGET Korvane_LV2 POST_BUILD
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/lv2/plain-scale-points.py
            "$<TARGET_FILE_DIR:Korvane_LV2>/dsp.ttl"
    VERBATIM)

# The editor's pictures and font, compiled in (cmake/Assets.cmake).
include(Assets)

# The source revision that the information panel shows.
include(BuildInfo)

# Links the shared code into a test or tool with the same JUCE configuration
# that the plug-in was compiled with.
function(korvane_link_shared_code target)
    target_link_libraries(${target} PRIVATE Korvane)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Korvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Korvane,COMPILE_DEFINITIONS>)
endfunction()

# A console program that loads the built VST3 (KORVANE_VST3_BUNDLE) and LV2 plug-ins
# through JUCE's own hosting, as a host would: the host-level tests and the peer
# benchmark.
function(korvane_add_plugin_host target product_name)
    juce_add_console_app(${target} PRODUCT_NAME "${product_name}")
    target_compile_definitions(${target} PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        KORVANE_VST3_BUNDLE="$<TARGET_FILE_DIR:Korvane_VST3>/../..")
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_processors
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
    add_dependencies(${target} Korvane_VST3)
    korvane_quiet_juce_module_sources(${target})
endfunction()

add_subdirectory(${PROJECT_SOURCE_DIR}/tools/presets ${CMAKE_BINARY_DIR}/tools/presets)
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/render ${CMAKE_BINARY_DIR}/tools/render)

# The factory presets are written into each format's preset files after that
# format is linked; for the LV2 this must follow JUCE's own step, which writes the
# bundle's manifest. Relinking when the generator changes (it carries the table)
# keeps the files in step with the table. The VST3 presets wait beside the bundle
# to be installed (tools/build-and-install.sh).
set(KORVANE_VST3_PRESET_DIR "${CMAKE_BINARY_DIR}/Korvane_artefacts/VST3 Presets")
add_dependencies(Korvane_VST3 korvane-presets)
add_dependencies(Korvane_LV2 korvane-presets)
set_property(TARGET Korvane_VST3 Korvane_LV2 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:korvane-presets>)
add_custom_command(TARGET Korvane_VST3 POST_BUILD
    COMMAND korvane-presets --vst3 ${KORVANE_VST3_PRESET_DIR}
    VERBATIM)
add_custom_command(TARGET Korvane_LV2 POST_BUILD
    COMMAND korvane-presets --lv2 $<TARGET_FILE_DIR:Korvane_LV2> ${KORVANE_LV2_URI}
    VERBATIM)
