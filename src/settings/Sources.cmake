# SPDX-License-Identifier: GPL-3.0-or-later
# The user's own settings, kept apart from the plugin's state.
target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UserSettings.cpp)
