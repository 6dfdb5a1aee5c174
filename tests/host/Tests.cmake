# Host-level tests: a separate console host that loads the built bundles through
# JUCE's own VST3 and LV2 hosting, and checks what any host would see.
juce_add_console_app(korvane_host_tests PRODUCT_NAME "Korvane Host Tests")
file(GLOB KORVANE_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(korvane_host_tests PRIVATE ${KORVANE_HOST_TEST_SOURCES})
target_compile_definitions(korvane_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    KORVANE_LV2_URI="${KORVANE_LV2_URI}")
target_link_libraries(korvane_host_tests PRIVATE
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags
    GTest::gtest)
add_dependencies(korvane_host_tests Korvane_VST3 Korvane_LV2)
korvane_quiet_juce_module_sources(korvane_host_tests)

target_compile_definitions(korvane_host_tests PRIVATE
    KORVANE_VST3_BUNDLE="$<TARGET_FILE_DIR:Korvane_VST3>/../.."
    KORVANE_LV2_BUNDLE="$<TARGET_FILE_DIR:Korvane_LV2>"
    KORVANE_VST3_PRESET_DIR="${KORVANE_VST3_PRESET_DIR}"
    KORVANE_PRESET_TABLE="${KORVANE_PRESET_TABLE}")
gtest_discover_tests(korvane_host_tests DISCOVERY_TIMEOUT 120)
