# SPDX-License-Identifier: GPL-3.0-or-later
target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ParameterSnapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetLibrary.cpp)
