# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules and the Debian package.
#
#   cmake --install build --prefix /usr/local           system-wide layout under a prefix:
#                                                        lib/lv2, lib/vst3, bin, share/...
#   cmake --install build --component user --prefix ~   per user: ~/.lv2, ~/.vst3, ~/.local/bin,
#                                                        ~/.local/share/...
#   cd build && cpack -G DEB                            the system-wide layout under /usr as a .deb

find_program (TALVENORISCO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program (TALVENORISCO_GZIP gzip REQUIRED)

set (talvenorisco_packaging_source "${PROJECT_SOURCE_DIR}/packaging")
set (talvenorisco_packaging_build "${CMAKE_BINARY_DIR}/packaging")
set (talvenorisco_icon_sizes 48 128 256)

# Made at build time: the icon's PNG sizes, drawn from its SVG (desktops that
# take no SVG look for these), and the man pages compressed as Debian installs
# man pages.
set (talvenorisco_packaging_outputs "")

foreach (size IN LISTS talvenorisco_icon_sizes)
    set (png "${talvenorisco_packaging_build}/icons/${size}/talvenorisco.png")
    add_custom_command (OUTPUT "${png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${talvenorisco_packaging_build}/icons/${size}"
        COMMAND "${TALVENORISCO_RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}"
                "${talvenorisco_packaging_source}/talvenorisco.svg"
        DEPENDS "${talvenorisco_packaging_source}/talvenorisco.svg"
        VERBATIM)
    list (APPEND talvenorisco_packaging_outputs "${png}")
endforeach()

# The two programs' man pages, compressed as Debian installs them.
set (talvenorisco_man_pages "")

foreach (page talvenorisco talvenorisco-render)
    set (man_page "${talvenorisco_packaging_build}/${page}.1")
    add_custom_command (OUTPUT "${man_page}.gz"
        COMMAND "${CMAKE_COMMAND}" -E copy "${talvenorisco_packaging_source}/${page}.1" "${man_page}"
        COMMAND "${TALVENORISCO_GZIP}" --best --no-name --force "${man_page}"
        DEPENDS "${talvenorisco_packaging_source}/${page}.1"
        VERBATIM)
    list (APPEND talvenorisco_man_pages "${man_page}.gz")
endforeach()

list (APPEND talvenorisco_packaging_outputs ${talvenorisco_man_pages})

# The package's changelog, compressed as Debian installs changelogs.
set (talvenorisco_changelog "${talvenorisco_packaging_build}/changelog.Debian")
add_custom_command (OUTPUT "${talvenorisco_changelog}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${talvenorisco_packaging_source}/changelog.Debian" "${talvenorisco_changelog}"
    COMMAND "${TALVENORISCO_GZIP}" -9 --no-name --force "${talvenorisco_changelog}"
    DEPENDS "${talvenorisco_packaging_source}/changelog.Debian"
    VERBATIM)
list (APPEND talvenorisco_packaging_outputs "${talvenorisco_changelog}.gz")

add_custom_target (talvenorisco_packaging_files ALL DEPENDS ${talvenorisco_packaging_outputs})

# Installs the plugin bundles, the two programs (the standalone app as
# "talvenorisco"), the desktop entry, its icons and the two man pages
# into one layout. Folders are relative to the install prefix. A layout with a
# COMPONENT is installed only when that component is asked for.
function (talvenorisco_install_layout)
    cmake_parse_arguments (PARSE_ARGV 0 arg "" "COMPONENT;LV2;VST3;BIN;SHARE" "")
    set (component "")

    if (arg_COMPONENT)
        set (component COMPONENT ${arg_COMPONENT} EXCLUDE_FROM_ALL)
    endif()

    get_target_property (lv2Bundle Talvenorisco_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
    get_target_property (vst3Bundle Talvenorisco_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

    install (DIRECTORY "${lv2Bundle}" DESTINATION "${arg_LV2}" USE_SOURCE_PERMISSIONS ${component})
    install (DIRECTORY "${vst3Bundle}" DESTINATION "${arg_VST3}" USE_SOURCE_PERMISSIONS ${component})
    install (PROGRAMS "$<TARGET_FILE:Talvenorisco_Standalone>" DESTINATION "${arg_BIN}" RENAME talvenorisco
             ${component})
    install (PROGRAMS "$<TARGET_FILE:talvenorisco-render>" DESTINATION "${arg_BIN}" ${component})

    install (FILES "${talvenorisco_packaging_source}/talvenorisco.desktop"
             DESTINATION "${arg_SHARE}/applications" ${component})
    install (FILES "${talvenorisco_packaging_source}/talvenorisco.svg"
             DESTINATION "${arg_SHARE}/icons/hicolor/scalable/apps" ${component})

    foreach (size IN LISTS talvenorisco_icon_sizes)
        install (FILES "${talvenorisco_packaging_build}/icons/${size}/talvenorisco.png"
                 DESTINATION "${arg_SHARE}/icons/hicolor/${size}x${size}/apps" ${component})
    endforeach()

    install (FILES ${talvenorisco_man_pages} DESTINATION "${arg_SHARE}/man/man1" ${component})

    # CMake strips only what it installs as targets (cmake --install --strip,
    # and cpack); the bundles and the app go in as files, so they are stripped
    # here when asked.
    get_filename_component (lv2BundleName "${lv2Bundle}" NAME)
    get_filename_component (vst3BundleName "${vst3Bundle}" NAME)
    set (binaries
         "${arg_LV2}/${lv2BundleName}/$<TARGET_FILE_NAME:Talvenorisco_LV2>"
         "${arg_VST3}/${vst3BundleName}/Contents/${JUCE_TARGET_ARCHITECTURE}-linux/$<TARGET_FILE_NAME:Talvenorisco_VST3>"
         "${arg_BIN}/talvenorisco"
         "${arg_BIN}/talvenorisco-render")
    install (CODE "
        if (CMAKE_INSTALL_DO_STRIP)
            foreach (binary ${binaries})
                execute_process (COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                                         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
                                 COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()" ${component})
endfunction()

# Where Linux hosts look: LV2 in ~/.lv2 and <prefix>/lib/lv2, VST3 in ~/.vst3
# and <prefix>/lib/vst3.
talvenorisco_install_layout (LV2 lib/lv2 VST3 lib/vst3 BIN bin SHARE share)
talvenorisco_install_layout (COMPONENT user LV2 .lv2 VST3 .vst3 BIN .local/bin SHARE .local/share)

# The licence, the changelog and lintian's overrides (each with its reason),
# where Debian keeps them, in the system-wide layout only.
install (FILES "${talvenorisco_packaging_source}/copyright" "${talvenorisco_changelog}.gz"
         DESTINATION share/doc/talvenorisco)
install (FILES "${talvenorisco_packaging_source}/lintian-overrides" DESTINATION share/lintian/overrides
         RENAME talvenorisco)

# The Debian package: the system-wide layout under /usr, its dependencies
# computed from the binaries by dpkg-shlibdeps, plus the libraries that the
# framework opens at run time (dlopen), which dpkg-shlibdeps cannot see: the X
# libraries of the editor's windows, and the font configuration and a font for
# its text (the framework reads the font folders from fontconfig's fonts.conf
# and draws with FreeType). JACK and the screen-saver extension are optional.
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME talvenorisco)
set (CPACK_PACKAGE_VENDOR "Orvyn Drav")
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_DEBIAN_PACKAGE_RELEASE 1)
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES ON)
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo reverb plugin (LV2, VST3) and standalone application")
set (CPACK_PACKAGE_DESCRIPTION_FILE "${talvenorisco_packaging_source}/description.txt")
set (TALVENORISCO_PACKAGE_MAINTAINER "Orvyn Drav <plugins@orvyndrav.example>"
     CACHE STRING "Maintainer line of the Debian package")
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALVENORISCO_PACKAGE_MAINTAINER}")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvyndrav.example")
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_DEPENDS
     "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, fontconfig-config, fonts-dejavu-core")
# The app opens the JACK library at run time when there is one, so JACK is a
# recommendation only: without it the app starts and offers ALSA.
set (CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0 | pipewire-jack")
set (CPACK_DEBIAN_PACKAGE_SUGGESTS "libxss1")
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include (CPack)
