# The source revision that the information panel shows, written into the generated
# header KorvaneBuildInfo.h as KORVANE_SOURCE_REVISION.
#
# Included after the Korvane target exists, this sets up a step that runs at every
# build; that step runs this same file as a script. The header is rewritten only when
# the revision changes, so a new commit recompiles just the one file that shows it.

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.22)
    set(revision "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(
            COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
            WORKING_DIRECTORY ${KORVANE_SOURCE_DIR}
            RESULT_VARIABLE result
            OUTPUT_VARIABLE revision
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
        if(NOT result EQUAL 0)
            set(revision "")
        endif()
    endif()

    # A source tree without its history (an archive, a copy) cannot name its revision.
    if(revision STREQUAL "")
        set(revision "unknown")
    endif()

    file(CONFIGURE OUTPUT ${KORVANE_BUILD_INFO_HEADER}
        CONTENT "#pragma once\n\n#define KORVANE_SOURCE_REVISION \"@revision@\"\n"
        @ONLY)
    return()
endif()

set(KORVANE_BUILD_INFO_DIR ${CMAKE_BINARY_DIR}/generated)

add_custom_target(KorvaneBuildInfo
    COMMAND ${CMAKE_COMMAND}
        -DKORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DKORVANE_BUILD_INFO_HEADER=${KORVANE_BUILD_INFO_DIR}/KorvaneBuildInfo.h
        -P ${CMAKE_CURRENT_LIST_FILE}
    BYPRODUCTS ${KORVANE_BUILD_INFO_DIR}/KorvaneBuildInfo.h
    VERBATIM)

add_dependencies(Korvane KorvaneBuildInfo)
target_include_directories(Korvane PRIVATE ${KORVANE_BUILD_INFO_DIR})
