# SPDX-License-Identifier: GPL-3.0-or-later
target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Attenurandomizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatePersistence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TalvenoriscoAudioProcessor.cpp)
