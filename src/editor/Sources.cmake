# SPDX-License-Identifier: GPL-3.0-or-later
target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesktopScale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorZoom.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBrowser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TalvenoriscoAudioProcessorEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UndoHistory.cpp)
