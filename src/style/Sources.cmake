# Look and feel, knob and fader classes and the editor's painting.
target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EditorPainting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvynFader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvynKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvynLookAndFeel.cpp)
