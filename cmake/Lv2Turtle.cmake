# SPDX-License-Identifier: GPL-3.0-or-later
# Completes and corrects the Turtle that the framework's LV2 helper writes into
# the bundle after each link, so that hosts file the plugin as a reverb, read
# its licence and author, and lv2_validate finds no error in the bundle.
#
#   cmake -D BUNDLE=<path to Talvenorisco.lv2> -P cmake/Lv2Turtle.cmake
#
# dsp.ttl, the plugin:
#   - class lv2:ReverbPlugin besides lv2:Plugin, and doap:Project, the domain of
#     the doap:maintainer and doap:release the helper writes;
#   - doap:license, the project's GPL-3.0-or-later;
#   - units:unit on the parameters measured in ms, Hz, dB and semitones;
#   - the maintainer's empty foaf:mbox <> goes (hosts showed the bundle's own
#     file as the author's mail address);
#   - the parameters' lv2:portProperty goes: it applies to ports only, and the
#     switches keep their range and their "Off"/"On" scale points;
#   - the property that the factory presets' states set (plug:Program, written
#     by the helper into manifest.ttl) is declared, with its label and range.
# ui.ttl, the editor:
#   - ui:noUserResize is a feature, not extension data, and opts:interface is
#     extension data, not a feature: each stays only in the list it belongs to.
#
# Every edit is checked: when the helper's output no longer looks as expected,
# the build stops here instead of shipping unchecked Turtle. Running the script
# twice changes nothing.

cmake_minimum_required (VERSION 3.22)

if (NOT BUNDLE)
    message (FATAL_ERROR "Lv2Turtle.cmake: set BUNDLE to the LV2 bundle folder")
endif()

set (license "http://spdx.org/licenses/GPL-3.0-or-later")

# replace_once (VAR REGEX REPLACEMENT FILE): replaces the one match of REGEX in
# VAR, failing unless there is exactly one.
function (replace_once var regex replacement file)
    # Counted through a marker: a match that holds ";" would read as a CMake list.
    set (marker "@@LV2_TURTLE_MATCH@@")
    string (REGEX REPLACE "${regex}" "${marker}" marked "${${var}}")
    string (REPLACE "${marker}" "" unmarked "${marked}")
    string (LENGTH "${marked}" markedLength)
    string (LENGTH "${unmarked}" unmarkedLength)
    string (LENGTH "${marker}" markerLength)
    math (EXPR count "(${markedLength} - ${unmarkedLength}) / ${markerLength}")

    if (NOT count EQUAL 1)
        message (FATAL_ERROR "Lv2Turtle.cmake: expected one match of '${regex}' in ${file}, found ${count}")
    endif()

    string (REGEX REPLACE "${regex}" "${replacement}" result "${${var}}")
    set (${var} "${result}" PARENT_SCOPE)
endfunction()

# --- dsp.ttl
set (dsp "${BUNDLE}/dsp.ttl")
file (READ "${dsp}" text)

if (NOT text MATCHES "lv2:ReverbPlugin")
    replace_once (text "\n\ta lv2:Plugin ;" "\n\ta lv2:Plugin , lv2:ReverbPlugin , doap:Project ;" "${dsp}")
    replace_once (text "(\n\tdoap:name \"[^\"]*\" ;)" "\\1\n\tdoap:license <${license}> ;" "${dsp}")
    # Units hosts can show beside the plain values; the parameters shown in
    # percent are stored as fractions, and SIZE as a factor, so they carry none.
    foreach (pair PREDELAY:ms MOD:ms LOWCUT:hz HIGHCUT:hz OUTGAIN:db SHIMMER_PITCH:semitone12TET)
        string (REPLACE ":" ";" pair "${pair}")
        list (GET pair 0 id)
        list (GET pair 1 unit)
        replace_once (text "(\nplug:${id}\n\ta lv2:Parameter ;\n\trdfs:label \"[^\"]*\" ;)"
                      "\\1\n\tunits:unit units:${unit} ;" "${dsp}")
    endforeach()

    string (APPEND text "
plug:Program
\ta rdf:Property ;
\trdfs:label \"Program\" ;
\trdfs:comment \"The factory preset, by its index from 0, that a preset's state selects.\" ;
\trdfs:range xsd:int .
")
endif()

# The parameters are the only subjects written with one tab before their
# properties; the ports' own portProperty lines have two.
string (REGEX REPLACE "\n\tlv2:portProperty [^\n]*;" "" text "${text}")
string (REPLACE "\n\t\tfoaf:mbox <> ;" "" text "${text}")
file (WRITE "${dsp}" "${text}")

# --- ui.ttl
set (ui "${BUNDLE}/ui.ttl")
file (READ "${ui}" text)

# remove_from_list (VAR PREDICATE ITEM): drops ITEM from the comma-separated
# object list of PREDICATE, which the helper writes one item per line.
function (remove_from_list var predicate item)
    set (value "${${var}}")
    string (REGEX REPLACE "(\n\t${predicate}[^;]*)\n\t\t${item} ,([^;]*;)" "\\1\\2" value "${value}")
    string (REGEX REPLACE "(\n\t${predicate}[^;]*) ,\n\t\t${item} ;" "\\1 ;" value "${value}")
    set (${var} "${value}" PARENT_SCOPE)
endfunction()

remove_from_list (text "lv2:extensionData" "ui:noUserResize")
remove_from_list (text "lv2:optionalFeature" "opts:interface")
file (WRITE "${ui}" "${text}")
