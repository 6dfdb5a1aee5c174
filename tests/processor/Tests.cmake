# In-process tests of the processor: the shipped shared code, driven directly.
korvane_add_juce_test_suite(korvane_processor_tests ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_compile_definitions(korvane_processor_tests PRIVATE KORVANE_TEST_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
