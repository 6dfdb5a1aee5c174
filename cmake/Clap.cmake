# The CLAP format. JUCE has none of its own; clap-juce-extensions wraps the same
# shared code (processor, editor, JUCE modules) as the other formats, so the CLAP
# runs exactly the processor that the VST3 runs. Its source lives outside the
# project, unmodified, like the JUCE 8 tree: by default in the shared folder beside
# the project, or wherever KORVANE_CLAP_EXTENSIONS_DIR points (with its clap and
# clap-helpers submodules filled in).
get_filename_component(KORVANE_DEFAULT_CLAP_EXTENSIONS_DIR
    "${PROJECT_SOURCE_DIR}/../shared/clap-juce-extensions" ABSOLUTE)
set(KORVANE_CLAP_EXTENSIONS_DIR "${KORVANE_DEFAULT_CLAP_EXTENSIONS_DIR}" CACHE PATH
    "clap-juce-extensions source tree (with its submodules) that builds the CLAP format; empty to build no CLAP")

set(KORVANE_HAS_CLAP FALSE)
if(NOT KORVANE_CLAP_EXTENSIONS_DIR
   OR NOT EXISTS "${KORVANE_CLAP_EXTENSIONS_DIR}/cmake/ClapTargetHelpers.cmake"
   OR NOT EXISTS "${KORVANE_CLAP_EXTENSIONS_DIR}/clap-libs/clap/include/clap/clap.h")
    message(STATUS "Korvane: no clap-juce-extensions at '${KORVANE_CLAP_EXTENSIONS_DIR}', so the CLAP format is not built")
    return()
endif()
set(KORVANE_HAS_CLAP TRUE)

add_subdirectory(${KORVANE_CLAP_EXTENSIONS_DIR} ${CMAKE_BINARY_DIR}/clap-juce-extensions EXCLUDE_FROM_ALL)

# Hosts store sessions against the CLAP id: it never changes. The features are the
# standard words: an effect for stereo tracks, a saturating filter, and a short
# modulated delay that sounds as chorus or flanger.
set(KORVANE_CLAP_ID "audio.vobrak.korvane")
clap_juce_extensions_plugin(TARGET Korvane
    CLAP_ID "${KORVANE_CLAP_ID}"
    CLAP_FEATURES audio-effect stereo filter distortion chorus flanger
    CLAP_MANUAL_URL "${KORVANE_COMPANY_WEBSITE}"
    CLAP_SUPPORT_URL "${KORVANE_COMPANY_WEBSITE}"
    # A parameter event splits the block exactly where the host puts it; the
    # engine reads the parameters once per block it is given.
    CLAP_PROCESS_EVENTS_RESOLUTION_SAMPLES 1
    # The factory presets, offered through a preset-discovery factory.
    CLAP_SUPPORTS_CUSTOM_FACTORY 1)

# The factory presets, and the processor that loads them, for the CLAP host's
# preset browser. The module brings its own createPluginFilter for that processor.
target_sources(Korvane_CLAP PRIVATE ${PROJECT_SOURCE_DIR}/source/clap/ClapFactoryPresets.cpp)
target_link_libraries(Korvane_CLAP PRIVATE korvane_presets)

# The wrapper and the extensions are outside code: they compile with JUCE's module
# sources' options (quietly, so that our own warnings stay visible; unoptimised in a
# sanitizer build). The wrapper's source
# reaches the module through the extensions' interface target.
get_target_property(KORVANE_CLAP_WRAPPER_SOURCES clap_juce_sources INTERFACE_SOURCES)
set_source_files_properties(${KORVANE_CLAP_WRAPPER_SOURCES}
    TARGET_DIRECTORY Korvane_CLAP
    PROPERTIES COMPILE_OPTIONS "${KORVANE_OUTSIDE_SOURCE_OPTIONS}")
target_compile_options(clap_juce_extensions PRIVATE ${KORVANE_OUTSIDE_SOURCE_OPTIONS})
