# Host-level tests: a separate console host that loads the built bundles through
# JUCE's own VST3 and LV2 hosting, and checks what any host would see.
korvane_add_plugin_host(korvane_host_tests "Korvane Host Tests")
file(GLOB KORVANE_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(korvane_host_tests PRIVATE ${KORVANE_HOST_TEST_SOURCES})
target_compile_definitions(korvane_host_tests PRIVATE
    JUCE_MODAL_LOOPS_PERMITTED=1
    KORVANE_LV2_URI="${KORVANE_LV2_URI}"
    KORVANE_LV2_BUNDLE="$<TARGET_FILE_DIR:Korvane_LV2>"
    KORVANE_VST3_PRESET_DIR="${KORVANE_VST3_PRESET_DIR}"
    KORVANE_PRESET_TABLE="${KORVANE_PRESET_TABLE}")
target_link_libraries(korvane_host_tests PRIVATE
    juce::juce_audio_utils
    GTest::gtest)
add_dependencies(korvane_host_tests Korvane_LV2)
gtest_discover_tests(korvane_host_tests DISCOVERY_TIMEOUT 120)

# The CLAP, driven by a small host of our own written against the CLAP headers
# alone, beside the VST3 that JUCE hosts: both must be the same plug-in.
if(KORVANE_HAS_CLAP)
    target_sources(korvane_host_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/clap/ClapHost.cpp
        ${CMAKE_CURRENT_LIST_DIR}/clap/ClapHostTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/clap/ClapPresetTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp)
    target_include_directories(korvane_host_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}
        ${CMAKE_CURRENT_LIST_DIR}/clap
        ${PROJECT_SOURCE_DIR}/tests/support
        ${PROJECT_SOURCE_DIR}/tools/presets)
    target_link_libraries(korvane_host_tests PRIVATE clap-core ${CMAKE_DL_LIBS})
    add_dependencies(korvane_host_tests Korvane_CLAP)
    target_compile_definitions(korvane_host_tests PRIVATE
        KORVANE_CLAP_BUNDLE="$<TARGET_FILE:Korvane_CLAP>"
        KORVANE_CLAP_ID="${KORVANE_CLAP_ID}"
        KORVANE_COMPANY_WEBSITE="${KORVANE_COMPANY_WEBSITE}")
endif()
