# Reruns one of the project's generators into the build tree and compares what it
# writes, byte for byte, with the files committed in the source tree. A hand edit
# of a generated file, or a generator change without a rerun, fails here.
#
#   cmake -DGENERATOR=knob-curves|assets -DSOURCE_DIR=<project> -DOUTPUT_DIR=<dir>
#         [-DPYTHON=<python3>] [-DNODE=<node>] -P CheckGenerated.cmake
#
# The asset generator needs Node.js and its packages (npm ci in tools/assets); where
# either is missing the check says so and is reported as skipped.
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})

if(GENERATOR STREQUAL "knob-curves")
    set(command ${PYTHON} ${SOURCE_DIR}/tools/generate_knob_curves.py ${OUTPUT_DIR}/KnobCurveTables.cpp)
    set(committed_dir ${SOURCE_DIR}/source/engine)
    set(files KnobCurveTables.cpp)
elseif(GENERATOR STREQUAL "assets")
    if(NOT NODE)
        message("SKIPPED: Node.js is not installed, so the SVG pictures cannot be regenerated")
        return()
    endif()
    if(NOT EXISTS ${SOURCE_DIR}/tools/assets/node_modules/opentype.js)
        message("SKIPPED: the asset generator's packages are not installed (npm ci in tools/assets)")
        return()
    endif()
    set(command ${NODE} ${SOURCE_DIR}/tools/assets/generate-assets.js --out ${OUTPUT_DIR})
    set(committed_dir ${SOURCE_DIR}/assets/svg)
    file(GLOB files RELATIVE ${committed_dir} ${committed_dir}/*.svg)
else()
    message(FATAL_ERROR "unknown generator '${GENERATOR}'")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${GENERATOR} generator failed: ${result}")
endif()

# Every committed file is written again, and nothing else is written.
file(GLOB written RELATIVE ${OUTPUT_DIR} ${OUTPUT_DIR}/*)
list(SORT written)
list(SORT files)
if(NOT written STREQUAL files)
    message(FATAL_ERROR "the ${GENERATOR} generator writes [${written}] but [${files}] are committed")
endif()

set(stale "")
foreach(name IN LISTS files)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT_DIR}/${name} ${committed_dir}/${name}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND stale ${committed_dir}/${name})
    endif()
endforeach()

if(stale)
    list(JOIN stale "\n  " stale_list)
    message(FATAL_ERROR "out of date with their generator (rerun it and commit what it writes):\n  ${stale_list}\n"
                        "freshly generated copies are in ${OUTPUT_DIR}")
endif()
message("${GENERATOR}: ${files} match the generator")
