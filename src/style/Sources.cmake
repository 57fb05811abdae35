# SPDX-License-Identifier: GPL-3.0-or-later
# Look and feel, knob and fader classes and the editor's painting.
target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EditorPainting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvynFader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvynKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvynLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Typefaces.cpp)

# The editor's faces, from Debian's font packages (scripts/install-deps), built
# into the plugin. Their licences are in packaging/fonts/.
set (TALVENORISCO_FONT_FILES
    /usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf
    /usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf
    /usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf
    /usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf)

foreach (font_file IN LISTS TALVENORISCO_FONT_FILES)
    if (NOT EXISTS "${font_file}")
        message (FATAL_ERROR "${font_file} is missing: run scripts/install-deps (fonts-open-sans, fonts-noto-mono)")
    endif()
endforeach()

juce_add_binary_data (TalvenoriscoFonts
    HEADER_NAME TalvenoriscoFonts.h
    NAMESPACE TalvenoriscoFonts
    SOURCES ${TALVENORISCO_FONT_FILES})
set_target_properties (TalvenoriscoFonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries (Talvenorisco PRIVATE TalvenoriscoFonts)
