# Editor, widget and asset tests: rendered headless into images, which are kept
# under the build's test-output folder for a person to look at.
korvane_add_juce_test_suite(korvane_gui_tests ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
