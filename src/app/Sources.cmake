# SPDX-License-Identifier: GPL-3.0-or-later
# The app's command line and start-up steps live in the shared library so the
# tests can use them too; the application class belongs to the standalone
# target only (see TalvenoriscoStandaloneApp.cpp).
target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneStartup.cpp)

set (TALVENORISCO_STANDALONE_APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/TalvenoriscoStandaloneApp.cpp)
