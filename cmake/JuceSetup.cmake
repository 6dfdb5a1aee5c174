# JUCE comes from Debian's juce-modules-source (7.0.5) by default. Point
# KORVANE_JUCE_SOURCE_DIR at a JUCE 8 checkout to build against that instead.
set(KORVANE_JUCE_SOURCE_DIR "" CACHE PATH "Optional JUCE source tree to build against instead of the installed JUCE package")

if(KORVANE_JUCE_SOURCE_DIR)
    add_subdirectory(${KORVANE_JUCE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/JUCE EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG REQUIRED)
endif()
