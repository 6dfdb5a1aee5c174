# In-process tests of the processor: the shipped shared code, driven directly.
file(GLOB KORVANE_PROCESSOR_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/*.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/*.cpp)
add_executable(korvane_processor_tests ${KORVANE_PROCESSOR_TEST_SOURCES})
korvane_link_shared_code(korvane_processor_tests)
target_include_directories(korvane_processor_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
target_link_libraries(korvane_processor_tests PRIVATE GTest::gtest)
gtest_discover_tests(korvane_processor_tests DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "KORVANE_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
