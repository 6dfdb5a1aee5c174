# Editor, widget and asset tests: rendered headless into images, which are kept
# under the build's test-output folder for a person to look at.
file(GLOB KORVANE_GUI_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/*.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/*.cpp)
add_executable(korvane_gui_tests ${KORVANE_GUI_TEST_SOURCES})
korvane_link_shared_code(korvane_gui_tests)
target_include_directories(korvane_gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
target_link_libraries(korvane_gui_tests PRIVATE GTest::gtest)
gtest_discover_tests(korvane_gui_tests DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "KORVANE_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
