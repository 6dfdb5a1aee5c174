# JUCE comes from Debian's juce-modules-source (7.0.5) by default. Point
# KORVANE_JUCE_SOURCE_DIR at a JUCE 8 checkout to build against that instead.
set(KORVANE_JUCE_SOURCE_DIR "" CACHE PATH "Optional JUCE source tree to build against instead of the installed JUCE package")

if(KORVANE_JUCE_SOURCE_DIR)
    add_subdirectory(${KORVANE_JUCE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/JUCE EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG REQUIRED)
endif()

# JUCE's module sources compile into our own targets, and under GCC 12 they raise
# dozens of warnings of JUCE's own that would drown ours. Our sources keep JUCE's
# recommended warnings (and the project's own); only the module sources go quiet.
# Source properties belong to a directory, so each directory that creates a target
# compiling the modules calls this once.
file(GLOB KORVANE_JUCE_MODULE_SOURCES
    ${JUCE_MODULES_DIR}/*/*.cpp
    ${JUCE_MODULES_DIR}/*/*.c
    ${JUCE_MODULES_DIR}/*/*.mm)

# In a sanitizer build they also compile unoptimised: instrumented and optimised,
# each of JUCE's large module sources takes minutes (most of a cold sanitizer build),
# unoptimised four to five times less, and every access is still checked. The code
# under test, ours, keeps the build's optimisation.
set(KORVANE_OUTSIDE_SOURCE_OPTIONS -w)
if(KORVANE_SANITIZE)
    list(APPEND KORVANE_OUTSIDE_SOURCE_OPTIONS -O0)
endif()

function(korvane_quiet_juce_module_sources target)
    set_source_files_properties(${KORVANE_JUCE_MODULE_SOURCES}
        TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${KORVANE_OUTSIDE_SOURCE_OPTIONS}")
endfunction()
