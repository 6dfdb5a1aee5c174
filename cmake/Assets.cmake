# The editor's pictures and font, compiled into the shared code as byte arrays.
# The SVG documents (and DesignLayout.h, the places and colours the editor reads)
# are generated: edit tools/assets/layout.js and run
# `node tools/assets/generate-assets.js`, then commit what it writes.
set(KORVANE_ASSET_FILES
    ${PROJECT_SOURCE_DIR}/assets/svg/mainBackground.svg
    ${PROJECT_SOURCE_DIR}/assets/svg/knob.svg
    ${PROJECT_SOURCE_DIR}/assets/svg/bigKnob.svg
    ${PROJECT_SOURCE_DIR}/assets/svg/smallKnob.svg
    ${PROJECT_SOURCE_DIR}/assets/svg/logo.svg
    ${PROJECT_SOURCE_DIR}/assets/svg/logoHover.svg
    ${PROJECT_SOURCE_DIR}/assets/svg/hiddenPanel.svg
    ${PROJECT_SOURCE_DIR}/assets/svg/infoPanel.svg
    ${PROJECT_SOURCE_DIR}/assets/fonts/Nunito-Bold.ttf)

juce_add_binary_data(KorvaneAssets
    HEADER_NAME KorvaneBinaryData.h
    NAMESPACE KorvaneBinaryData
    SOURCES ${KORVANE_ASSET_FILES})

# JUCE's rule regenerates the arrays only when its list of inputs is rewritten,
# which happens at configure time; re-configuring whenever an asset changes keeps
# the compiled bytes in step with the files.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVANE_ASSET_FILES})

# Linked into the plug-in modules, which are shared libraries.
set_target_properties(KorvaneAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries(Korvane PUBLIC KorvaneAssets)
