# The command-line renderer, run as a user would run it, on real files.
file(GLOB KORVANE_RENDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(korvane_render_tests ${KORVANE_RENDER_TEST_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/../support/JuceTestMain.cpp)
korvane_link_shared_code(korvane_render_tests)
target_link_libraries(korvane_render_tests PRIVATE GTest::gtest)
target_compile_definitions(korvane_render_tests PRIVATE KORVANE_RENDER_EXECUTABLE="$<TARGET_FILE:korvane-render>")
add_dependencies(korvane_render_tests korvane-render)
gtest_discover_tests(korvane_render_tests DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "KORVANE_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
